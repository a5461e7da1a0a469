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

# ---- finding what the system installed, where each system keeps it ----

# A program on the PATH or in the system folders a normal user's PATH often
# lacks (cupsd, lpadmin, useradd live in sbin); prints its full path.
find_program() {
  (PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin" command -v "$1") 2>/dev/null
}

# One of CUPS's own folders: serverbin (its backends, filters), datadir or
# serverroot. cups-config knows them where CUPS's development files are
# installed; otherwise the places every distribution we know uses.
cups_folder() {
  local kind="$1" folder=""
  if command -v cups-config >/dev/null 2>&1; then
    folder="$(cups-config "--$kind" 2>/dev/null)" || folder=""
  fi
  if [ -z "$folder" ]; then
    case "$kind" in
      serverbin) folder=/usr/lib/cups ;;
      datadir) folder=/usr/share/cups ;;
      serverroot) folder=/etc/cups ;;
      *) return 1 ;;
    esac
  fi
  echo "$folder"
}

# A printer driver (PPD) by its file name, in the folders CUPS reads drivers
# from (Debian keeps them below /usr/share/ppd, Fedora and Arch below CUPS's
# model folder); a compressed one counts too. Prints its path.
find_cups_driver() {
  local name="$1" folder found
  for folder in /usr/share/ppd "$(cups_folder datadir)/model" /usr/local/share/ppd /opt/share/ppd; do
    [ -d "$folder" ] || continue
    found="$(find "$folder" \( -name "$name" -o -name "$name.gz" \) -type f -print -quit 2>/dev/null)"
    if [ -n "$found" ]; then
      echo "$found"
      return 0
    fi
  done
  return 1
}

# The program a D-Bus session service starts, from its service file (or the
# systemd user unit the file hands over to); prints its path. Where each
# system keeps the portals (/usr/libexec, /usr/lib) is found this way.
dbus_service_program() {
  local name="$1" folder file program unit folders=()
  IFS=: read -r -a folders <<<"${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
  folders+=(/usr/share)
  for folder in "${folders[@]}"; do
    file="$folder/dbus-1/services/$name.service"
    [ -f "$file" ] || continue
    program="$(sed -n 's/^Exec=\([^[:space:]]*\).*/\1/p' "$file" | head -n 1)"
    if [ "${program##*/}" = false ]; then
      unit="$(sed -n 's/^SystemdService=\([^[:space:]]*\).*/\1/p' "$file" | head -n 1)"
      program=""
      [ -n "$unit" ] && [ -f "/usr/lib/systemd/user/$unit" ] &&
        program="$(sed -n 's/^ExecStart=\([^[:space:]]*\).*/\1/p' "/usr/lib/systemd/user/$unit" | head -n 1)"
    fi
    if [ -n "$program" ] && [ "${program#/}" != "$program" ] && [ -x "$program" ]; then
      echo "$program"
      return 0
    fi
  done
  return 1
}

# A Qt 6 plugin by its path below Qt's plugin folder (platformthemes/…), in
# the folder qtpaths reports, or where Debian, Fedora and Arch keep it.
find_qt_plugin() {
  local name="$1" folder folders=() tool
  for tool in qtpaths6 qtpaths; do
    if command -v "$tool" >/dev/null 2>&1; then
      folder="$("$tool" --query QT_INSTALL_PLUGINS 2>/dev/null)" && [ -n "$folder" ] && folders+=("$folder")
      break
    fi
  done
  folders+=(/usr/lib/*/qt6/plugins /usr/lib64/qt6/plugins /usr/lib/qt6/plugins)
  for folder in "${folders[@]}"; do
    if [ -f "$folder/$name" ]; then
      echo "$folder/$name"
      return 0
    fi
  done
  return 1
}

# A font file by its name, as fontconfig lists it, or below the font folders.
have_font_file() {
  local name="$1"
  if command -v fc-list >/dev/null 2>&1 && fc-list : file 2>/dev/null | grep -qF "/$name:"; then
    return 0
  fi
  [ -n "$(find /usr/share/fonts /usr/local/share/fonts -name "$name" -print -quit 2>/dev/null)" ]
}
