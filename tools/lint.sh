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

clang-format --dry-run -Werror "${formatted[@]}"
echo "clang-format: ${#formatted[@]} files clean"

# Each file is checked with the flags it is built with; the headers it includes from the product come along.
run-clang-tidy-14 -p "$build" -quiet -j "$(nproc)" "${sources[@]}" >"$build/clang-tidy.log" 2>&1 || {
    grep -E 'error:|warning:' "$build/clang-tidy.log" >&2 || cat "$build/clang-tidy.log" >&2
    echo "clang-tidy found something to mend (the whole report is in $build/clang-tidy.log)" >&2
    exit 1
}
echo "clang-tidy: ${#sources[@]} files clean"
