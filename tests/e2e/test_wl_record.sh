#!/usr/bin/env bash
# Recording in a sway session, through the real portal frontend and PipeWire: the
# tray menu's "화면 기록" and "영역 골라 기록" make H.264 movies in .mov that show the
# screen (a grey window on a blue desktop), finished before they appear under
# their names; the area picker covers every output, the second at scale 2, and
# Escape on it records nothing and shows nothing. Only the consent dialog is
# stood in (tests/helpers/screencast_backend.py, which serves the output as grim
# reads it).
source "$(dirname "$0")/wayland_lib.sh"

wl_start
second=$(wl_add_output 1600x1200 2)
desktop="#2060c0"
swaymsg output "$WL_OUTPUT" bg "$desktop" solid_color >/dev/null
folder=$E2E_TMP/shots
mkdir -p "$folder"
e2e_set_folder "$folder"

# The portal: the real frontend, told of our backend only.
mkdir -p "$E2E_TMP/portals"
printf '[portal]\nDBusName=org.freedesktop.impl.portal.desktop.zztest\nInterfaces=org.freedesktop.impl.portal.ScreenCast;\nUseIn=sway\n' \
  >"$E2E_TMP/portals/zztest.portal"
echo grant >"$E2E_TMP/screencast-mode"
libexec() { if [ -x "/usr/libexec/$1" ]; then echo "/usr/libexec/$1"; else command -v "$1"; fi; }
/usr/libexec/xdg-permission-store >"$E2E_ARTIFACTS/permission-store.log" 2>&1 &
E2E_PIDS+=($!)
e2e_wait 10 wl_bus_has org.freedesktop.impl.portal.PermissionStore || e2e_fail "no permission store"
read -r _ _ ow oh < <(swaymsg -t get_outputs -r | jq -r --arg o "$WL_OUTPUT" '.[] | select(.name == $o) | "\(.rect.x) \(.rect.y) \(.rect.width) \(.rect.height)"')
SOURCE=grim SOURCE_OUTPUT=$WL_OUTPUT SOURCE_WIDTH=$ow SOURCE_HEIGHT=$oh SCREENCAST_MODE=$E2E_TMP/screencast-mode \
  /usr/bin/python3 "${ZZ_SOURCE_DIR:?}/tests/helpers/screencast_backend.py" \
  org.freedesktop.impl.portal.desktop.zztest "$E2E_ARTIFACTS/backend-requests.log" \
  >"$E2E_ARTIFACTS/backend.log" 2>&1 &
E2E_PIDS+=($!)
e2e_wait 10 wl_bus_has org.freedesktop.impl.portal.desktop.zztest || e2e_fail "the stand-in backend did not start"
XDG_DESKTOP_PORTAL_DIR=$E2E_TMP/portals "$(libexec xdg-desktop-portal)" >"$E2E_ARTIFACTS/portal.log" 2>&1 &
E2E_PIDS+=($!)
e2e_wait 10 wl_bus_has org.freedesktop.portal.Desktop || e2e_fail "the portal did not start"

# A grey window of another program, floated at a known place on the blue desktop.
QT_QPA_PLATFORM=wayland "${ZZ_DROP_TARGET:?}" "$E2E_TMP/dropped" 0 0 300 200 \
  >"$E2E_ARTIFACTS/target.log" 2>&1 &
E2E_PIDS+=($!)
e2e_wait 15 wl_window_visible zz_drop_target || e2e_fail "the grey window did not show"
swaymsg '[app_id="zz_drop_target"] floating enable, border none, resize set 300 200, move absolute position 200 200' >/dev/null
# Its top-left corner at 200,228 (under the bar), at least 300x200: it may grow.
grey_placed() { read -r x y w h < <(wl_window_rect zz_drop_target) && [ "$x $y" = "200 200" ] && [ "$w" -ge 300 ] && [ "$h" -ge 200 ]; }
e2e_wait 10 grey_placed || e2e_fail "the grey window is at $(wl_window_rect zz_drop_target)"

