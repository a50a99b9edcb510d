#!/usr/bin/env bash
# The panel on sway, a native Wayland window: a click on the tray icon shows it under
# the bar at the tray's end, with the pictures and the keyboard; typing searches;
# Escape hides it; the icon shows it and hides it again; a click on another window
# hides it and still reaches that window; a cell dragged out lands in a native window.
# A light bar: the journey is about the panel, whatever colour the icon is drawn in.
WL_BAR_BG=#c0c0c0
source "$(dirname "$0")/wayland_lib.sh"
pointer() { python3 "$ZZ_SOURCE_DIR/tests/helpers/vnc_pointer.py" "$XDG_RUNTIME_DIR/wayvnc" "$@"; }

wl_start
folder=$E2E_TMP/shots
mkdir -p "$folder"
e2e_png "$folder/red.png" "#ff0000"
e2e_png "$folder/green.png" "#00ff00"
e2e_set_folder "$folder"
# Another program's native window, tiled over the whole workspace, under the panel.
QT_QPA_PLATFORM=wayland "${ZZ_DROP_TARGET:?}" "$E2E_TMP/dropped" 0 0 300 200 \
  >"$E2E_ARTIFACTS/target.log" 2>&1 &
E2E_PIDS+=($!)
e2e_wait 15 wl_window_visible zz_drop_target || e2e_fail "the other window did not show"
wl_start_bar
wl_app_start
e2e_wait 20 wl_tray_icon_rect || e2e_fail "no tray icon"
read -r ix iy iw ih < <(wl_tray_icon_rect)
read -r _ _ ow _ < <(wl_bar_rect)

panel_rect() { wl_window_rect zivozorid zivozorid; }
panel_hidden() { wl_window_hidden zivozorid zivozorid; }
# Floated where it was put, not tiled: the panel's own size, its top under the bar.
panel_placed() {
  read -r px py pw ph < <(panel_rect) || return 1
  [ "$pw" -eq 620 ] && [ "$py" -ge $((iy + ih)) ] && [ "$py" -le 40 ]
}
click_icon() { wl_click $((ix + iw / 2)) $((iy + ih / 2)); }
# A click in the 0.4 s after the icon hid the panel is held back: click until it shows.
icon_shows_panel() { click_icon && e2e_wait 2 panel_placed; }

# 1. The icon shows the panel, floated at the tray's end of the bar, with the keyboard.
e2e_wait 15 icon_shows_panel || e2e_fail "the icon did not show the panel in place: $(panel_rect || echo none)"
read -r px py pw ph < <(panel_rect)
e2e_log "icon $ix,$iy ${iw}x$ih; panel $px,$py ${pw}x$ph"
[ $((px + pw)) -le "$ow" ] && [ $((px + pw)) -ge $((ow - 16)) ] ||
  e2e_fail "the panel is not at the tray's end: $px,$py ${pw}x$ph on a $ow wide output"
[ "$px" -le $((ix + iw / 2)) ] || e2e_fail "the panel does not reach under the icon"
e2e_wait 5 wl_focused_is zivozorid || e2e_fail "the panel did not take the keyboard"
e2e_wait 10 wl_color_is "$px" "$py" "$pw" "$ph" "#ff0000" '>' 0.01 ||
  e2e_fail "the panel shows no pictures"
wl_shot panel >/dev/null

# 2. Typing goes to the search field at once.
wl_type gre
e2e_wait 5 wl_color_is "$px" "$py" "$pw" "$ph" "#ff0000" '<' 0.001 ||
  e2e_fail "typing did not search"
wl_color_is "$px" "$py" "$pw" "$ph" "#00ff00" '>' 0.01 || e2e_fail "the match went too"
wl_key ctrl+a BackSpace

# 3. Escape hides it; the icon shows it again at once, in the same place.
wl_key Escape
e2e_wait 5 panel_hidden || e2e_fail "Escape did not hide the panel"
click_icon
e2e_wait 5 panel_placed || e2e_fail "the icon did not show the panel after Escape"

# 4. A second click on the icon hides it.
click_icon
e2e_wait 5 panel_hidden || e2e_fail "a second click on the icon did not hide the panel"

# 5. A click on the other window hides the panel and reaches that window.
e2e_wait 15 icon_shows_panel || e2e_fail "the icon did not show the panel again"
rm -f "$E2E_TMP/dropped.pressed"
wl_click 200 500
e2e_wait 5 panel_hidden || e2e_fail "a click on another window did not hide the panel"
e2e_wait 5 test -e "$E2E_TMP/dropped.pressed" || e2e_fail "the click did not reach the other window"

# 6. A cell dragged out of the panel lands in the native window as its file.
e2e_wait 15 icon_shows_panel || e2e_fail "the icon did not show the panel for the drag"
read -r px py pw ph < <(panel_rect)
rm -f "$E2E_TMP/dropped" "$E2E_TMP/dropped.over"
pointer move $((px + 100)) $((py + 170)) down glide 200 500 12 wait "$E2E_TMP/dropped.over" 10 up ||
  e2e_fail "the drag did not reach the other window"
e2e_wait 10 test -s "$E2E_TMP/dropped" || e2e_fail "nothing was dropped"
grep -qx copy "$E2E_TMP/dropped" || e2e_fail "not a copy: $(head -1 "$E2E_TMP/dropped")"
grep -Eq "^file://$folder/(red|green)\.png" "$E2E_TMP/dropped" ||
  e2e_fail "the drop did not carry our file: $(cat "$E2E_TMP/dropped")"
wl_app_running || e2e_fail "the program exited"
e2e_log "ok"
