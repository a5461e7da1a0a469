# Sourced by the shell tests: their checks counted and reported, and the
# waits they share (a window shown, a child ended), each for its event.

failures=0
checks=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

check() {  # check DESCRIPTION COMMAND…
  local what="$1"
  shift
  checks=$((checks + 1))
  "$@" || fail "$what"
}

# The test's last line: the counts, and a status that fails on any failure.
finish() {
  echo "$((checks - failures)) passed, $failures failed"
  [ "$failures" -eq 0 ]
}

# wait_for_window PATTERN SECONDS: the first visible window whose name
# matches, once it is shown (xdotool's --sync waits for it); nothing if none
# came in time.
wait_for_window() {
  timeout "$2" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1
}

# wait_for_exit PID SECONDS: waits until the child of this shell ends and
# gives its status; 124 if it was still running after SECONDS (it is left
# running). The time limit is a child of its own, so that whichever ends
# first wakes the wait.
wait_for_exit() {
  local child="$1" seconds="$2" timer finished="" rc=0
  (exec sleep "$seconds") &
  timer=$!
  wait -n -p finished "$child" "$timer" || rc=$?
  # KILL: the timer may not have become sleep yet, and a copy of this shell
  # would run its traps on TERM.
  kill -KILL "$timer" 2>/dev/null
  wait "$timer" 2>/dev/null
  [ "$finished" = "$child" ] || return 124
  return "$rc"
}
