#!/usr/bin/env bash
# Every way the panel hides, then a click on the tray icon soon after (0.1 s) or
# later (1.5 s): the click shows the panel again. Only a press outside the panel
# holds back a click on the icon in the 0.4 s after it hid the panel. (`xdotool
# key --window` leaves Escape down in the server, repeating: the panel must not
# take the repeats for new presses.)
source "$(dirname "$0")/lib.sh"

e2e_start_x
folder=$E2E_TMP/shots
mkdir -p "$folder"
e2e_png "$folder/one.png" "#ff0000"
e2e_set_folder "$folder"
# Each show and hide, and why, in the log shown on failure.
export QT_LOGGING_RULES="zivozorid.panel.debug=true"
e2e_start_app

now() { date +%s.%N; }
# Sleeps until SECONDS after the time START.
sleep_until() { sleep "$(awk -v s="$1" -v d="$2" -v n="$(now)" 'BEGIN { r = s + d - n; print (r > 0 ? r : 0) }')"; }

# The first click after launch may fall before the panel is built: click until it shows.
e2e_open_panel 20
cx=$((ix + iw / 2)) cy=$((iy + ih / 2))

# click_after SECONDS WHAT COMMAND...: COMMAND hides the shown panel; the icon is
# clicked SECONDS after COMMAND began, and must show the panel again.
click_after() {
  local delay=$1 what=$2 start; shift 2
  e2e_wait 5 e2e_panel_geometry || e2e_fail "the panel is not shown before: $what"
  start=$(now)
  "$@"
  e2e_wait 5 e2e_panel_hidden || e2e_fail "$what did not hide the panel"
  sleep_until "$start" "$delay"
  e2e_click "$cx" "$cy"
  e2e_wait 5 e2e_panel_geometry || e2e_fail "a click on the icon $delay s after $what did not show the panel"
  e2e_log "$what, click after $delay s: shown"
}

escape_key() { xdotool key Escape; }
escape_to_window() { xdotool key --window "$(e2e_panel_window)" Escape; }
toggle_command() { "$ZZ_BINARY" --toggle; }
hot_key() { xdotool key alt+super+s; }
press_outside() { e2e_click 100 600; }
icon_click() { e2e_click "$cx" "$cy"; }
# The status menu's "설정…", below the two recording items and "열기".
settings_item() {
  local windows; windows=$(our_windows)
  e2e_move "$cx" "$cy" && xdotool click 3
  e2e_wait 10 more_windows_than "$windows" || e2e_fail "no status menu"
  xdotool key Down Down Down Down Return
}
our_windows() { xdotool search --onlyvisible --class zivozorid | wc -l; }
more_windows_than() { [ "$(our_windows)" -gt "$1" ]; }

for delay in 0.1 1.5; do
  click_after "$delay" "Escape" escape_key
  click_after "$delay" "Escape sent to the panel's window" escape_to_window
  # The panel hid on the press, so xdotool sent the release as a plain event,
  # which leaves the key down in the server: take it up for the steps after.
  xdotool keyup Escape
  click_after "$delay" "--toggle" toggle_command
  click_after "$delay" "the hot key" hot_key
  click_after "$delay" "the status menu's settings item" settings_item
done
# A press outside, and the icon's own click, hold back a click that soon.
click_after 1.5 "a press outside" press_outside
click_after 1.5 "a click on the icon" icon_click
# A held Escape hides once: its repeats leave alone the panel the icon shows again.
click_after 1.5 "Escape held down" xdotool keydown Escape
if e2e_wait 1 e2e_panel_hidden; then e2e_fail "the repeats of a held Escape hid the panel again"; fi
xdotool keyup Escape
e2e_shot after >/dev/null
e2e_app_running || e2e_fail "the program exited"
e2e_log "ok"
