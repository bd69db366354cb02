#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Клетник developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The style gates of the product code: clang-format must have nothing to change, clang-tidy nothing to say.
# Usage: tools/lint.sh [build dir with compile_commands.json, default build/dev]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
mapfile -t sources < <(git ls-files -- 'app/*.cpp' 'board/*.cpp' 'desktop/*.cpp' 'errors/*.cpp' 'fields/*.cpp' 'platform/*.cpp' \
    'resources/*.cpp' 'ui/*.cpp')
mapfile -t formatted < <(git ls-files -- '*.cpp' '*.h')

# The layers: the windows reach the desktop only through the platform layer, and the X server's events reach
# the program through one native event filter.
if git grep -n '#include "desktop/' -- 'ui/*' 'app/*' >&2; then
    echo "ui/ and app/ reach desktop/ only through platform/" >&2
    exit 1
fi
filters=$(git grep -c 'installNativeEventFilter' -- 'app/*' 'board/*' 'desktop/*' 'fields/*' 'platform/*' 'ui/*' |
    awk -F: '{ n += $2 } END { print n + 0 }')
if [ "$filters" -ne 1 ]; then
    echo "the product installs $filters native event filters; one is to hand every event on" >&2
    exit 1
fi

clang-format --dry-run -Werror "${formatted[@]}"
echo "clang-format: ${#formatted[@]} files clean"

# Each file is checked with the flags it is built with; the headers it includes from the product come along.
run-clang-tidy-14 -p "$build" -quiet -j "$(nproc)" "${sources[@]}" >"$build/clang-tidy.log" 2>&1 || {
    grep -E 'error:|warning:' "$build/clang-tidy.log" >&2 || cat "$build/clang-tidy.log" >&2
    echo "clang-tidy found something to mend (the whole report is in $build/clang-tidy.log)" >&2
    exit 1
}
echo "clang-tidy: ${#sources[@]} files clean"