wl_start_bar
wl_app_start
e2e_wait 20 wl_tray_menu || e2e_fail "no menu on the tray icon"

# The host asks for the menu afresh before it shows it, as swaybar does.
menu_choose() {
  local service path menu id
  read -r service path < <(wl_tray_item) || return 1
  menu=$(dbus-send --session --print-reply --dest="$service" "$path" org.freedesktop.DBus.Properties.Get \
    string:org.kde.StatusNotifierItem string:Menu | sed -n 's/.*object path "\(.*\)"/\1/p')
  dbus-send --session --print-reply --dest="$service" "$menu" com.canonical.dbusmenu.AboutToShow int32:0 >/dev/null
  id=$(wl_tray_menu | awk -v l="$1" '{ id = $1; $1 = ""; if (substr($0, 2) == l) print id }' | head -1)
  [ -n "$id" ] || return 1
  wl_tray_menu_click "$id"
}
movies() { find "$folder" -maxdepth 1 -name '화면 기록 *.mov' | sort; }
movie_count_is() { [ "$(movies | wc -l)" -eq "$1" ]; }
hidden_movie() { find "$folder" -maxdepth 1 -name '.화면 기록 *.mov' | grep -q .; }
recording_tool() { pgrep -P "$APP_PID" -x gst-launch-1.0; }
no_recording_tool() { ! recording_tool; }
seconds_since() { awk -v s="$1" -v n="$(date +%s.%N)" -v d="$2" 'BEGIN { exit !(n - s >= d) }'; }
size_of() { ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x "$1"; }
# A frame 1.5 s in, as a PNG.
frame_of() { ffmpeg -nostdin -v error -ss 1.5 -i "$1" -frames:v 1 -y "$2"; }
# frame_fraction PNG X Y W H COLOR: the fraction of the rectangle near COLOR.
frame_fraction() {
  convert "$1" -crop "${4}x$5+$2+$3" +repage -alpha off -fuzz 12% -transparent "$6" -alpha extract -negate \
    -format '%[fx:mean]' info:
}
frame_shows() {
  local f; f=$(frame_fraction "$@")
  awk -v f="$f" 'BEGIN { exit !(f > 0.9) }' || e2e_fail "$(basename "$1"): only $f of ${4}x$5+$2+$3 is $6"
}
# record LABEL: chooses LABEL, lets it record about 3 s and stops it from the menu;
# sets movie to the new file.
record_stop() {
  local before=$1
  e2e_wait 10 recording_tool || e2e_fail "gst-launch-1.0 did not start (see app.log)"
  local started; started=$(date +%s.%N)
  ps -o args= -p "$(recording_tool)" >"$E2E_ARTIFACTS/recording-$before.txt" || true
  e2e_wait 15 hidden_movie || e2e_fail "no movie being written under a hidden name"
  movie_count_is "$before" || e2e_fail "a movie is listed while it is being written"
  e2e_wait 10 seconds_since "$started" 3 || true
  e2e_wait 10 menu_choose "기록 중단" || e2e_fail "no 기록 중단 in the menu while recording"
  e2e_wait 15 no_recording_tool || e2e_fail "gst-launch-1.0 did not finish"
  e2e_wait 10 movie_count_is $((before + 1)) || e2e_fail "no movie under its final name"
  hidden_movie && e2e_fail "the hidden file was left behind"
  movie=$(ls -t "$folder"/화면\ 기록\ *.mov | head -1)
  local format codec length
  format=$(ffprobe -v error -show_entries format=format_name -of csv=p=0 "$movie")
  codec=$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 "$movie")
  length=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$movie")
  e2e_log "$(basename "$movie"): $format, $codec, $length s, $(size_of "$movie")"
  [[ $format == *mov* ]] || e2e_fail "the movie is $format, not .mov"
  [ "$codec" = h264 ] || e2e_fail "the movie is $codec, not H.264"
  awk -v l="$length" 'BEGIN { exit !(l >= 2) }' || e2e_fail "the movie lasts only $length s"
}

