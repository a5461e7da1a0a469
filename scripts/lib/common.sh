# Shared helpers for the scripts in scripts/. Sourced, never run.

TARNVEL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
TARNVEL_SCRIPTS="$TARNVEL_ROOT/scripts"

say() { printf '%s: %s\n' "${TARNVEL_TOOL:-tarnvel}" "$*"; }
warn() { printf '%s: %s\n' "${TARNVEL_TOOL:-tarnvel}" "$*" >&2; }
die() { warn "$*"; exit 1; }

is_root() { [ "$(id -u)" -eq 0 ]; }

# Runs a command as root: directly when we are root, otherwise through sudo.
as_root() {
  if is_root; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo -- "$@"
  else
    die "this step needs root and sudo is not installed: $*"
  fi
}

# True while the process runs; a zombie counts as gone (its parent may be a
# reaper that is slow or absent).
process_alive() {
  local pid="$1" state
  [ -n "$pid" ] || return 1
  [ -r "/proc/$pid/stat" ] || return 1
  state="$(sed -E 's/^[0-9]+ \(.*\) ([A-Za-z]).*/\1/' "/proc/$pid/stat" 2>/dev/null)" || return 1
  [ "$state" != "Z" ] && [ "$state" != "X" ]
}

# Stops a process started by one of our services: TERM, a grace period, then
# KILL. Uses the given runner (empty or as_root) to send the signals.
stop_process() {
  local pid="$1" grace_tenths="${2:-50}" runner="${3:-}" i
  process_alive "$pid" || return 0
  $runner kill -TERM "$pid" 2>/dev/null || true
  for ((i = 0; i < grace_tenths; i++)); do
    process_alive "$pid" || return 0
    sleep 0.1
  done
  $runner kill -KILL "$pid" 2>/dev/null || true
  for ((i = 0; i < 20; i++)); do
    process_alive "$pid" || return 0
    sleep 0.1
  done
  return 1
}

# Polls a command until it succeeds or the time (in tenths of a second) runs out.
wait_until() {
  local tenths="$1" i
  shift
  for ((i = 0; i < tenths; i++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}
