#!/usr/bin/env bash
# Times libjpeg-turbo's cjpeg at quality 90 on the same screen pixels that
# save_bench saves, with the same chroma sampling (process start included,
# as a user running it would pay), and prints the ratios to our writer.
#   bench/save/compare.sh [path/to/save_bench] [WIDTHxHEIGHT] [runs]
# bench/run gives the build, the size and a scratch folder through
# TARNVEL_BENCH_BUILD_DIR, TARNVEL_BENCH_SIZE and TARNVEL_BENCH_TMP.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bench="${1:-${TARNVEL_BENCH_BUILD_DIR:-$root/build-bench}/bench/save/save_bench}"
screen="${2:-${TARNVEL_BENCH_SIZE:-3840x2160}}"
runs="${3:-15}"
export TMPDIR="${TARNVEL_BENCH_TMP:-${TMPDIR:-/tmp}}"
command -v cjpeg >/dev/null || { echo "cjpeg is missing (libjpeg-turbo-progs)" >&2; exit 1; }
[[ -x "$bench" ]] || { echo "no save_bench at $bench (build with -DTARNVEL_BENCH=ON)" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/tarnvel-compare-XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$bench" --screen="$screen" --dump-ppm="$work/screen.ppm" 2>/dev/null

# Median wall time in milliseconds of a command run $runs times.
median_ms() {
  local times=()
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}'
}

cjpeg444=$(median_ms cjpeg -quality 90 -sample 1x1 -outfile "$work/cjpeg444.jpg" "$work/screen.ppm")
cjpeg420=$(median_ms cjpeg -quality 90 -sample 2x2 -outfile "$work/cjpeg420.jpg" "$work/screen.ppm")

# Our writer in the same run: Google Benchmark's CSV, real time in ms.
csv="$("$bench" --screen="$screen" --benchmark_filter='SaveJpeg|ijlWrite|QImage|BMP|plain' --benchmark_format=csv 2>/dev/null)"
ours() { awk -F, -v name="\"$1/min_time:1.000/real_time\"" '$1 == name {printf "%.1f", $3}' <<<"$csv"; }
save444=$(ours SaveJpeg_444_q90)
ijl420=$(ours ijlWrite_420_q90)
qt=$(ours QImage_save_JPG_q90)
bmp=$(ours SavePicture_BMP)
plain_sync=$(ours plain_write_fsync)
plain=$(ours plain_write_no_fsync)

size() { stat -c %s "$1" | awk '{printf "%.2f MB", $1/1e6}'; }
echo "JPEG at quality 90, $screen screen pixels (median of $runs runs; ms):"
printf '  %-44s %8s   %s\n' "cjpeg -sample 1x1 (4:4:4), process included" "$cjpeg444" "$(size "$work/cjpeg444.jpg")"
printf '  %-44s %8s   %s\n' "cjpeg -sample 2x2 (4:2:0), process included" "$cjpeg420" "$(size "$work/cjpeg420.jpg")"
printf '  %-44s %8s\n' "SaveJpeg (4:4:4, fsync, rename)" "$save444"
printf '  %-44s %8s\n' "ijlWrite 4:2:0 (fsync)" "$ijl420"
printf '  %-44s %8s\n' "QImage::save JPG 90 (4:2:0, no fsync)" "$qt"
awk -v a="$save444" -v b="$cjpeg444" 'BEGIN {printf "  SaveJpeg 4:4:4 / cjpeg 4:4:4 (target <= 1): %.2f\n", a/b}'
awk -v a="$ijl420" -v b="$cjpeg420" 'BEGIN {printf "  ijlWrite 4:2:0 / cjpeg 4:2:0:               %.2f\n", a/b}'
awk -v a="$save444" -v b="$qt" 'BEGIN {printf "  SaveJpeg 4:4:4 / QImage::save (target < 1): %.2f\n", a/b}'
echo "BMP, the same pixels (ms; scratch folder $TMPDIR):"
printf '  %-44s %8s\n' "SavePicture (fsync, rename)" "$bmp" "plain write, fsync" "$plain_sync" "plain write" "$plain"
awk -v a="$bmp" -v b="$plain_sync" 'BEGIN {printf "  SavePicture / plain write with fsync (target <= 2): %.2f\n", a/b}'
awk -v a="$bmp" -v b="$plain" 'BEGIN {printf "  SavePicture / plain write without fsync:            %.2f\n", a/b}'
