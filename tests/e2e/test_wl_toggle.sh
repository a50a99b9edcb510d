#!/usr/bin/env bash
# In a sway session: --toggle shows and hides the panel (a native Wayland window),
# --settings opens the settings window, and a second launch hands over to the
# running program.
source "$(dirname "$0")/wayland_lib.sh"

wl_start
folder=$E2E_TMP/shots
mkdir -p "$folder"
e2e_png "$folder/one.png" "#ff0000"
e2e_set_folder "$folder"
wl_start_bar
wl_app_start
# Ready once its icon is in the tray: a --toggle before that would start a second program.
e2e_wait 20 wl_tray_item_registered || e2e_fail "no tray icon registered"

toggle() { timeout 10 "$ZZ_BINARY" --toggle || e2e_fail "--toggle did not exit cleanly"; }
toggle
e2e_wait 10 wl_window_visible zivozorid zivozorid || e2e_fail "--toggle did not show the panel"
e2e_wait 5 wl_focused_is zivozorid || e2e_fail "the panel is not focused"
read -r px py pw ph < <(wl_window_rect zivozorid zivozorid)
e2e_wait 10 wl_color_is "$px" "$py" "$pw" "$ph" "#ff0000" ">" 0.01 || e2e_fail "no thumbnail in the panel"
wl_shot toggled >/dev/null
toggle
e2e_wait 10 wl_window_hidden zivozorid zivozorid || e2e_fail "a second --toggle did not hide the panel"
toggle
e2e_wait 10 wl_window_visible zivozorid zivozorid || e2e_fail "a third --toggle did not show the panel"
wl_key Escape
e2e_wait 10 wl_window_hidden zivozorid zivozorid || e2e_fail "Escape did not hide the panel"

timeout 10 "$ZZ_BINARY" --settings || e2e_fail "--settings did not exit cleanly"
e2e_wait 10 wl_window_visible zivozorid "KWB Derivi 설정" || e2e_fail "--settings did not open the settings window"
timeout 10 "$ZZ_BINARY" || e2e_fail "a second launch did not exit cleanly"
e2e_wait 10 wl_window_visible zivozorid zivozorid || e2e_fail "a second launch did not show the panel"
wl_app_running || e2e_fail "the program exited"
e2e_log "ok"
