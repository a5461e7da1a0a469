# Sourced by bench/run: a whole-screen grab to a PNG from the command line,
# the whole process as a script starts it, on a machine without a session bus
# (from cron, over ssh), beside scrot writing the same screen to a PNG.
commandline_rows() {
  [ -x "$build/tarnvel" ] || return 0
  mkdir -p -m 0700 "$work/commandline-runtime"
  alternative 9 env -u DBUS_SESSION_BUS_ADDRESS "${on_x[@]}" XDG_RUNTIME_DIR="$work/commandline-runtime" \
    XDG_CONFIG_HOME="$work/commandline-config" "$build/tarnvel" --whole-screen --output "$work/commandline.png"
  local grab_ms="$alt_ms" grab_peak="$alt_peak"
  DISPLAY="$display" alternative 9 scrot -o "$work/scrot.png"
  row command-line-grab "$size" "$grab_ms" "scrot-png" "$alt_ms" "$grab_peak" "$alt_peak"
}