# 1. The whole screen: the first output, blue with the grey window at 200,200.
e2e_wait 10 menu_choose "화면 기록" || e2e_fail "no 화면 기록 in the menu"
record_stop 0
[ "$(size_of "$movie")" = "${ow}x$oh" ] || e2e_fail "the whole-screen movie is $(size_of "$movie")"
frame_of "$movie" "$E2E_ARTIFACTS/full-frame.png" || e2e_fail "no frame 1.5 s into the movie"
frame_shows "$E2E_ARTIFACTS/full-frame.png" 210 240 280 180 "#808080"
frame_shows "$E2E_ARTIFACTS/full-frame.png" 0 30 190 760 "$desktop"
grep -q 'persist_mode=2' "$E2E_ARTIFACTS/backend-requests.log" || e2e_fail "the permission was not asked to be kept"

# 2. The picker: one full-screen overlay per output.
area_windows() {
  wl_tree | jq -r '[.. | objects | select(.app_id? == "zivozorid" and .name? == "zivozorid area" and .visible == true)
    | "\(.rect.x) \(.rect.y) \(.rect.width) \(.rect.height)"] | sort | .[]'
}
outputs() { swaymsg -t get_outputs -r | jq -r '[.[] | "\(.rect.x) \(.rect.y) \(.rect.width) \(.rect.height)"] | sort | .[]'; }
overlays_cover_outputs() { [ "$(area_windows)" = "$(outputs)" ]; }
no_overlay() { [ -z "$(area_windows)" ]; }
e2e_wait 10 menu_choose "영역 골라 기록" || e2e_fail "no 영역 골라 기록 in the menu"
e2e_wait 10 overlays_cover_outputs ||
  e2e_fail "the overlays [$(area_windows | tr '\n' '|')] do not cover the outputs [$(outputs | tr '\n' '|')] ($second at scale 2)"
wl_shot picker >/dev/null

# 4. A dragged area around the window's top-left corner: 400x300 of the screen.
# wayvnc's pointer: sway's own does not send the motion of a held button.
pointer() { python3 "$ZZ_SOURCE_DIR/tests/helpers/vnc_pointer.py" "$XDG_RUNTIME_DIR/wayvnc" "$@"; }
# One run: each run starts where the protocol puts it, at 0,0.
pointer move 90 90 move 100 100 down glide 500 400 5 up || e2e_fail "wayvnc's pointer did not drag"
e2e_wait 5 no_overlay || e2e_fail "the overlays stayed after the drag"
record_stop 1
[ "$(size_of "$movie")" = "400x300" ] || e2e_fail "the area movie is $(size_of "$movie"), not 400x300"
frame_of "$movie" "$E2E_ARTIFACTS/area-frame.png" || e2e_fail "no frame 1.5 s into the area movie"
# The window from 100,128 of the area on; the desktop left of it and above it.
frame_shows "$E2E_ARTIFACTS/area-frame.png" 110 140 290 160 "#808080"
frame_shows "$E2E_ARTIFACTS/area-frame.png" 0 0 90 300 "$desktop"
frame_shows "$E2E_ARTIFACTS/area-frame.png" 0 0 400 120 "$desktop"
# 5. Escape cancels: nothing recorded, nothing shown.
e2e_wait 10 menu_choose "영역 골라 기록" || e2e_fail "no 영역 골라 기록 in the menu"
e2e_wait 10 overlays_cover_outputs || e2e_fail "no overlays for the area"
wl_key Escape
e2e_wait 5 no_overlay || e2e_fail "Escape left the overlays"
recording_tool && e2e_fail "Escape started a recording"
hidden_movie && e2e_fail "Escape started a movie"
wl_window_hidden zivozorid zivozorid || e2e_fail "Escape showed the panel"
movie_count_is 2 || e2e_fail "Escape made a movie"

e2e_log "ok"
