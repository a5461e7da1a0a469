#!/usr/bin/env bash
# Command-line grabs on a machine without a session bus, as from cron or over
# ssh: 200 of them, whole screen and areas, and afterwards no process that one
# of them started is left (D-Bus would start dbus-launch and a bus for the
# first toolkit part that asks for one, and those outlive the grab). Each run
# carries a marker in its environment that whatever it starts inherits; every
# file is read back by netpbm's PNG decoder.
set -uo pipefail

program="${TARNVEL_BUILD_DIR:?}/tarnvel"
[ -x "$program" ] || { echo "no program at $program"; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "the test needs DISPLAY"; exit 1; }
# Without dbus-launch, D-Bus cannot start a bus and the test could not fail.
command -v dbus-launch >/dev/null || { echo "the test needs dbus-launch (dbus-x11)"; exit 1; }

scratch="$(mktemp -d /tmp/tarnvel-no-bus.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/out" "$scratch/config"
mkdir -m 0700 "$scratch/runtime"
marker="TARNVEL_NO_BUS_RUN=$$-$RANDOM-$RANDOM"
runs=200
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

# The processes that carry the marker, one "pid command" a line.
marked_processes() {
  local process
  for process in /proc/[0-9]*; do
    if tr '\0' '\n' 2>/dev/null <"$process/environ" | grep -qxF "$marker"; then
      printf '%s %s\n' "${process#/proc/}" "$(tr '\0' ' ' 2>/dev/null <"$process/cmdline")"
    fi
  done
}

read -r width height < <(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')

# name | platform theme | arguments | size of the file
# The themes are the desktop plugins a user may have chosen; each of them
# asks for the bus when it starts.
cases=()
for ((i = 0; i < runs; i++)); do
  case $((i % 4)) in
    0) cases+=("whole-$i||--whole-screen|${width}x${height}") ;;
    1) cases+=("area-$i||--area 120x80+$((i % 300))+40|120x80") ;;
    2) cases+=("gtk-$i|gtk3|--whole-screen|${width}x${height}") ;;
    3) cases+=("portal-theme-$i|xdgdesktopportal|--area 64x48-0-0|64x48") ;;
  esac
done

statuses_wrong=0
errors_written=0
undecodable=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name theme arguments size <<<"$entry"
  file="$scratch/out/$name.png"
  status=0
  # shellcheck disable=SC2086 # the arguments are words
  env -u DBUS_SESSION_BUS_ADDRESS -u QT_QPA_PLATFORMTHEME -u NO_AT_BRIDGE "$marker" \
    XDG_RUNTIME_DIR="$scratch/runtime" XDG_CONFIG_HOME="$scratch/config" ${theme:+QT_QPA_PLATFORMTHEME=$theme} \
    "$program" $arguments --output "$file" </dev/null >/dev/null 2>"$scratch/$name.err" || status=$?
  if [ "$status" -ne 0 ]; then
    statuses_wrong=$((statuses_wrong + 1))
    [ "$statuses_wrong" -le 3 ] && echo "  $name exited $status: $(head -n 3 "$scratch/$name.err")"
  fi
  if [ -s "$scratch/$name.err" ]; then
    errors_written=$((errors_written + 1))
    [ "$errors_written" -le 3 ] && echo "  $name wrote: $(head -n 3 "$scratch/$name.err")"
  fi
  decoded="$(pngtopnm "$file" 2>/dev/null | pnmfile 2>/dev/null | sed -n 's/.*, \([0-9]*\) by \([0-9]*\) .*/\1x\2/p')"
  if [ "$decoded" != "$size" ]; then
    undecodable=$((undecodable + 1))
    [ "$undecodable" -le 3 ] && echo "  $name.png decodes as '${decoded:-nothing}', not $size"
  fi
  rm -f "$file"
done

check "every grab exited 0 ($statuses_wrong did not)" [ "$statuses_wrong" -eq 0 ]
check "no grab wrote to standard error ($errors_written did)" [ "$errors_written" -eq 0 ]
check "every file decodes to its size ($undecodable did not)" [ "$undecodable" -eq 0 ]

left="$(marked_processes)"
check "no process of the $runs grabs is left" [ -z "$left" ]
[ -z "$left" ] || printf '  left running: %s\n' "$left"
# What was left is ours to end.
while read -r pid _; do
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
done <<<"$left"

finish
