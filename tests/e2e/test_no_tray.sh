#!/usr/bin/env bash
# A desktop without a tray: the first launch shows the panel instead of nothing,
# and a second launch still hands over to the running program.
E2E_NO_TRAY=1
source "$(dirname "$0")/lib.sh"

e2e_start_x
folder=$E2E_TMP/shots
mkdir -p "$folder"
e2e_png "$folder/one.png" "#ff0000"
e2e_set_folder "$folder"
e2e_start_app
e2e_wait 15 e2e_panel_geometry || e2e_fail "no panel on a desktop without a tray"
read -r px py pw ph < <(e2e_panel_geometry)
e2e_log "panel at $px,$py ${pw}x${ph}"
e2e_wait 10 e2e_color_is "$px" "$py" "$pw" "$ph" "#ff0000" ">" 0.01 || e2e_fail "no thumbnail in the panel"
e2e_shot no-tray >/dev/null

xdotool key Escape
e2e_wait 5 e2e_panel_hidden || e2e_fail "Escape did not hide the panel"
timeout 10 "$ZZ_BINARY" || e2e_fail "second launch did not exit cleanly"
e2e_wait 10 e2e_panel_geometry || e2e_fail "second launch did not show the panel"
e2e_app_running || e2e_fail "the program exited"
e2e_log "ok"
