#!/usr/bin/env bash
# The zoom step and the stretch release on a large grab beside Qt's smooth
# scaling of the same pixels to the same size, in the same run: time ratio,
# and memory at the peak in frames of the grab.
#
#   bench/view/compare.sh [BUILD_DIR]
# Under bench/run TARNVEL_BENCH_SIZE and TARNVEL_BENCH_BUILD_DIR are given;
# alone it measures 3840x2160.
set -euo pipefail

build_dir=${1:-${TARNVEL_BENCH_BUILD_DIR:-${TARNVEL_BUILD_DIR:-build}}}
bench=$build_dir/bench/view/view_bench
[[ -x $bench ]] || { echo "compare.sh: $bench not found (configure with -DTARNVEL_BENCH=ON, build view_bench)" >&2; exit 1; }
size=${TARNVEL_BENCH_SIZE:-3840x2160}

echo "--- view: zoom step and stretch release, $size"
results=$(env -u DISPLAY QT_QPA_PLATFORM=offscreen TARNVEL_BENCH_SIZE="$size" "$bench" \
  --benchmark_min_time=1 --benchmark_format=csv 2>/dev/null)
echo "$results" | awk -F, '
  /^name/ { for (i = 1; i <= NF; ++i) column[$i] = i; next }
  NF > 3 {
    gsub(/"/, "", $1); sub(/\/real_time$/, "", $1)
    time[$1] = $column["real_time"]
    peak[$1] = $column["\"peak_frames\""] + 0
    transient[$1] = $column["\"transient_frames\""] + 0
  }
  END {
    printf "%-24s %10s %12s %11s %16s\n", "", "ms", "peak frames", "transient", "ratio to Qt"
    split("ZoomFiftyCommand QtSmoothZoomFifty StretchReleaseCommand QtSmoothStretch", order, " ")
    for (k = 1; k <= 4; ++k) {
      name = order[k]
      other = (k % 2 == 1) ? order[k + 1] : ""
      ratio = other != "" && time[other] > 0 ? sprintf("%.2f", time[name] / time[other]) : ""
      printf "%-24s %10.2f %12.2f %11.2f %16s\n", name, time[name], peak[name], transient[name], ratio
    }
    printf "%-24s %10.2f\n", "StretchDragStep", time["StretchDragStep"]
  }'
