#!/usr/bin/env bash
# The settings window: "로그인 시 실행" adds and removes the autostart entry, and a
# folder picked in the chooser is the one the panel shows.
source "$(dirname "$0")/lib.sh"

e2e_start_x
folder=$E2E_TMP/shots other="$E2E_TMP/other shots"  # xdotool types no Hangul
mkdir -p "$folder" "$other"
e2e_png "$folder/old.png" "#ff0000"
e2e_png "$other/new.png" "#0000ff"
e2e_set_folder "$folder"
e2e_start_app --settings
settings_window() { xdotool search --onlyvisible --name '^KWB Derivi 설정$' | head -1; }
e2e_wait 15 settings_window || e2e_fail "--settings did not open the settings window"
e2e_wait 15 e2e_tray_icon_geometry || e2e_fail "no tray icon"
entry=$XDG_CONFIG_HOME/autostart/zivozorid.desktop

# 1. Login start: the focus chain is 바꾸기…, 하위 폴더 포함, the key, 로그인 시 실행.
xdotool key Tab Tab Tab space
e2e_wait 10 test -f "$entry" || e2e_fail "no autostart entry"
grep -qx "Exec=$ZZ_BINARY" "$entry" || e2e_fail "the entry does not start this program: $(cat "$entry")"
xdotool key space
e2e_wait 10 test ! -e "$entry" || e2e_fail "the autostart entry stayed"

# 2. The folder: 바꾸기… opens the chooser; the new folder's path is typed and taken.
xdotool key shift+Tab shift+Tab shift+Tab space
chooser() { xdotool search --onlyvisible --name '^스크린샷 폴더$' | grep -q .; }
e2e_wait 10 chooser || e2e_fail "no folder chooser"
e2e_shot chooser >/dev/null
xdotool type --delay 20 "$other"
xdotool key Return
e2e_wait 10 grep -q "other shots" "$XDG_CONFIG_HOME/zivozorid/defaults.json" || e2e_fail "the chosen folder was not stored"

# 3. The panel shows the new folder's file (blue), not the old one's (red).
e2e_open_panel
e2e_wait 10 e2e_color_is "$gx" "$gy" "$gw" "$gh" "#0000ff" ">" 0.02 || e2e_fail "the new folder's file is not shown"
e2e_color_is "$gx" "$gy" "$gw" "$gh" "#ff0000" "<" 0.001 || e2e_fail "the old folder's file is still shown"
e2e_shot panel-new-folder >/dev/null
e2e_log "passed"
