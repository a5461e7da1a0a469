#!/usr/bin/env bash
# "Print" and "Print (page size)" of a screen-sized grab on the PDF test
# printer until the job is handed over, beside lp of a PNG of the same pixels,
# with the ratios (target: no slower than lp).
#   bench/print/compare.sh [path/to/print_bench] [WIDTHxHEIGHT]
# bench/run gives the build, the size, a scratch folder and the test printer
# (TARNVEL_BENCH_BUILD_DIR, TARNVEL_BENCH_SIZE, TARNVEL_BENCH_TMP, CUPS_SERVER,
# TARNVEL_TEST_PRINTER); TARNVEL_BENCH_PRINT_JOBS sets the jobs per row (10).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bench="${1:-${TARNVEL_BENCH_BUILD_DIR:-$root/build-bench}/bench/print/print_bench}"
screen="${2:-${TARNVEL_BENCH_SIZE:-3840x2160}}"
export TMPDIR="${TARNVEL_BENCH_TMP:-${TMPDIR:-/tmp}}"
command -v lp >/dev/null || { echo "lp is missing (cups-client)" >&2; exit 1; }
[[ -x "$bench" ]] || { echo "no print_bench at $bench (build with -DTARNVEL_BENCH=ON)" >&2; exit 1; }
[[ -n "${CUPS_SERVER:-}" && -n "${TARNVEL_TEST_PRINTER:-}" ]] ||
  { echo "no test printer (CUPS_SERVER, TARNVEL_TEST_PRINTER): bench/run starts one" >&2; exit 1; }

"$bench" --screen="$screen" --jobs="${TARNVEL_BENCH_PRINT_JOBS:-10}" 2>/dev/null
