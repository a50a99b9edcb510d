#!/usr/bin/env bash
# Taking files out of the panel: drags into another program, a double click
# into the default application, copying from the context menu, and the trash
# with its undo.
source "$(dirname "$0")/lib.sh"
: "${ZZ_DROP_TARGET:?ZZ_DROP_TARGET must name the drop-target helper}"

e2e_start_x
folder=$E2E_TMP/shots
mkdir -p "$folder"
# Made oldest first, so the grid shows red, blue, yellow, magenta.
e2e_png "$folder/magenta.png" "#ff00ff"
e2e_png "$folder/yellow 100%.png" "#ffff00"
e2e_png "$folder/blue #2.png" "#0000ff"
e2e_png "$folder/빨강 one.png" "#ff0000"
uri() { python3 -c 'import sys, urllib.parse; print("file://" + urllib.parse.quote(sys.argv[1]))' "$1"; }
e2e_set_folder "$folder"

# A stand-in default application for PNG files that notes what it was given.
opened=$E2E_TMP/opened
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
cat >"$E2E_TMP/standin" <<SH
#!/bin/sh
printf '%s\n' "\$@" >>"$opened"
SH
chmod +x "$E2E_TMP/standin"
cat >"$XDG_DATA_HOME/applications/zz-standin.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Stand-in
Exec=$E2E_TMP/standin %f
MimeType=image/png;
DESKTOP
printf '[Default Applications]\nimage/png=zz-standin.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"

dropped=$E2E_TMP/dropped
"$ZZ_DROP_TARGET" "$dropped" 20 480 360 280 >"$E2E_ARTIFACTS/target.log" 2>&1 &
E2E_PIDS+=($!)
e2e_wait 15 xdotool search --onlyvisible --name '^zz-drop-target$' || e2e_fail "no drop target"

e2e_start_app
e2e_open_panel

# The centre "X Y" of the cell painted in COLOR, found on the screen.
cell() {
  local file=$E2E_TMP/cells.png box
  import -display "$DISPLAY" -window root -crop "${pw}x${ph}+${px}+${py}" +repage "$file" 2>/dev/null
  box=$(convert "$file" -alpha off -fuzz 12% -fill black +opaque "$1" -fill white -opaque "$1" \
    -format '%@' info:) || return 1
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  [ "${BASH_REMATCH[1]}" -gt 20 ] || return 1
  echo $((px + BASH_REMATCH[3] + BASH_REMATCH[1] / 2)) $((py + BASH_REMATCH[4] + BASH_REMATCH[2] / 2))
}
shown() { cell "$1" >/dev/null; }
for c in "#ff0000" "#0000ff" "#ffff00" "#ff00ff"; do
  e2e_wait 15 shown "$c" || e2e_fail "no cell of $c"
done
read -r rx ry < <(cell "#ff0000")
read -r bx by < <(cell "#0000ff")
read -r yx yy < <(cell "#ffff00")
read -r mx my < <(cell "#ff00ff")

# drag X Y: press there, move 10 points, then onto the drop target, and drop. The
# button is let go only once the target has answered the drag: on a busy machine
# the program may start its drag after the pointer got there, and a release before
# the target's answer drops nothing.
drag() {
  rm -f "$dropped" "$dropped.over"
  xdotool mousemove --sync "$1" "$2" mousedown 1
  xdotool mousemove --sync $(($1 + 10)) "$2"
  local i
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --sync $(($1 + 10 - ($1 - 200) * i / 8)) $(($2 + (600 - $2) * i / 8))
  done
  e2e_wait 20 over_target || { xdotool mouseup 1; return 1; }
  xdotool mouseup 1
  e2e_wait 10 test -s "$dropped"
}
# A point's move at a time, so that a drag begun late hears where the pointer is.
jiggle=0
over_target() {
  jiggle=$((1 - jiggle))
  xdotool mousemove $((200 + jiggle)) 601
  test -e "$dropped.over"
}

