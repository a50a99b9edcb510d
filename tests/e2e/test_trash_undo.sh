#!/usr/bin/env bash
# Files trashed from the panel come back: every file of the folder from the
# context menu, then Control+Z although the grid went with them; one file with
# Delete, then the button of the notice at the panel's bottom.
source "$(dirname "$0")/lib.sh"

e2e_start_x
folder=$E2E_TMP/shots
mkdir -p "$folder"
e2e_png "$folder/blue.png" "#0000ff"
e2e_png "$folder/green.png" "#00ff00"
e2e_png "$folder/red.png" "#ff0000"
e2e_set_folder "$folder"
e2e_start_app
e2e_open_panel 20
trash=$XDG_DATA_HOME/Trash/files
in_folder() { find "$folder" -maxdepth 1 -type f | wc -l; }
in_trash() { find "$trash" -maxdepth 1 -type f 2>/dev/null | wc -l; }
counts_are() { [ "$(in_folder)" -eq "$1" ] && [ "$(in_trash)" -eq "$2" ]; }
grid_has() { e2e_color_is "$gx" "$gy" "$gw" "$gh" "$1" ">" 0.01; }
grid_lacks() { e2e_color_is "$gx" "$gy" "$gw" "$gh" "$1" "<" 0.001; }
# The middle of the grid's first cell.
cell_x=$((px + 12 + (pw - 44) / 6)) cell_y=$((py + 150))
e2e_wait 10 grid_has "#ff0000" || e2e_fail "no red cell"

# 1. Every file through the context menu: the grid goes, Control+Z brings all back.
e2e_click "$cell_x" "$cell_y"
xdotool key ctrl+a
xdotool click 3
menu_open() { [ "$(xdotool search --onlyvisible --class zivozorid | wc -l)" -gt 1 ]; }
e2e_wait 10 menu_open || e2e_fail "no context menu"
# 열기 (3장), reveal, 파일 복사 (3장), then past the line 휴지통으로 이동 (3장).
xdotool key Down Down Down Down Return
e2e_wait 10 counts_are 0 3 || e2e_fail "the files did not go to the trash ($(in_folder) left)"
e2e_wait 10 grid_lacks "#ff0000" || e2e_fail "the grid still shows a trashed file"
e2e_shot all-trashed >/dev/null
xdotool key ctrl+z
e2e_wait 10 counts_are 3 0 || e2e_fail "Control+Z did not bring the files back ($(in_folder) in the folder)"
e2e_wait 10 grid_has "#ff0000" || e2e_fail "the files came back but not into the grid"
for c in "#00ff00" "#0000ff"; do grid_has "$c" || e2e_fail "$c is missing after the undo"; done

# 2. One file with Delete; the notice's button puts it back.
e2e_click "$cell_x" "$cell_y"
xdotool key Delete
e2e_wait 10 counts_are 2 1 || e2e_fail "Delete did not trash the file"
e2e_wait 10 grid_lacks "#ff0000" || e2e_fail "the grid still shows the trashed file"
e2e_shot notice >/dev/null
# The button sits at the notice's right end, 17 inside the panel's right edge.
e2e_click $((px + pw - 17 - 25)) $((py + ph - 5 - 22))
e2e_wait 10 counts_are 3 0 || e2e_fail "the notice's button did not bring the file back"
e2e_wait 10 grid_has "#ff0000" || e2e_fail "the file came back but not into the grid"
e2e_app_running || e2e_fail "the program exited"
e2e_log "ok"
