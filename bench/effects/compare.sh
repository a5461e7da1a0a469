#!/usr/bin/env bash
# The quarter turn and the mirror of one frame, side by side in the same run:
# our kernel and our commands, a plain memcpy of the frame, and ImageMagick's
# convert -rotate 90 and -flop on the same pixels. Prints times and ratios.
#
#   bench/effects/compare.sh [BUILD_DIR]    (BUILD_DIR holds bench/effects/effects_bench)
#
# TARNVEL_BENCH_SIZE=WIDTHxHEIGHT picks the frame (default 3840x2160).
set -euo pipefail

build_dir=${1:-${TARNVEL_BENCH_BUILD_DIR:-${TARNVEL_BUILD_DIR:-build}}}
bench=$build_dir/bench/effects/effects_bench
runs=${EFFECTS_COMPARE_RUNS:-5}
size=${TARNVEL_BENCH_SIZE:-3840x2160}
for tool in convert awk head; do
    command -v "$tool" >/dev/null || { echo "compare.sh: $tool is not installed" >&2; exit 1; }
done
[[ -x $bench ]] || { echo "compare.sh: $bench not found (configure with -DTARNVEL_BENCH=ON and build effects_bench)" >&2; exit 1; }
[[ $size =~ ^([0-9]+)x([0-9]+)$ ]] || { echo "compare.sh: TARNVEL_BENCH_SIZE must be WIDTHxHEIGHT" >&2; exit 1; }
width=${BASH_REMATCH[1]}
height=${BASH_REMATCH[2]}

scratch_parent=${TARNVEL_BENCH_TMP:-/tmp}
[[ -z ${TARNVEL_BENCH_TMP:-} && -d /dev/shm && -w /dev/shm ]] && scratch_parent=/dev/shm
work=$(mktemp -d "$scratch_parent/tarnvel-effects.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One frame of B,G,R,X pixels that both sides read.
frame=$work/frame.bgra
head -c $((width * height * 4)) /dev/urandom >"$frame"

# Milliseconds per run of a command, averaged over $runs runs.
time_command() {
    local start end
    start=$(date +%s%N)
    for ((i = 0; i < runs; i++)); do "$@" >/dev/null 2>&1; done
    end=$(date +%s%N)
    awk -v ns=$((end - start)) -v n="$runs" 'BEGIN { printf "%.2f", ns / n / 1e6 }'
}

csv=$(TARNVEL_BENCH_SIZE=$size TARNVEL_BENCH_FRAME=$frame "$bench" --benchmark_format=csv \
    --benchmark_min_time=0.5 --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null)
median() { awk -F, -v name="$1" '$1 ~ "^\"?" name "/real_time_median" { print $3 }' <<<"$csv"; }
copy=$(median FrameMemcpy)
kernel=$(median TurnQuarterKernel)
naive=$(median TurnNaive)
rotate=$(median RotateViewCommand)
flip=$(median FlipHorizontalCommand)

# ImageMagick on the same raw pixels; a run that only reads and writes them
# is timed too, so its own turn can be told apart from its file handling.
raw=(-size "$size" -depth 8)
passthrough_ms=$(time_command convert "${raw[@]}" "bgra:$frame" "bgra:$work/same.bgra")
rotate_ms=$(time_command convert "${raw[@]}" "bgra:$frame" -rotate 90 "bgra:$work/turned.bgra")
flop_ms=$(time_command convert "${raw[@]}" "bgra:$frame" -flop "bgra:$work/mirrored.bgra")

awk -v s="$size" -v m="$copy" -v k="$kernel" -v n="$naive" -v r="$rotate" -v f="$flip" \
    -v p="$passthrough_ms" -v cr="$rotate_ms" -v cf="$flop_ms" 'BEGIN {
    printf "frame %s, milliseconds (median of 3) and ratios\n", s
    printf "  %-34s %9.2f\n", "memcpy of the frame", m
    printf "  %-34s %9.2f   %6.2f x memcpy\n", "quarter turn, tiled kernel", k, k / m
    printf "  %-34s %9.2f   %6.2f x memcpy\n", "quarter turn, untiled loop", n, n / m
    printf "  %-34s %9.2f   %6.2f x memcpy\n", "quarter turn, whole command", r, r / m
    printf "  %-34s %9.2f   %6.2f x memcpy\n", "mirror, whole command", f, f / m
    printf "  %-34s %9.2f\n", "convert, read and write only", p
    printf "  %-34s %9.2f   kernel %.3f x, command %.3f x convert\n", "convert -rotate 90", cr, k / cr, r / cr
    printf "  %-34s %9.2f   command %.3f x convert\n", "convert -flop", cf, f / cf
    print "targets: quarter-turn kernel <= 4 x memcpy, mirror <= 2 x memcpy, both far below convert"
}'