# menu_at X Y: right-clicks there and waits for the context menu's window.
windows() { xdotool search --onlyvisible --class zivozorid 2>/dev/null | wc -l; }
menu_at() {
  local before; before=$(windows)
  xdotool mousemove --sync "$1" "$2" click 3
  more_windows() { [ "$(windows)" -gt "$before" ]; }
  e2e_wait 10 more_windows || e2e_fail "no context menu"
}

# 1. One file, copied.
drag "$rx" "$ry" || e2e_fail "nothing was dropped"
printf 'copy\n%s\r\n' "$(uri "$folder/빨강 one.png")" | cmp -s - "$dropped" ||
  { cat -A "$dropped"; e2e_fail "the drop did not carry the red file as a copy"; }
e2e_panel_geometry >/dev/null || e2e_fail "the panel hid during the drag"

# 2. Three files chosen with Ctrl-click, one of them dragged: all three, in display order.
e2e_click "$rx" "$ry"
xdotool mousemove --sync "$yx" "$yy" keydown ctrl click 1 keyup ctrl
xdotool mousemove --sync "$mx" "$my" keydown ctrl click 1 keyup ctrl
drag "$yx" "$yy" || e2e_fail "nothing was dropped from the selection"
printf 'copy\n%s\r\n%s\r\n%s\r\n' "$(uri "$folder/빨강 one.png")" "$(uri "$folder/yellow 100%.png")" \
  "$(uri "$folder/magenta.png")" | cmp -s - "$dropped" ||
  { cat -A "$dropped"; e2e_fail "the drop did not carry the three files in display order"; }
e2e_shot selection >/dev/null

# 3. A double click opens the file with the default application.
xdotool mousemove --sync "$bx" "$by" click --repeat 2 --delay 80 1
e2e_wait 15 grep -qx "$folder/blue #2.png" "$opened" || e2e_fail "the default application was not started with the file"

# 4. "이미지 복사" on one picture: the clipboard offers the picture and the file.
e2e_click "$rx" "$ry"
menu_at "$rx" "$ry"
xdotool key Down Down Down Return
targets() { xclip -selection clipboard -t TARGETS -o 2>/dev/null; }
has_image() { targets | grep -q '^image/' && targets | grep -qx 'text/uri-list'; }
e2e_wait 10 has_image || { targets; e2e_fail "the clipboard offers no image and uri list"; }

# 5. "휴지통으로 이동 (3장)" on three files, then Ctrl+Z.
e2e_click "$rx" "$ry"
xdotool mousemove --sync "$yx" "$yy" keydown shift click 1 keyup shift
menu_at "$bx" "$by"
xdotool key Down Down Down Down Return
trash=$XDG_DATA_HOME/Trash
in_trash() { [ "$(ls "$trash/files" | wc -l)" -eq 3 ] && [ "$(ls "$trash/info"/*.trashinfo | wc -l)" -eq 3 ]; }
e2e_wait 10 in_trash || e2e_fail "the three files are not in the trash with their .trashinfo"
[ ! -e "$folder/빨강 one.png" ] && [ ! -e "$folder/blue #2.png" ] && [ ! -e "$folder/yellow 100%.png" ] ||
  e2e_fail "trashed files are still in the folder"
gone() { ! shown "#ff0000" && ! shown "#0000ff" && ! shown "#ffff00"; }
e2e_wait 10 gone || e2e_fail "the grid still shows trashed files"
shown "#ff00ff" || e2e_fail "the untouched file went from the grid"
xdotool key ctrl+z
back() { shown "#ff0000" && shown "#0000ff" && shown "#ffff00"; }
e2e_wait 10 back || e2e_fail "Ctrl+Z did not bring the files back"
[ -e "$folder/빨강 one.png" ] && [ -e "$folder/blue #2.png" ] && [ -e "$folder/yellow 100%.png" ] ||
  e2e_fail "the files are not back in the folder"
e2e_log "ok"
