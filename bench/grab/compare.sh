#!/usr/bin/env bash
# Whole-screen copy, side by side: our GrabWindowRegion, a plain memcpy of one
# frame, xwd -root and ImageMagick's import, on private Xvfb screens of
# 1920x1080 and 3840x2160, all in the same run. Prints the times and ratios.
#
#   bench/grab/compare.sh [BUILD_DIR]     (BUILD_DIR holds bench/grab/grab_bench)
set -euo pipefail

build_dir=${1:-${TARNVEL_BUILD_DIR:-build}}
bench=$build_dir/bench/grab/grab_bench
runs=${GRAB_COMPARE_RUNS:-10}
for tool in Xvfb xwd import awk; do
    command -v "$tool" >/dev/null || { echo "compare.sh: $tool is not installed" >&2; exit 1; }
done
[[ -x $bench ]] || { echo "compare.sh: $bench not found (configure with -DTARNVEL_BENCH=ON and build grab_bench)" >&2; exit 1; }

work=$(mktemp -d /dev/shm/tarnvel-grab.XXXXXX)
xvfb_pid=
cleanup() {
    if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# Milliseconds per run of a command, averaged over $runs runs.
time_command() {
    local start end
    start=$(date +%s%N)
    for ((i = 0; i < runs; i++)); do "$@" >/dev/null 2>&1; done
    end=$(date +%s%N)
    awk -v ns=$((end - start)) -v n="$runs" 'BEGIN { printf "%.2f", ns / n / 1e6 }'
}

frame_lines=()
printf '%-10s %10s %10s %10s %10s %12s %12s %12s\n' screen grab_ms memcpy_ms xwd_ms import_ms grab/xwd grab/memcpy grab/import
for screen in 1920x1080 3840x2160; do
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 "${screen}x24" -nolisten tcp 2>/dev/null &
    xvfb_pid=$!
    read -r -t 10 number <&"$fd" || { echo "compare.sh: Xvfb did not start" >&2; exit 1; }
    exec {fd}<&-
    export DISPLAY=:$number

    csv=$("$bench" --benchmark_format=csv --benchmark_min_time=1 2>/dev/null)
    frame_plain=$(awk -F, '/^"?FrameGrab\/layered:0/ { print $3 }' <<<"$csv")
    frame_layered=$(awk -F, '/^"?FrameGrab\/layered:1/ { print $3 }' <<<"$csv")
    frame_lines+=("$(awk -v s="$screen" -v p="$frame_plain" -v l="$frame_layered" 'BEGIN {
        printf "%-10s %10.2f %12.2f %12.2f\n", s, p, l, l - p }')")
    grab=$(awk -F, '/^"?WholeScreenGrab/ { print $3 }' <<<"$csv")
    copy=$(awk -F, '/^"?FrameMemcpy/ { print $3 }' <<<"$csv")
    xwd_ms=$(time_command xwd -root -silent -out "$work/screen.xwd")
    import_ms=$(time_command import -window root "$work/screen.bmp")

    awk -v s="$screen" -v g="$grab" -v m="$copy" -v x="$xwd_ms" -v i="$import_ms" 'BEGIN {
        printf "%-10s %10.2f %10.2f %10.2f %10.2f %12.3f %12.2f %12.3f\n", s, g, m, x, i, g / x, g / m, g / i }'

    kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null || true; xvfb_pid=
done
echo "targets at 3840x2160: grab/xwd <= 0.25, grab/memcpy <= 3"
echo
printf '%-10s %10s %12s %12s\n' screen frame_ms layered_ms extra_ms
printf '%s\n' "${frame_lines[@]}"
echo "1600x1200 grab with a layered window over it; target: extra_ms <= 100 on an idle desktop"
