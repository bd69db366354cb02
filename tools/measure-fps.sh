#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Клетник developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Frames per second, CPU per frame (of the process, and with the X server's CPU added) and peak resident
# memory of the program while it animates under Xvfb with the default settings, beside a window that only
# presents one of two ready-made full-window images every 10 ms, measured the same way on the same server.
#
# The two are started alternately, RUNS times each, one right after the other, and each start of the program
# is paired with the start of the full-frame window next to it: load from elsewhere on the machine then falls
# on both of a pair alike. The figures are the median of the pairs' ratios and their spread, the smallest and
# the largest ratio. Every start lets SETTLE frames pass and then measures over the next FRAMES frames, so that
# each figure covers the same frames of steady animation and none of the start-up. When the full-frame
# window's own CPU per frame moves by more than 20 % between its runs, the load changed under the
# measurement and the script says so.
#
# Frames are counted from outside: bench/main/frame_counter watches one row of Xvfb's frame buffer and counts
# its changes, so the program runs unchanged. It undercounts by the one tick in 137 of the default cycle that
# draws the same size twice (168 after 168).
#
# With SCALES set (for instance SCALES="1.25 1.5 1.75"), it compares the program at each of those values of
# QT_SCALE_FACTOR with the same program at 1 instead, started alternately in the same way.
#
# With BASELINE set to another build of the program (for instance a copy of app/klyetnik from before a
# change), it compares the program with that one instead, started alternately in the same way.
#
# Usage: tools/measure-fps.sh [build dir of the release preset] [frames] [screen sizes...]
# Environment: RUNS (default 7), the number of starts of each; SETTLE (default 100), the frames let pass
# before measuring; SCALES, the scale factors to compare; BASELINE, the other build to compare with.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
frames=${2:-500}
shift $(( $# > 2 ? 2 : $# ))
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(1920x1080 3840x2160)
runs=${RUNS:-7}
settle=${SETTLE:-100}
read -r -a scales <<<"${SCALES:-}"
# Time enough for every frame at a tenth of the intended rate, and for a slow start.
timeout=$(( (settle + frames) / 10 + 10 ))

cmake --build "$build" --target klyetnik flip_window frame_counter >/dev/null
app="$build/app/klyetnik"
flip="$build/bench/main/flip_window"
counter="$build/bench/main/frame_counter"

work=$(mktemp -d)
xvfb=""
cleanup() {
    if [[ -n "$xvfb" ]]; then kill "$xvfb" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# Runs "$@" on the display, waits for its window, presses `key` if given, and measures it together with the
# X server once it has settled. The line ends with the one-minute load average at its start.
measure() {
    local key=$1
    shift
    local load
    load=$(cut -d' ' -f1 /proc/loadavg)
    "$@" >/dev/null 2>&1 &
    local pid=$!
    if ! timeout 15 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null; then
        echo "no window from $1" >&2
        kill "$pid" 2>/dev/null || true
        return 1
    fi
    [[ -n "$key" ]] && xdotool key "$key"
    local line
    line=$("$counter" "$work/fb/Xvfb_screen0" "$pid" "$settle" "$frames" "$timeout" "$xvfb")
    echo "$line load=$load"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

# Compares two files of runs, line by line as pairs: the medians of each side, the median and spread of the
# pairs' ratios, as a table row and a line of ratios, and what makes the figures doubtful.
report() {
    local size=$1 label=$2 ours=$3 theirs=$4 targets=$5
    awk -v size="$size" -v label="$label" -v targets="$targets" -v frames="$frames" '
        function value(line, name,    n, i, parts, pair) {
            n = split(line, parts, " ")
            for (i = 1; i <= n; ++i) {
                split(parts[i], pair, "=")
                if (pair[1] == name) return pair[2] + 0
            }
            return -1
        }
        # Sorts v[1..n] in place; n is small.
        function sort(v, n,    i, j, x) {
            for (i = 2; i <= n; ++i) {
                x = v[i]
                for (j = i - 1; j >= 1 && v[j] > x; --j) v[j + 1] = v[j]
                v[j + 1] = x
            }
        }
        function median(v, n) {
            sort(v, n)
            return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
        }
        # Median, minimum and maximum of a field of one side, or of the pairs ratios of a field.
        function stats(side, name, ratio,    i, v) {
            for (i = 1; i <= n; ++i) {
                if (ratio) v[i] = line["ours", i] == "" ? 0 : value(line["ours", i], name) / value(line["theirs", i], name)
                else v[i] = value(line[side, i], name)
            }
            med = median(v, n); low = v[1]; high = v[n]
            return med
        }
        FNR == 1 { side = side == "" ? "ours" : "theirs" }
        { line[side, FNR] = $0; count[side] = FNR; if ($0 ~ /incomplete=1/) incomplete = 1 }
        END {
            n = count["ours"] < count["theirs"] ? count["ours"] : count["theirs"]
            if (n == 0) { print "no runs to compare"; exit 1 }
            for (s = 0; s < 2; ++s) {
                key = s ? "theirs" : "ours"
                m[key, "fps"] = stats(key, "fps", 0)
                m[key, "cpu"] = stats(key, "cpu_ms_per_frame", 0); lo[key] = low; hi[key] = high
                m[key, "total"] = stats(key, "total_cpu_ms_per_frame", 0)
                m[key, "rss"] = stats(key, "peak_rss_mb", 0)
            }
            loadLow = 1e9; loadHigh = 0
            for (i = 1; i <= n; ++i) {
                for (s = 0; s < 2; ++s) {
                    l = value(line[s ? "theirs" : "ours", i], "load")
                    if (l < loadLow) loadLow = l
                    if (l > loadHigh) loadHigh = l
                }
            }
            r = stats("", "cpu_ms_per_frame", 1); rLow = low; rHigh = high
            t = stats("", "total_cpu_ms_per_frame", 1); tLow = low; tHigh = high
            f = stats("", "fps", 1); fLow = low; fHigh = high
            printf "| %s | %.1f frames/s, %.2f ms CPU per frame (%.2f ms with the X server), %.1f MB peak | %.1f frames/s, %.2f ms (%.2f ms), %.1f MB | %.2f × (%.2f–%.2f) | %.2f × (%.2f–%.2f) |\n", \
                size, m["ours", "fps"], m["ours", "cpu"], m["ours", "total"], m["ours", "rss"], \
                m["theirs", "fps"], m["theirs", "cpu"], m["theirs", "total"], m["theirs", "rss"], \
                r, rLow, rHigh, t, tLow, tHigh
            printf "%s, median (min–max) of %d pairs of starts, %d frames each (%d per side), load average %.2f–%.2f:\n", \
                label, n, frames, n * frames, loadLow, loadHigh
            printf "  CPU per frame %.2f (%.2f–%.2f), with the X server %.2f (%.2f–%.2f), fps %.2f (%.2f–%.2f); %s\n", \
                r, rLow, rHigh, t, tLow, tHigh, f, fLow, fHigh, targets
            if (lo["theirs"] > 0 && hi["theirs"] / lo["theirs"] > 1.2) {
                printf "  warning: the reference'"'"'s own CPU per frame moved by %.0f %% between its runs (%.3f–%.3f ms): the load changed under the measurement\n", \
                    100 * (hi["theirs"] / lo["theirs"] - 1), lo["theirs"], hi["theirs"]
            }
            if (incomplete) print "  warning: some runs ended at the timeout before all their frames came"
        }' "$ours" "$theirs"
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
    echo "== $size, $runs alternating starts of each, $frames frames each after $settle to settle"
    echo "program runs:"
    sed 's/^/  /' "$work/program"
    echo "full-frame window runs:"
    sed 's/^/  /' "$work/flip"
    echo "| Screen | Program | Full-frame window | CPU per frame | With the X server |"
    report "$size" "program / full-frame window" "$work/program" "$work/flip" \
        "targets: fps >= 95 frames/s, CPU per frame <= 0.5, with the X server <= 0.75"
}

compare_scales() {
    local size=$1 scale
    : >"$work/scale-1"
    for scale in "${scales[@]}"; do
        : >"$work/scale-$scale"
        : >"$work/base-$scale"
    done
    for run in $(seq "$runs"); do
        for scale in "${scales[@]}"; do
            # Alternate which goes first; each scale is paired with its own start at 1.
            if (( run % 2 )); then
                measure space env QT_SCALE_FACTOR="$scale" "$app" >>"$work/scale-$scale"
                measure space env QT_SCALE_FACTOR=1 "$app" | tee -a "$work/scale-1" >>"$work/base-$scale"
            else
                measure space env QT_SCALE_FACTOR=1 "$app" | tee -a "$work/scale-1" >>"$work/base-$scale"
                measure space env QT_SCALE_FACTOR="$scale" "$app" >>"$work/scale-$scale"
            fi
        done
    done
    echo "== $size, $runs alternating starts of each, $frames frames each after $settle to settle"
    for scale in 1 "${scales[@]}"; do
        echo "program at scale factor $scale:"
        sed 's/^/  /' "$work/scale-$scale"
    done
    echo "| Screen | Program at the scale | Program at 1 | CPU per frame | With the X server |"
    for scale in "${scales[@]}"; do
        report "$size" "scale factor $scale / scale factor 1" "$work/scale-$scale" "$work/base-$scale" \
            "target: CPU per frame <= 1.1"
    done
}

compare_builds() {
    local size=$1
    : >"$work/program"
    : >"$work/baseline"
    for run in $(seq "$runs"); do
        # Alternate which goes first.
        if (( run % 2 )); then
            measure space "$app" >>"$work/program"
            measure space "$BASELINE" >>"$work/baseline"
        else
            measure space "$BASELINE" >>"$work/baseline"
            measure space "$app" >>"$work/program"
        fi
    done
    echo "== $size, $runs alternating starts of each, $frames frames each after $settle to settle"
    echo "program runs:"
    sed 's/^/  /' "$work/program"
    echo "runs of $BASELINE:"
    sed 's/^/  /' "$work/baseline"
    echo "| Screen | Program | Baseline | CPU per frame | With the X server |"
    report "$size" "program / baseline" "$work/program" "$work/baseline" "below 1: the program costs less"
}

for size in "${sizes[@]}"; do
    mkdir -p "$work/fb"
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -fbdir "$work/fb" -nolisten tcp -nocursor 2>/dev/null &
    xvfb=$!
    exec 3>&-
    for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
    DISPLAY=":$(cat "$work/display")"
    export DISPLAY

    if [[ -n "${BASELINE:-}" ]]; then
        compare_builds "$size"
    elif [[ ${#scales[@]} -gt 0 ]]; then
        compare_scales "$size"
    else
        compare_with_full_frames "$size"
    fi
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null || true
    xvfb=""
    rm -rf "$work/fb" "$work/display"
done
