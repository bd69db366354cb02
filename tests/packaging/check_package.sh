#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Клетник developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a configured build folder and checks what it installs and depends on.
# Usage: check_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB >cpack.log 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(find "$work" -maxdepth 1 -name 'klyetnik_*.deb' | head -n 1)
[[ -n "$deb" ]] || fail "no .deb produced"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
expect=(./usr/bin/klyetnik ./usr/share/applications/klyetnik.desktop)
for size in 16 24 32 48 64 128 256; do
    expect+=("./usr/share/icons/hicolor/${size}x${size}/apps/klyetnik.png")
done
for path in "${expect[@]}"; do
    grep -qx -- "$path" <<<"$contents" || fail "package lacks $path"
done
# Nothing but the program, its entry and its icons.
unexpected=$(grep -v -E '/$|^\./usr/bin/klyetnik$|^\./usr/share/applications/klyetnik\.desktop$|^\./usr/share/icons/hicolor/[0-9]+x[0-9]+/apps/klyetnik\.png$|^\./usr/share/doc/' <<<"$contents" || true)
[[ -z "$unexpected" ]] || fail "unexpected files: $unexpected"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6widgets6 libqt6gui6 libqt6core6; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[[ $(dpkg-deb -f "$deb" Package) == klyetnik ]] || fail "package name"

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/klyetnik.desktop" || fail "desktop entry invalid"
grep -qx 'Name=Клетник' "$work/root/usr/share/applications/klyetnik.desktop" || fail "desktop entry name"
[[ -x "$work/root/usr/bin/klyetnik" ]] || fail "binary not executable"
echo "package ok: $(basename "$deb")"
echo "Depends: $depends"
