#!/usr/bin/env bash
# The panel, as a user meets it: a click on the tray icon drops it under the icon
# with the folder's thumbnails newest first; the search narrows the grid; the
# recordings tab survives a restart; Escape hides it; a new file raises the dot.
source "$(dirname "$0")/lib.sh"

e2e_start_x
folder=$E2E_TMP/shots
mkdir -p "$folder"
# Oldest first, so that red (the newest) leads the grid.
e2e_movie "$folder/clip.mov" 2 320x240 "#00ff00"
e2e_png "$folder/beta notes.png" "#0000ff"
e2e_png "$folder/Alpha 1.png" "#ff0000"
e2e_set_folder "$folder"
e2e_start_app

# 1. Click the icon: the panel appears under it.
e2e_open_panel
e2e_log "panel at $px,$py ${pw}x${ph}; icon at $ix,$iy ${iw}x${ih}"
[ "$py" -eq $((iy + ih + 6)) ] || e2e_fail "the panel's top is not 6 below the icon ($py)"
[ $((px + pw)) -le $((1280 - 8)) ] || e2e_fail "the panel is not kept 8 inside the screen"
# The grid: the newest (red) cell comes first, then blue; the movie is on the other tab.
# The cells of the first row, inset so that a neighbour never reaches into the box:
# three columns 10 apart inside 12 of padding.
cw=$(((pw - 2 * 12 - 2 * 10) / 3))
cell1x=$((px + 12 + 16)) cell2x=$((px + 12 + cw + 10 + 16)) cellw=$((cw - 32)) celly=$((py + 120))
e2e_wait 10 e2e_color_is "$cell1x" "$celly" "$cellw" 80 "#ff0000" ">" 0.5 || e2e_fail "the first cell is not the newest (red)"
e2e_wait 10 e2e_color_is "$cell2x" "$celly" "$cellw" 80 "#0000ff" ">" 0.5 || e2e_fail "the second cell is not blue"
e2e_color_is "$gx" "$gy" "$gw" "$gh" "#00ff00" "<" 0.001 || e2e_fail "the movie shows in the screenshots tab"
e2e_shot panel >/dev/null

# 2. Search: the grid narrows to the match, case-insensitively, by name only.
xdotool type --delay 20 "alpha"
e2e_wait 10 e2e_color_is "$gx" "$gy" "$gw" "$gh" "#0000ff" "<" 0.001 || e2e_fail "search did not narrow"
e2e_color_is "$gx" "$gy" "$gw" "$gh" "#ff0000" ">" 0.02 || e2e_fail "search lost the match"
e2e_shot search >/dev/null
xdotool type --delay 20 "zzz"
e2e_wait 10 e2e_color_is "$gx" "$gy" "$gw" "$gh" "#ff0000" "<" 0.001 || e2e_fail "a search matching nothing still shows cells"
# In place of the grid, the line saying that nothing was found.
empty_text() {
  awk -v d="$(e2e_dark_fraction $((px + pw / 4)) $((py + ph / 2 - 20)) $((pw / 2)) 120 80%)" 'BEGIN { exit !(d > 0.005) }'
}
e2e_wait 5 empty_text || e2e_fail "no empty-state text"
e2e_shot search-nothing >/dev/null
xdotool key ctrl+a BackSpace

# 3. The recordings tab, kept across a restart.
# The tab control's second segment, "화면 기록".
e2e_click $((px + pw * 3 / 4 - 10)) $((py + 79))
e2e_wait 10 e2e_color_is "$gx" "$gy" "$gw" "$gh" "#00ff00" ">" 0.02 || e2e_fail "no movie in the recordings tab"
e2e_color_is "$gx" "$gy" "$gw" "$gh" "#ff0000" "<" 0.001 || e2e_fail "screenshots show in the recordings tab"
e2e_shot recordings >/dev/null
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true
e2e_start_app
e2e_open_panel
e2e_wait 10 e2e_color_is "$gx" "$gy" "$gw" "$gh" "#00ff00" ">" 0.02 || e2e_fail "the recordings tab was not kept"

# 4. Escape hides the panel; a click on the icon shows it again.
xdotool key Escape
e2e_wait 5 e2e_panel_hidden || e2e_fail "Escape did not hide the panel"
e2e_click $((ix + iw / 2)) $((iy + ih / 2))
e2e_wait 5 e2e_panel_geometry || e2e_fail "the icon did not show the panel again"
xdotool key Escape
e2e_wait 5 e2e_panel_hidden || e2e_fail "Escape did not hide the panel"

# 5. A new file while hidden: the dot grows in the ring; opening the panel takes it away.
empty=$(e2e_dark_fraction "$ix" "$iy" "$iw" "$ih")
e2e_png "$folder/gamma.png" "#ffff00"
dot_grown() { awk -v a="$(e2e_dark_fraction "$ix" "$iy" "$iw" "$ih")" -v b="$empty" 'BEGIN { exit !(a > b + 0.05) }'; }
e2e_wait 10 dot_grown || e2e_fail "the dot did not grow"
e2e_shot dot >/dev/null
e2e_click $((ix + iw / 2)) $((iy + ih / 2))
e2e_wait 5 e2e_panel_geometry || e2e_fail "the panel did not open"
dot_gone() { awk -v a="$(e2e_dark_fraction "$ix" "$iy" "$iw" "$ih")" -v b="$empty" 'BEGIN { exit !(a < b + 0.01) }'; }
e2e_wait 5 dot_gone || e2e_fail "the dot did not go"
e2e_app_running || e2e_fail "the program exited"
e2e_log "ok"
