#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Клетник developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package as a packager would (a release build of its own with Debian's hardening flags),
# then checks what it installs and depends on, and runs lintian, appstreamcli and man on it.
# Usage: check_package.sh SOURCE_DIR BUILD_DIR [WARNINGS_AS_ERRORS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/packaging/installed_tree.sh
source "$here/installed_tree.sh"
source=$(cd "${1:?source dir}" && pwd)
build=$(mkdir -p "${2:?build dir}" && cd "$2" && pwd)
werror=${3:-OFF}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

maintainer="Package Tester <tester@klyetnik.invalid>"
screenshot_url="https://klyetnik.invalid/screenshot.png"
# Kept between runs, so that a second run only relinks what changed.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKL_BUILD_TESTS=OFF \
    -DKL_WARNINGS_AS_ERRORS="$werror" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    -DKL_PACKAGE_MAINTAINER="$maintainer" -DKL_SCREENSHOT_URL="$screenshot_url" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; fail "configure"; }
cmake --build "$build" -j2 >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "build"; }
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB >cpack.log 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(find "$work" -maxdepth 1 -name 'klyetnik_*.deb' | head -n 1)
[[ -n "$deb" ]] || fail "no .deb produced"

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
[[ $(field Maintainer) == "$maintainer" ]] || fail "Maintainer is $(field Maintainer), not the configured one"
depends=$(field Depends)
for dep in libc6 libqt6widgets6 libqt6gui6 libqt6core6 'fonts-dejavu-core | fonts-liberation2' qt6-translations-l10n; do
    grep -qF -- "$dep" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

[[ $(field Recommends) == qt6-wayland ]] || fail "Recommends is $(field Recommends), not the Wayland plugin"

dpkg-deb -x "$deb" "$work/root"
[[ -x "$work/root/usr/bin/klyetnik" ]] || fail "binary not executable"
desktop="$work/root/usr/share/applications/$APP_ID.desktop"
grep -qx 'Name\[ru\]=Клетник' "$desktop" || fail "desktop entry's Russian name"
grep -qF "<image type=\"source\">$screenshot_url</image>" "$work/root/usr/share/metainfo/$APP_ID.metainfo.xml" ||
    fail "the configured screenshot is not in the AppStream metadata"
zcat "$work/root/usr/share/doc/klyetnik/changelog.gz" >"$work/changelog"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[[ $changelog_version == "$(field Version)" ]] || fail "changelog is at $changelog_version, the package at $(field Version)"
check_installed_tree "$work/root"

# lintian's tags of every level are shown; an error or a warning fails the test.
run_checker lintian '^[EW]: ' lintian --fail-on error,warning --display-info --pedantic "$deb"

echo "package ok: $(basename "$deb")"
echo "Depends: $depends"
