#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Клетник developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Frames per second, CPU per second and per frame (of the process, and with the X server's CPU added), and
# peak resident memory of the program while it animates under Xvfb with the default settings, beside a window
# that only presents one of two ready-made full-window images every 10 ms, measured the same way on the same
# server. The two are started alternately, `runs` times each, and the medians are compared, so that load from
# elsewhere on the machine falls on both alike.
#
# Frames are counted from outside: bench/main/frame_counter watches one row of Xvfb's frame buffer and counts
# its changes, so the program runs unchanged. It undercounts by the one tick in 137 of the default cycle that
# draws the same size twice (168 after 168).
#
# With SCALES set (for instance SCALES="1.25 1.5 1.75"), it compares the program at each of those values of
# QT_SCALE_FACTOR with the same program at 1 instead, started alternately in the same way.
#
# Usage: tools/measure-fps.sh [build dir of the release preset] [seconds] [screen sizes...]
# Environment: RUNS (default 3), the number of starts of each; SCALES, the scale factors to compare.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
seconds=${2:-10}
shift $(( $# > 2 ? 2 : $# ))
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(1920x1080 3840x2160)
runs=${RUNS:-3}
read -r -a scales <<<"${SCALES:-}"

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

# Runs "$@" on the display, waits for its window, presses `key` if given, lets it settle, and measures it
# together with the X server.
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
    "$counter" "$work/fb/Xvfb_screen0" "$pid" "$seconds" "$xvfb"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

field() { sed -n "s/.*[ ^]$1=\([0-9.]*\).*/\1/p" <<<" $2"; }

# The median of the named field over the lines of a file.
median() {
    while read -r line; do field "$1" "$line"; done <"$2" | sort -g |
        awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The medians of two files of runs, side by side, as a table row and a line of ratios.
report() {
    local size=$1 label=$2 ours=$3 theirs=$4 targets=$5
    for name in fps cpu_per_second cpu_ms_per_frame server_cpu_ms_per_frame total_cpu_ms_per_frame peak_rss_mb; do
        printf '%s %s %s\n' "$name" "$(median "$name" "$ours")" "$(median "$name" "$theirs")"
    done | awk -v size="$size" -v label="$label" -v targets="$targets" '
        { p[$1] = $2; f[$1] = $3 }
        END {
            printf "| %s | %.1f frames/s, %.1f %% of a core, %.2f ms CPU per frame (%.2f ms with the X server), %.1f MB peak | %.1f frames/s, %.1f %%, %.2f ms (%.2f ms), %.1f MB | %.2f x (%.2f x) |\n", \
                size, p["fps"], 100 * p["cpu_per_second"], p["cpu_ms_per_frame"], p["total_cpu_ms_per_frame"], \
                p["peak_rss_mb"], f["fps"], 100 * f["cpu_per_second"], f["cpu_ms_per_frame"], \
                f["total_cpu_ms_per_frame"], f["peak_rss_mb"], p["cpu_ms_per_frame"] / f["cpu_ms_per_frame"], \
                p["total_cpu_ms_per_frame"] / f["total_cpu_ms_per_frame"]
            printf "%s: fps %.2f, CPU per frame %.2f, with the X server %.2f (%s)\n", label, \
                p["fps"] / f["fps"], p["cpu_ms_per_frame"] / f["cpu_ms_per_frame"], \
                p["total_cpu_ms_per_frame"] / f["total_cpu_ms_per_frame"], targets
        }'
}

compare_with_full_frames() {
    local size=$1
    : >"$work/program"
    : >"$work/flip"
    for run in $(seq "$runs"); do
        # Alternate which goes first.
        if (( run % 2 )); then
            measure space "$app" >>"$work/program"
            measure "" "$flip" >>"$work/flip"
        else
            measure "" "$flip" >>"$work/flip"
            measure space "$app" >>"$work/program"
        fi
    done
    echo "== $size, ${seconds} s of animation, medians of $runs alternating starts"
    echo "program runs:"
    sed 's/^/  /' "$work/program"
    echo "full-frame window runs:"
    sed 's/^/  /' "$work/flip"
    report "$size" "program / full-frame window" "$work/program" "$work/flip" \
        "targets: program >= 95 fps, CPU per frame <= 0.5, with the X server <= 0.75"
}

compare_scales() {
    local size=$1 scale
    : >"$work/scale-1"
    for scale in "${scales[@]}"; do : >"$work/scale-$scale"; done
    for run in $(seq "$runs"); do
        for scale in "${scales[@]}"; do
            # Alternate which goes first.
            if (( run % 2 )); then
                measure space env QT_SCALE_FACTOR="$scale" "$app" >>"$work/scale-$scale"
                measure space env QT_SCALE_FACTOR=1 "$app" >>"$work/scale-1"
            else
                measure space env QT_SCALE_FACTOR=1 "$app" >>"$work/scale-1"
                measure space env QT_SCALE_FACTOR="$scale" "$app" >>"$work/scale-$scale"
            fi
        done
    done
    echo "== $size, ${seconds} s of animation, medians of alternating starts"
    for scale in 1 "${scales[@]}"; do
        echo "program at scale factor $scale:"
        sed 's/^/  /' "$work/scale-$scale"
    done
    for scale in "${scales[@]}"; do
        report "$size" "scale factor $scale / scale factor 1" "$work/scale-$scale" "$work/scale-1" "target: CPU per frame <= 1.1"
    done
}

for size in "${sizes[@]}"; do
    mkdir -p "$work/fb"
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -fbdir "$work/fb" -nolisten tcp -nocursor 2>/dev/null &
    xvfb=$!
    exec 3>&-
    for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
    export DISPLAY=":$(cat "$work/display")"

    if [[ ${#scales[@]} -gt 0 ]]; then
        compare_scales "$size"
    else
        compare_with_full_frames "$size"
    fi
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null || true
    xvfb=""
    rm -rf "$work/fb" "$work/display"
done
