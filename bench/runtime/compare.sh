#!/usr/bin/env bash
# Picture boxes at 1920x1080 (/0) and 3840x2160 (/1): the shared grab path
# against deep copies, and the repaint from the surface against a plain Qt
# widget painting its own QImage and one converting per paint, in the same
# run; prints each pair's ratio.
#
#   bench/runtime/compare.sh [BUILD_DIR]
set -euo pipefail

build_dir=${1:-${TARNVEL_BENCH_BUILD_DIR:-${TARNVEL_BUILD_DIR:-build}}}
bench=$build_dir/bench/runtime/runtime_bench
[[ -x $bench ]] || { echo "compare.sh: $bench not found (configure with -DTARNVEL_BENCH=ON, build runtime_bench)" >&2; exit 1; }

results=$(env -u DISPLAY QT_QPA_PLATFORM=offscreen TARNVEL_DISPLAY=test "$bench" --benchmark_min_time=0.5 \
    --benchmark_format=csv 2>/dev/null)
echo "$results" | awk -F, '
    /^"BM_/ { gsub(/"/, "", $1); split($1, part, "/"); time[part[1] "/" part[2]] = $3 }
    END {
        split("1920x1080 3840x2160", sizes, " ")
        for (i = 0; i < 2; i++) {
            s = sizes[i + 1]
            printf "picture boxes %s  grab into three boxes %.3f ms, three copies %.3f ms, ratio %.4f\n", s,
                time["BM_GrabIntoThreeBoxes/" i], time["BM_GrabIntoThreeCopies/" i],
                time["BM_GrabIntoThreeBoxes/" i] / time["BM_GrabIntoThreeCopies/" i]
            printf "picture boxes %s  repaint %.2f ms, plain widget %.2f ms (ratio %.2f), converting widget %.2f ms (ratio %.2f)\n", s,
                time["BM_RepaintView/" i], time["BM_RepaintPlainWidget/" i],
                time["BM_RepaintView/" i] / time["BM_RepaintPlainWidget/" i],
                time["BM_RepaintConvertingEachTime/" i],
                time["BM_RepaintView/" i] / time["BM_RepaintConvertingEachTime/" i]
        }
    }'
