#!/usr/bin/env bash
# A fresh account: the screenshot folder does not exist until the first
# screenshot makes it. Started before that, the program follows the folder when
# it comes, loses it when it is deleted while shown, and finds it again.
source "$(dirname "$0")/lib.sh"

e2e_start_x
folder=$HOME/Pictures/Screenshots
e2e_set_folder "$folder"
e2e_start_app
e2e_open_panel
# The empty-state line in place of the grid.
empty_text() {
  awk -v d="$(e2e_dark_fraction $((px + pw / 4)) $((py + ph / 2 - 20)) $((pw / 2)) 120 80%)" 'BEGIN { exit !(d > 0.005) }'
}
e2e_wait 10 empty_text || e2e_fail "no empty-state text for the missing folder"
e2e_shot missing >/dev/null

# The desktop saves the first screenshot, making the folders on the way.
mkdir -p "$HOME/Pictures"
e2e_png "$E2E_TMP/first.png" "#ff0000"
mkdir "$folder" && mv "$E2E_TMP/first.png" "$folder/Screenshot 1.png"
e2e_wait 10 e2e_color_is "$gx" "$gy" "$gw" "$gh" "#ff0000" ">" 0.02 || e2e_fail "the first screenshot did not show"
e2e_shot appeared >/dev/null

# Deleted while shown: the grid empties; made again: the new file shows.
rm -rf "$folder"
e2e_wait 10 e2e_color_is "$gx" "$gy" "$gw" "$gh" "#ff0000" "<" 0.001 || e2e_fail "the deleted folder's file still shows"
e2e_wait 10 empty_text || e2e_fail "no empty-state text after the folder went"
mkdir -p "$folder"
e2e_png "$folder/Screenshot 2.png" "#0000ff"
e2e_wait 10 e2e_color_is "$gx" "$gy" "$gw" "$gh" "#0000ff" ">" 0.02 || e2e_fail "the folder made again was not followed"
e2e_shot back >/dev/null
e2e_app_running || e2e_fail "the program ended"
e2e_log "ok"
