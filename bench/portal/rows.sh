# Sourced by bench/run: the whole-screen grab through the desktop portal on a
# Wayland desktop (a headless sway session of its own at 1024x768, whatever
# the size being measured), beside grim in the same session. Measured once.
portal_measured=false
portal_rows() {
  $portal_measured && return 0
  portal_measured=true
  [ -x "$build/bench/portal/portal_grab_bench" ] || return 0
  local measured portal_ms portal_peak grim_ms grim_peak
  if ! measured="$(bash "$TARNVEL_ROOT/bench/portal/measure.sh" "$build" 2>>"$log")"; then
    problems+=("portal-whole-screen: bench/portal/measure.sh failed ($(tail -n 1 "$log"))")
    return 0
  fi
  read -r portal_ms portal_peak grim_ms grim_peak <<<"$measured"
  row portal-whole-screen 1024x768 "$portal_ms" "grim-png" "$grim_ms" "$portal_peak" "$grim_peak" "<=2"
}
