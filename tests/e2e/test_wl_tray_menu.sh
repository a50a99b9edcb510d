#!/usr/bin/env bash
# The icon's menu as a tray host reads it over D-Bus: the recording items first, as
# everywhere; on GNOME, whose host opens the menu on a single click, "열기" first,
# and choosing it opens the panel.
source "$(dirname "$0")/wayland_lib.sh"

wl_start
folder=$E2E_TMP/shots
mkdir -p "$folder"
e2e_set_folder "$folder"
wl_start_bar
wl_app_start
e2e_wait 20 wl_tray_menu || e2e_fail "no menu on the tray icon"
wl_tray_menu >"$E2E_ARTIFACTS/menu-sway.txt"
[ "$(head -1 "$E2E_ARTIFACTS/menu-sway.txt" | cut -d' ' -f2-)" = "화면 기록" ] ||
  e2e_fail "the menu does not start with the recording items: $(tr '\n' '|' <"$E2E_ARTIFACTS/menu-sway.txt")"
kill "$APP_PID"
wait "$APP_PID" 2>/dev/null || true

XDG_CURRENT_DESKTOP=GNOME wl_app_start
menu_opens_first() { [ "$(wl_tray_menu | head -1 | cut -d' ' -f2-)" = "열기" ]; }
e2e_wait 20 menu_opens_first || e2e_fail "on GNOME the menu does not start with 열기: $(wl_tray_menu | tr '\n' '|')"
wl_tray_menu >"$E2E_ARTIFACTS/menu-gnome.txt"
grep -cE '^[0-9]+ 열기$' "$E2E_ARTIFACTS/menu-gnome.txt" | grep -qx 1 || e2e_fail "열기 is in the menu more than once"
wl_tray_menu_click "$(head -1 "$E2E_ARTIFACTS/menu-gnome.txt" | cut -d' ' -f1)"
e2e_wait 10 wl_window_visible zivozorid zivozorid || e2e_fail "열기 did not open the panel"
e2e_log "ok"
