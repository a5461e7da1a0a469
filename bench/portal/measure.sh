#!/usr/bin/env bash
# The whole-screen grab through the desktop portal beside grim, in the same
# headless sway session (scripts/services/sway, 1024x768), both run as the
# session's user. Prints one line for bench/run:
#   OURS_MS OURS_PEAK_MIB GRIM_MS GRIM_PEAK_MIB
#   bench/portal/measure.sh BUILD_DIR
set -euo pipefail
TARNVEL_TOOL=bench-portal
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/common.sh"

build="${1:-}"
[ -x "$build/bench/portal/portal_grab_bench" ] || die "no $build/bench/portal/portal_grab_bench (build with -DTARNVEL_BENCH=ON)"
services="$TARNVEL_SCRIPTS/services"
state="$(mktemp -d /tmp/tarnvel-bench-portal.XXXXXX)"
cleanup() {
  local rc=$?
  trap - EXIT INT TERM
  "$services/sway" stop "$state" >/dev/null 2>&1 || true
  rm -rf "$state"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

"$services/sway" start "$state" >&2
mapfile -t session <"$state/sway.env"
user="$(sed -n 's/^TARNVEL_SWAY_USER=//p' "$state/sway.env")"
home="$(sed -n 's/^TARNVEL_SWAY_HOME=//p' "$state/sway.env")"
work="$(runuser -u "$user" -- mktemp -d -p "$home" bench.XXXXXX)"
# The build folder may lie where the session's user cannot reach it.
install -m 0755 "$build/bench/portal/portal_grab_bench" "$work/portal_grab_bench"
as_user() { runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$home" "${session[@]}" "$@"; }

peak_of() { awk 'END { if ($1 + 0 > 0) printf "%.0f", $1 / 1024; else print "-" }' "$1"; }

as_user /usr/bin/time -f '%M' -o "$work/ours.mem" "$work/portal_grab_bench" --benchmark_min_time=1 \
  --benchmark_color=false >"$work/ours.out"
ours_ms="$(awk '$1 ~ /^PortalWholeScreenGrab/ && $3 == "ms" { print $2; exit }' "$work/ours.out")"
[ -n "$ours_ms" ] || die "no result from portal_grab_bench: $(tail -n 2 "$work/ours.out")"

# grim's mean time a run, less what starting a program as the user costs.
runs=10
mean_ns() {
  local start end i
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do as_user "$@" >/dev/null; done
  end=$(date +%s%N)
  echo $(((end - start) / runs))
}
as_user /usr/bin/time -f '%M' -o "$work/grim.mem" grim "$work/grim.png"
grim_ns="$(mean_ns grim "$work/grim.png")"
start_ns="$(mean_ns true)"
grim_ms="$(awk -v a="$grim_ns" -v b="$start_ns" 'BEGIN { printf "%.2f", (a - b) / 1e6 }')"

echo "$ours_ms $(peak_of "$work/ours.mem") $grim_ms $(peak_of "$work/grim.mem")"
