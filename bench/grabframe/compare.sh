#!/usr/bin/env bash
# The area grab of a 1600x1200 frame, side by side with the plain region copy
# of the same rectangle, on a private 2048x1536 Xvfb with and without a window
# manager (openbox) and, when installed, a compositing manager (xcompmgr).
# Prints the times and the cost of taking the frame out of the picture.
#
#   bench/grabframe/compare.sh [BUILD_DIR] [DISPLAY_NUMBER]
set -euo pipefail

build_dir=${1:-${TARNVEL_BUILD_DIR:-build}}
number=${2:-54}
bench=$build_dir/bench/grabframe/grab_frame_bench
[[ -x $bench ]] || { echo "compare.sh: $bench not found (configure with -DTARNVEL_BENCH=ON)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "compare.sh: Xvfb is not installed" >&2; exit 1; }

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

Xvfb ":$number" -screen 0 2048x1536x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$number"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

run() {
    echo "== $1"
    "$bench" --benchmark_min_time=1 --benchmark_format=console 2>/dev/null |
        awk '/^Grab/ { name = $1; time[name] = $2; print }
             END { if (time["GrabWindowRegionPlain"] > 0)
                     printf "frame left out: +%.1f ms over the plain copy (target <= 100 ms); click to stamped view: %.2fx the plain copy\n",
                            time["GrabWindowRegionUnderTheFrame"] - time["GrabWindowRegionPlain"],
                            time["GrabClickToStampedView"] / time["GrabWindowRegionPlain"] }'
}

run "no window manager"
if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
    run "openbox"
fi
if command -v xcompmgr >/dev/null; then
    xcompmgr >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
    run "openbox + xcompmgr"
fi
