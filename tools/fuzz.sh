#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Клетник developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every fuzz_* target of a build for a bounded time each, starting from the seed corpus in the repo.
# Usage: tools/fuzz.sh BUILD_DIR SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?build dir}
seconds=${2:-30}
found=0
while IFS= read -r target; do
    found=1
    name=$(basename "$target")
    name=${name#fuzz_}
    seeds=$(find tests -type d -path "*/corpus/$name" | head -n 1)
    work=$(mktemp -d)
    [[ -n "$seeds" ]] && cp -r "$seeds"/. "$work"/
    echo "fuzzing $name for ${seconds}s"
    "$target" -max_total_time="$seconds" -print_final_stats=1 "$work" 2>&1 | tail -n 5
    rm -rf "$work"
done < <(find "$build" -type f -executable -name 'fuzz_*' | sort)
if [[ $found -eq 0 ]]; then
    echo "no fuzz targets in $build" >&2
    exit 1
fi
