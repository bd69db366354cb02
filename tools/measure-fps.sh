#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Клетник developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Frames per second, CPU per second and per frame, and peak resident memory of the program while it animates
# under Xvfb with the default settings, beside a window that only flips between two precomputed full-window
# images every 10 ms, measured the same way in the same run.
#
# Frames are counted from outside: bench/main/frame_counter watches one row of Xvfb's frame buffer and counts
# its changes, so the program runs unchanged. It undercounts by the one tick in 137 of the default cycle that
# draws the same size twice (168 after 168).
#
# Usage: tools/measure-fps.sh [build dir of the release preset] [seconds] [screen sizes...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
seconds=${2:-10}
shift $(( $# > 2 ? 2 : $# ))
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(1920x1080 3840x2160)

cmake --build "$build" --target klyetnik flip_window frame_counter >/dev/null
app="$build/app/klyetnik"
flip="$build/bench/main/flip_window"
counter="$build/bench/main/frame_counter"

work=$(mktemp -d)
xvfb=""
cleanup() {
    [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Runs "$@" on the display, waits for its window, presses `key` if given, lets it settle, and measures it.
measure() {
    local key=$1
    shift
    "$@" >/dev/null 2>&1 &
    local pid=$!
    if ! timeout 15 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null; then
        echo "no window from $1" >&2
        kill "$pid" 2>/dev/null || true
        return 1
    fi
    [[ -n "$key" ]] && xdotool key "$key"
    sleep 1
    "$counter" "$work/fb/Xvfb_screen0" "$pid" "$seconds"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$2"; }

for size in "${sizes[@]}"; do
    mkdir -p "$work/fb"
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -fbdir "$work/fb" -nolisten tcp -nocursor 2>/dev/null &
    xvfb=$!
    exec 3>&-
    for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
    export DISPLAY=":$(cat "$work/display")"

    program=$(measure space "$app")
    floor=$(measure "" "$flip")
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null || true
    xvfb=""
    rm -rf "$work/fb" "$work/display"

    echo "== $size, ${seconds} s of animation"
    echo "program:       $program"
    echo "flip window:   $floor"
    awk -v p="$(field cpu_ms_per_frame "$program")" -v f="$(field cpu_ms_per_frame "$floor")" \
        -v pf="$(field fps "$program")" -v ff="$(field fps "$floor")" \
        'BEGIN { printf "program / flip window: fps %.2f, CPU per frame %.2f (targets: program >= 95 fps, CPU per frame <= 1.5)\n", pf / ff, p / f }'
done
