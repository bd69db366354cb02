#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Клетник developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs a built tree into a scratch root and checks the desktop entry, the AppStream metadata and the
# manual page there; the metadata lists a screenshot exactly when the build was given its address.
# Usage: check_installed.sh BUILD_DIR [SCREENSHOT_URL]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/packaging/installed_tree.sh
source "$here/installed_tree.sh"
build=$(cd "${1:?build dir}" && pwd)
screenshot_url=${2:-}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install"
check_installed_tree "$root"

metainfo="$root/usr/share/metainfo/$APP_ID.metainfo.xml"
if [[ -z "$screenshot_url" ]]; then
    ! grep -q '<screenshot' "$metainfo" || fail "a screenshot is listed although no address was given"
else
    grep -qF "<image type=\"source\">${screenshot_url//&/&amp;}</image>" "$metainfo" ||
        fail "the screenshot at $screenshot_url is not listed"
fi
echo "installed files ok"
