#!/usr/bin/env bash
# The whole-screen grab command (click to stamped view) against the bare
# GrabWindowRegion of the same screen, in the same run: time ratio and memory
# above the idle program, on the X server and on a test desktop of that size.
#
#   bench/capture/compare.sh [BUILD_DIR]
# Under bench/run: DISPLAY, TARNVEL_BENCH_SIZE and TARNVEL_BENCH_BUILD_DIR are
# given. Alone: it starts a private Xvfb for 1920x1080 and 3840x2160.
set -euo pipefail

build_dir=${1:-${TARNVEL_BENCH_BUILD_DIR:-${TARNVEL_BUILD_DIR:-build}}}
bench=$build_dir/bench/capture/whole_screen_grab_bench
[[ -x $bench ]] || { echo "compare.sh: $bench not found (configure with -DTARNVEL_BENCH=ON, build whole_screen_grab_bench)" >&2; exit 1; }

xvfb_pid=
cleanup() {
    if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

run_on() {  # size display
    echo "--- X server $1 ($2)"
    DISPLAY=$2 TARNVEL_DISPLAY=x11 "$bench" --benchmark_min_time=1 2>&1 | grep -v '^\*\*\*'
    echo "--- test desktop $1"
    env -u DISPLAY QT_QPA_PLATFORM=offscreen TARNVEL_DISPLAY=test TARNVEL_BENCH_SCREEN="$1" \
        "$bench" --benchmark_min_time=1 2>&1 | grep -v '^\*\*\*'
}

if [[ -n ${TARNVEL_BENCH_SIZE:-} && -n ${DISPLAY:-} ]]; then
    run_on "$TARNVEL_BENCH_SIZE" "$DISPLAY"
    exit 0
fi

command -v Xvfb >/dev/null || { echo "compare.sh: Xvfb is not installed" >&2; exit 1; }
for size in 1920x1080 3840x2160; do
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 "${size}x24" -nolisten tcp 2>/dev/null &
    xvfb_pid=$!
    read -r -t 10 number <&"$fd" || { echo "compare.sh: Xvfb did not start" >&2; exit 1; }
    exec {fd}<&-
    run_on "$size" ":$number"
    kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null || true; xvfb_pid=
done
