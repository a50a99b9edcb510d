#!/usr/bin/env bash
# The panel from anywhere: `zivozorid --toggle` from a shell, the global hot key
# (also with NumLock on), and a new hot key captured in the settings window, which
# takes over from the old one.
source "$(dirname "$0")/lib.sh"

e2e_start_x
folder=$E2E_TMP/shots
mkdir -p "$folder"
e2e_png "$folder/a.png" "#ff0000"
e2e_set_folder "$folder"
e2e_start_app
e2e_wait 15 e2e_tray_icon_geometry || e2e_fail "no tray icon"
settings_file=$XDG_CONFIG_HOME/zivozorid/defaults.json

panel_is() { if [ "$1" = shown ]; then ! e2e_panel_hidden; else e2e_panel_hidden; fi; }
# toggle_until shown|hidden COMMAND...: runs COMMAND until the panel is so; a key
# pressed before the program grabbed it does nothing, so one may need repeating.
toggle_until() {
  local want=$1 deadline=$((SECONDS + 30)); shift
  while [ $SECONDS -lt $deadline ]; do
    "$@" >/dev/null 2>&1
    e2e_wait 3 panel_is "$want" && return 0
  done
  return 1
}

# 1. From a shell: the running program opens the panel, then closes it.
toggle_until shown "$ZZ_BINARY" --toggle || e2e_fail "--toggle did not open the panel"
toggle_until hidden "$ZZ_BINARY" --toggle || e2e_fail "--toggle did not close the panel"
e2e_app_running || e2e_fail "the program exited"

# 2. The default hot key, Alt+Super+S, with NumLock off and on.
toggle_until shown xdotool key alt+super+s || e2e_fail "the hot key did not open the panel"
e2e_shot hot-key-panel >/dev/null
toggle_until hidden xdotool key alt+super+s || e2e_fail "the hot key did not close the panel"
xdotool key Num_Lock
toggle_until shown xdotool key alt+super+s || e2e_fail "with NumLock on, the hot key did not open the panel"
toggle_until hidden xdotool key alt+super+s || e2e_fail "with NumLock on, the hot key did not close the panel"
xdotool key Num_Lock

# 3. Settings from the status menu (the two recording items, "열기", then "설정…").
read -r ix iy iw ih < <(e2e_tray_icon_geometry)
e2e_move $((ix + iw / 2)) $((iy + ih / 2)) && xdotool click 3
settings_window() { xdotool search --onlyvisible --name '^KWB Derivi 설정$' | head -1; }
menu_open() { xdotool search --onlyvisible --class zivozorid | grep -q .; }
e2e_wait 10 menu_open || e2e_fail "no status menu"
xdotool key Down Down Down Down Return
e2e_wait 10 settings_window || e2e_fail "no settings window from the status menu"
e2e_shot settings >/dev/null
# The hot-key button is third in the focus chain: 바꾸기…, 하위 폴더 포함, the key.
xdotool key Tab Tab space
xdotool key ctrl+shift+F5
e2e_wait 10 grep -q '"hotKey": "ctrl+shift+f5"' "$settings_file" || e2e_fail "the new hot key was not stored"
e2e_shot settings-captured >/dev/null

# The new key toggles the panel; the old one is given back.
toggle_until shown xdotool key ctrl+shift+F5 || e2e_fail "the new hot key did not open the panel"
toggle_until hidden xdotool key ctrl+shift+F5 || e2e_fail "the new hot key did not close the panel"
xdotool key alt+super+s
# Nothing is to happen here, so there is no event to wait for: watch for a while.
for _ in $(seq 15); do
  panel_is hidden || e2e_fail "the old hot key still opens the panel"
  sleep 0.1
done
e2e_app_running || e2e_fail "the program exited"
e2e_log "passed"
