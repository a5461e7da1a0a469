# Sourced by bench/run: a whole-screen grab to a PNG from the command line,
# the whole process as a script starts it, on a machine without a session bus
# (from cron, over ssh), beside scrot writing the same screen to a PNG; and a
# one-pixel area, where what is left is what every run pays around the grab,
# beside the same program's --version (its bare start: no toolkit, no
# display) and scrot's pixel.
commandline_rows() {
  [ -x "$build/tarnvel" ] || return 0
  mkdir -p -m 0700 "$work/commandline-runtime"
  local grab=(env -u DBUS_SESSION_BUS_ADDRESS "${on_x[@]}" XDG_RUNTIME_DIR="$work/commandline-runtime"
    XDG_CONFIG_HOME="$work/commandline-config" "$build/tarnvel")
  alternative 9 "${grab[@]}" --whole-screen --output "$work/commandline.png"
  local grab_ms="$alt_ms" grab_peak="$alt_peak"
  DISPLAY="$display" alternative 9 scrot -o "$work/scrot.png"
  row command-line-grab "$size" "$grab_ms" "scrot-png" "$alt_ms" "$grab_peak" "$alt_peak"

  alternative 9 "${grab[@]}" --area 1x1+0+0 --output "$work/commandline-pixel.png"
  local pixel_ms="$alt_ms" pixel_peak="$alt_peak"
  alternative 9 "$build/tarnvel" --version
  row command-line-1px "$size" "$pixel_ms" "tarnvel-version" "$alt_ms" "$pixel_peak" "$alt_peak" "+60"
  DISPLAY="$display" alternative 9 scrot -a 0,0,1,1 -o "$work/scrot-pixel.png"
  row command-line-1px "$size" "$pixel_ms" "scrot-1px" "$alt_ms" "$pixel_peak" "$alt_peak"
}
