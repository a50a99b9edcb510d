#!/usr/bin/env bash
# In a sway session a picture copied from the focused panel reaches other Wayland
# programs: the clipboard offers the image, the file's URI and the GNOME form, and
# the image read back is the picture.
source "$(dirname "$0")/wayland_lib.sh"

wl_start
folder=$E2E_TMP/shots
mkdir -p "$folder"
e2e_png "$folder/빨강 one.png" "#ff0000" 320x200
e2e_set_folder "$folder"
wl_start_bar
wl_app_start
e2e_wait 20 wl_tray_item_registered || e2e_fail "no tray icon registered"
timeout 10 "$ZZ_BINARY" --toggle || e2e_fail "--toggle did not exit cleanly"
e2e_wait 10 wl_window_visible zivozorid zivozorid || e2e_fail "--toggle did not show the panel"
e2e_wait 5 wl_focused_is zivozorid || e2e_fail "the panel is not focused"
read -r px py pw ph < <(wl_window_rect zivozorid zivozorid)

# The centre "X Y" of the red cell, found on the screen.
red_cell() {
  local file=$E2E_TMP/cells.png box
  grim -s 1 -g "$px,$py ${pw}x$ph" "$file" || return 1
  box=$(convert "$file" -alpha off -fuzz 12% -fill black +opaque "#ff0000" -fill white -opaque "#ff0000" \
    -format '%@' info:) || return 1
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  [ "${BASH_REMATCH[1]}" -gt 20 ] || return 1
  echo $((px + BASH_REMATCH[3] + BASH_REMATCH[1] / 2)) $((py + BASH_REMATCH[4] + BASH_REMATCH[2] / 2))
}
e2e_wait 15 red_cell || e2e_fail "no red cell in the panel"
read -r cx cy < <(red_cell)
wl_click "$cx" "$cy"
wl_key ctrl+c
has_image() { wl_clipboard_types | grep -qx image/png; }
e2e_wait 10 has_image || e2e_fail "no image on the clipboard: $(wl_clipboard_types | tr '\n' ' ')"
wl_clipboard_types >"$E2E_ARTIFACTS/types.txt"
for type in text/uri-list x-special/gnome-copied-files text/plain; do
  grep -qx "$type" "$E2E_ARTIFACTS/types.txt" || e2e_fail "no $type on the clipboard: $(tr '\n' ' ' <"$E2E_ARTIFACTS/types.txt")"
done
uri=file://$(jq -rn --arg p "$folder/빨강 one.png" '$p | @uri' | sed 's/%2F/\//g')
[ "$(wl_paste text/uri-list | tr -d '\r')" = "$uri" ] || e2e_fail "the URI list is not the file's: $(wl_paste text/uri-list)"
wl_paste image/png >"$E2E_ARTIFACTS/pasted.png"
[ "$(identify -format '%w %h' "$E2E_ARTIFACTS/pasted.png")" = "320 200" ] || e2e_fail "the pasted image is not the picture's size"
[ "$(convert "$E2E_ARTIFACTS/pasted.png" -format '%[fx:round(255*mean.r)] %[fx:round(255*mean.g)] %[fx:round(255*mean.b)]' info:)" = "255 0 0" ] ||
  e2e_fail "the pasted image is not the red picture"
e2e_log "ok"
