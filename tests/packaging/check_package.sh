#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Клетник developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks a built Debian package: what it installs and depends on, its changelog's version, and its desktop
# entry, AppStream metadata and manual page (tools/deb_check.sh builds the package and calls this).
# Usage: check_package.sh DEB
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/packaging/installed_tree.sh
source "$here/installed_tree.sh"
deb=${1:?deb}
[[ -f "$deb" ]] || fail "no package at $deb"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
expect=(./usr/bin/klyetnik "./usr/share/applications/$APP_ID.desktop" "./usr/share/metainfo/$APP_ID.metainfo.xml"
        ./usr/share/man/man1/klyetnik.1.gz ./usr/share/doc/klyetnik/copyright ./usr/share/doc/klyetnik/changelog.gz)
for size in 16 24 32 48 64 128 256; do
    expect+=("./usr/share/icons/hicolor/${size}x${size}/apps/klyetnik.png")
done
for path in "${expect[@]}"; do
    grep -qx -- "$path" <<<"$contents" || fail "package lacks $path"
done
# Nothing but those files and their folders.
unexpected=$(grep -v -x -F -f <(printf '%s\n' "${expect[@]}") <<<"$contents" | grep -v '/$' || true)
[[ -z "$unexpected" ]] || fail "unexpected files: $unexpected"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == klyetnik ]] || fail "package name"
depends=$(field Depends)
for dep in libc6 libqt6widgets6 libqt6gui6 libqt6core6 fonts-liberation2; do
    grep -qF -- "$dep" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
# The designed faces alone: the captions are not made to fit any other.
! grep -qE 'fonts-[a-z0-9-]+ *\|' <<<"$depends" || fail "Depends offers another face: $depends"

[[ $(field Recommends) == 'qt6-wayland, qt6-translations-l10n' ]] ||
    fail "Recommends is $(field Recommends), not the Wayland plugin and Qt's translations"

dpkg-deb -x "$deb" "$work/root"
[[ -x "$work/root/usr/bin/klyetnik" ]] || fail "binary not executable"
desktop="$work/root/usr/share/applications/$APP_ID.desktop"
grep -qx 'Name\[ru\]=Клетник' "$desktop" || fail "desktop entry's Russian name"
zcat "$work/root/usr/share/doc/klyetnik/changelog.gz" >"$work/changelog"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[[ $changelog_version == "$(field Version)" ]] || fail "changelog is at $changelog_version, the package at $(field Version)"
check_installed_tree "$work/root"

echo "package ok: $(basename "$deb")"
echo "Depends: $depends"
