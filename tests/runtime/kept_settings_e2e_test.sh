#!/usr/bin/env bash
# The settings kept between runs as a user meets them, under the test display
# and its window manager. A kept window placement is used only where it puts
# the window wholly on the screen at a usable size; any other opens the window
# where a first run does. A settings file that is none of ours (many MiB of
# it, one that cannot be read) is left as it is, with one line on standard
# error, and Ctrl+Q still ends the program at once. A config folder that takes
# no file, or no home at all, costs one line when the program ends, and
# nothing is written elsewhere.
#
# The program runs as an ordinary user (nobody, when the test runs as root):
# root may write into a read-only folder and read a file of mode 000.
set -uo pipefail

built="${TARNVEL_BUILD_DIR:?}/tarnvel"
[ -x "$built" ] || { echo "no program at $built"; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "the test needs DISPLAY"; exit 1; }
command -v strace >/dev/null || { echo "the test needs strace"; exit 1; }

scratch="$(mktemp -d /tmp/tarnvel-kept-settings.XXXXXX)"
pid=""
cleanup() {
  # The test's own shell only, never a subshell that took the trap along.
  [ "$BASHPID" = "$$" ] || return 0
  # A run still going when the test stops: its process group.
  [ -n "$pid" ] && kill -TERM -- "-$pid" 2>/dev/null
  chmod -R u+rwx "$scratch" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
chmod 0755 "$scratch"
runner=()
if [ "$(id -u)" -eq 0 ]; then
  runner=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
# The build folder may lie where that user cannot reach it.
program="$scratch/tarnvel"
cp "$built" "$program"
chmod 0755 "$program"
mkdir -m 0700 "$scratch/runtime"
[ "${#runner[@]}" -eq 0 ] || chown 65534:65534 "$scratch/runtime"

source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

# A folder the program's user owns.
own_folder() {
  mkdir -p "$1"
  [ "${#runner[@]}" -eq 0 ] || chown -R 65534:65534 "$1"
}

# ---- one run of the window ------------------------------------------------------
# start NAME [VARIABLE=VALUE]…: the program started with a bare environment
# and those, in a process group of its own (pid); its window in window, empty
# when none was shown. The runs find no session bus and start none (D-Bus
# would start one that outlives the test).
window=""
environment=(env -i DISPLAY="$DISPLAY" PATH=/usr/bin:/bin LANG=C.UTF-8 XDG_RUNTIME_DIR="$scratch/runtime"
  DBUS_SESSION_BUS_ADDRESS=disabled:)
start() {
  local name="$1"
  shift
  # exec: the process in pid is the program's, and no copy of this shell
  # with its traps stays between.
  (exec setsid "${runner[@]}" "${environment[@]}" "$@" "$program" </dev/null >/dev/null 2>"$scratch/$name.err") &
  pid=$!
  shown
}
shown() {
  window="$(wait_for_window '^Tarnvel$' 20)"
  [ -n "$window" ] && return 0
  fail "the window never appeared"
  kill -TERM -- "-$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
  return 1
}

# Where the window's inside is: "X Y WIDTH HEIGHT".
placed() {
  xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
    END { print x, y, w, h }'
}

# Ctrl+Q as a user types it; the exit status in status, 143 when it did not
# end within 20 s and was stopped.
quit() {
  xdotool windowactivate --sync "$window" key ctrl+q
  local rc=0
  wait_for_exit "$pid" 20 || rc=$?
  if [ "$rc" -ne 124 ]; then
    status=$rc
  else
    status=143
    kill -TERM -- "-$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  pid=""
  # The server destroys the window when it comes to the closed connection,
  # which may be after the process is gone: the next run's search must not
  # find it.
  # Polled: a shell cannot hear the window's DestroyNotify.
  local step
  for ((step = 0; step < 200; step++)); do
    xwininfo -id "$window" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  fail "the window $window stayed after its program ended"
}

# The lines the program wrote, Qt's own start-up notes left out.
our_lines() { grep -v '^QStandardPaths:' "$scratch/$1.err"; }
one_line() {  # one_line NAME PATTERN: exactly one line, ours, matching
  local lines
  lines="$(our_lines "$1")"
  [ "$(printf '%s' "$lines" | grep -c '')" -eq 1 ] && grep -q '^tarnvel: ' <<<"$lines" && grep -qF -- "$2" <<<"$lines" ||
    { echo "  $1 wrote: $(our_lines "$1" | head -n 5)"; return 1; }
}
no_line() { [ -z "$(our_lines "$1")" ] || { echo "  $1 wrote: $(our_lines "$1" | head -n 5)"; return 1; }; }

read -r screen_width screen_height < <(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')

# ---- a kept placement as the toolkit keeps it --------------------------------------
# Its saved geometry: a magic number, version 3.0, the frame, the normal
# place, the screen, maximized, full screen, the screen's width, the place;
# rectangles as left, top, right, bottom, big-endian; the frame as openbox
# draws it: a border of 1, a title bar of 20 above and a handle of 5 below.
hex32() { printf '%08x' $(($1 & 0xFFFFFFFF)); }
rectangle() { echo "$(hex32 "$1")$(hex32 "$2")$(hex32 $(($1 + $3 - 1)))$(hex32 $(($2 + $4 - 1)))"; }
# Kept maximized, the frame fills the screen and the place lies below its
# title bar; the normal place is the one given.
placement() {  # placement X Y WIDTH HEIGHT [maximized]
  local hex bytes="" i
  if [ "${5:-}" = maximized ]; then
    hex="01d9d0cb00030000$(rectangle 0 0 "$screen_width" "$screen_height")$(rectangle "${@:1:4}")"
    hex+="$(hex32 0)0100$(hex32 "$screen_width")$(rectangle 0 20 "$screen_width" $((screen_height - 20)))"
  else
    hex="01d9d0cb00030000$(rectangle $(($1 - 1)) $(($2 - 20)) $(($3 + 2)) $(($4 + 25)))$(rectangle "$@")"
    hex+="$(hex32 0)0000$(hex32 "$screen_width")$(rectangle "$@")"
  fi
  for ((i = 0; i < ${#hex}; i += 2)); do bytes+="\\x${hex:i:2}"; done
  # shellcheck disable=SC2059 # the bytes are the format
  printf "$bytes" | base64 -w 0
}
settings_file() {  # settings_file FILE X Y WIDTH HEIGHT [maximized]
  printf '[Main%%20window]\nPlacement=%s\n' "$(placement "${@:2}")" >"$1"
}

# ---- where a first run opens the window ---------------------------------------------
own_folder "$scratch/first"
start first XDG_CONFIG_HOME="$scratch/first" || { echo "no first run: nothing else can be judged"; exit 1; }
first_place="$(placed "$window")"
quit
check "a first run ends on Ctrl+Q (status $status)" [ "$status" -eq 0 ]
check "a first run says nothing" no_line first
check "a first run keeps its place" [ -s "$scratch/first/tarnvel/tarnvel.conf" ]
echo "  a first run opens the window at $first_place"

# ---- kept placements ---------------------------------------------------------------
# name | x y width height | where the window opens: first (where a first run
# does) or kept (where the placement says)
while IFS='|' read -r name geometry expected; do
  [ -n "$name" ] || continue
  # shellcheck disable=SC2086 # four numbers
  set -- $geometry
  own_folder "$scratch/$name/tarnvel"
  settings_file "$scratch/$name/tarnvel/tarnvel.conf" "$@"
  [ "${#runner[@]}" -eq 0 ] || chown 65534:65534 "$scratch/$name/tarnvel/tarnvel.conf"
  start "$name" XDG_CONFIG_HOME="$scratch/$name" || { echo "  in $name"; continue; }
  where="$(placed "$window")"
  if [ "$expected" = kept ]; then
    check "$name: opens where it was kept ($where, not $geometry)" [ "$where" = "$geometry" ]
  else
    check "$name: opens where a first run does ($where, not $first_place)" [ "$where" = "$first_place" ]
  fi
  quit
  check "$name: ends on Ctrl+Q (status $status)" [ "$status" -eq 0 ]
  check "$name: says nothing" no_line "$name"
done <<EOF_CASES
zero-size|100 100 0 0|first
larger-than-the-screen|0 0 30000 30000|first
title-bar-above-the-screen|100 -10 400 300|first
partly-past-the-bottom-right|$((screen_width - 300)) $((screen_height - 200)) 400 300|first
wholly-off-to-the-left|-5000 100 400 300|first
too-small-to-use|100 100 40 20|first
fits|120 90 400 300|kept
fills-the-screen|1 20 $((screen_width - 2)) $((screen_height - 25))|kept
EOF_CASES

# Kept maximized with a normal place that fits: maximized again.
own_folder "$scratch/maximized/tarnvel"
settings_file "$scratch/maximized/tarnvel/tarnvel.conf" 120 90 400 300 maximized
[ "${#runner[@]}" -eq 0 ] || chown 65534:65534 "$scratch/maximized/tarnvel/tarnvel.conf"
if start maximized XDG_CONFIG_HOME="$scratch/maximized"; then
  state="$(xprop -id "$window" _NET_WM_STATE)"
  check "maximized: opens maximized ($state)" grep -q MAXIMIZED_HORZ <<<"$state"
  quit
  check "maximized: ends on Ctrl+Q (status $status)" [ "$status" -eq 0 ]
fi

# ---- settings files that are none of ours ----------------------------------------------
# A file of 199 MiB (sparse: it takes no room), one the program's user may not
# read, and a folder in the file's place. Each is left as it is; one line.
own_folder "$scratch/huge/tarnvel"
truncate -s 199M "$scratch/huge/tarnvel/tarnvel.conf"
own_folder "$scratch/unreadable/tarnvel"
settings_file "$scratch/unreadable/tarnvel/tarnvel.conf" 120 90 400 300
if [ "${#runner[@]}" -gt 0 ]; then chown 65534:65534 "$scratch/unreadable/tarnvel/tarnvel.conf"; fi
chmod 0000 "$scratch/unreadable/tarnvel/tarnvel.conf"
own_folder "$scratch/folder-in-its-place/tarnvel/tarnvel.conf"
# name | what the line says
while IFS='|' read -r name says; do
  [ -n "$name" ] || continue
  file="$scratch/$name/tarnvel/tarnvel.conf"
  before="$(stat -c '%F %s %Y %a' "$file")"
  start "$name" XDG_CONFIG_HOME="$scratch/$name" || { echo "  in $name"; continue; }
  check "$name: opens where a first run does" [ "$(placed "$window")" = "$first_place" ]
  # What the program took of memory while it started (a read of the whole
  # file took 1.1 GB); the designed program needs a small part of that.
  peak_kib="$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status")"
  check "$name: started in ${peak_kib:-?} KiB, under 300 MiB" [ "${peak_kib:-999999}" -lt $((300 * 1024)) ]
  # Moved, so that a run that kept its place would change the file.
  xdotool windowmove --sync "$window" 50 60
  quit
  check "$name: ends on Ctrl+Q (status $status)" [ "$status" -eq 0 ]
  check "$name: one line on standard error that says the file is not used" one_line "$name" "$says"
  check "$name: the file is left as it was" [ "$(stat -c '%F %s %Y %a' "$file")" = "$before" ]
done <<EOF_CASES
huge|larger than 16 KiB
unreadable|not allowed to read
folder-in-its-place|is a folder
EOF_CASES

# ---- nowhere to keep the settings ---------------------------------------------------
# A read-only config folder (read, not written), XDG_CONFIG_HOME naming a
# file, and no home at all: the window opens, and at the end the program says
# once that the settings were not kept.
own_folder "$scratch/read-only/tarnvel"
settings_file "$scratch/read-only/tarnvel/tarnvel.conf" 120 90 400 300
[ "${#runner[@]}" -eq 0 ] || chown 65534:65534 "$scratch/read-only/tarnvel/tarnvel.conf"
chmod 0555 "$scratch/read-only/tarnvel"
own_folder "$scratch/config-is-a-file"
printf 'not a folder\n' >"$scratch/config-is-a-file/file"
own_folder "$scratch/home-unset"
# name | opens: first or kept | the environment | what the line says
while IFS='|' read -r name opens variables says; do
  [ -n "$name" ] || continue
  listing_before="$(cd "$scratch/$name" && find . -printf '%p %s %T@\n' | sort)"
  # shellcheck disable=SC2086 # the variables are words
  (cd "$scratch/$name" && exec setsid strace -f -qq -e trace=%file -o "$scratch/$name.files" \
    "${runner[@]}" "${environment[@]}" $variables "$program" </dev/null >/dev/null 2>"$scratch/$name.err") &
  pid=$!
  shown || { echo "  in $name"; continue; }
  if [ "$opens" = kept ]; then
    check "$name: opens where the file says" [ "$(placed "$window")" = "120 90 400 300" ]
  else
    check "$name: opens where a first run does" [ "$(placed "$window")" = "$first_place" ]
  fi
  xdotool windowmove --sync "$window" 50 60
  quit
  check "$name: ends on Ctrl+Q (status $status)" [ "$status" -eq 0 ]
  check "$name: one line on standard error that says the settings are not kept" one_line "$name" "$says"
  check "$name: nothing in its folder changed" [ "$(cd "$scratch/$name" && find . -printf '%p %s %T@\n' | sort)" = "$listing_before" ]
  looked="$(grep -o '"/\.config/tarnvel[^"]*"' "$scratch/$name.files" | sort -u | head -n 3)"
  check "$name: never looks for its settings at the root ($looked)" [ -z "$looked" ]
done <<EOF_CASES
read-only|kept|XDG_CONFIG_HOME=$scratch/read-only|cannot keep the settings in '$scratch/read-only/tarnvel/tarnvel.conf': You are not allowed to write there.
config-is-a-file|first|XDG_CONFIG_HOME=$scratch/config-is-a-file/file|'$scratch/config-is-a-file/file' is not a folder.
home-unset|first||cannot keep the settings: There is no home folder (HOME is not set).
EOF_CASES

finish
