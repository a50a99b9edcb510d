#!/usr/bin/env bash
# Recording, as a user meets it, with the real ffmpeg: the header's "화면 기록"
# turns the tray icon into the red dot with the time; a click on the icon stops
# it and the movie is listed; a dragged area gives a movie of that size; Escape
# on the overlay records nothing; quitting or dying while recording still leaves
# a finished movie.
source "$(dirname "$0")/lib.sh"

e2e_start_x
folder=$E2E_TMP/shots
mkdir -p "$folder"
e2e_set_folder "$folder"
e2e_start_app
red="#ff3b30"

# The bounding box "W H X Y" of the red pixels in the panel's header.
header_red_box() {
  local file=$E2E_TMP/header.png
  import -display "$DISPLAY" -window root -crop "${pw}x60+${px}+${py}" +repage "$file" 2>/dev/null
  local box
  box=$(convert "$file" -alpha off -fuzz 15% -fill black +opaque "$red" -fill white -opaque "$red" \
    -trim -format '%w %h %X %Y' info: 2>/dev/null | tr -d '+')
  [ "${box%% *}" -gt 4 ] 2>/dev/null && echo "$box"
}
# Waits until the header shows red, then sets rw rh rx ry to its box.
read_red_box() {
  e2e_wait 10 header_red_box || return 1
  read -r rw rh rx ry < <(header_red_box)
}
icon_red() { e2e_color_is "$ix" "$iy" "$iw" "$ih" "$red" ">" "$1"; }
icon_plain() { e2e_color_is "$ix" "$iy" "$iw" "$ih" "$red" "<" 0.01; }
movies() { find "$folder" -maxdepth 1 -name '화면 기록 *.mov' | sort; }
hidden_movie() { find "$folder" -maxdepth 1 -name '.화면 기록 *.mov' | grep -q .; }
recording_tool() { pgrep -P "$APP_PID" -x ffmpeg; }
size_of() { ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x "$1"; }

# 1. "화면 기록" in the header: the panel hides, the icon shows the red dot and the time.
e2e_open_panel
read_red_box || e2e_fail "no red record button in the header"
e2e_log "record button ${rw}x${rh} at +$rx+$ry in the header"
[ "$rw" -lt 30 ] || e2e_fail "the record button is too wide ($rw)"
e2e_click $((px + rx + rw / 2)) $((py + ry + rh / 2))
e2e_wait 5 e2e_panel_hidden || e2e_fail "the panel did not hide when recording started"
e2e_wait 10 recording_tool || e2e_fail "ffmpeg did not start"
started=$(date +%s.%N)
e2e_wait 10 icon_red 0.05 || e2e_fail "the icon did not turn red"
e2e_wait 10 hidden_movie || e2e_fail "no movie being written under a hidden name"
movies | grep -q . && e2e_fail "a movie is listed while it is being written"
e2e_shot recording-icon >/dev/null

# 2. Opened meanwhile (a second launch), the header shows the red stop capsule.
"$ZZ_BINARY" >/dev/null 2>&1
e2e_wait 10 e2e_panel_geometry || e2e_fail "the panel did not open while recording"
read -r px py pw ph < <(e2e_panel_geometry)
capsule_shown() { read -r cw _ < <(header_red_box) && [ "$cw" -ge 40 ]; }
e2e_wait 10 capsule_shown || e2e_fail "no stop capsule in the header"
e2e_shot recording-panel >/dev/null
xdotool key Escape
e2e_wait 5 e2e_panel_hidden || e2e_fail "Escape did not hide the panel"

# 3. About 3 s in, a click on the icon stops the recording; the movie is listed.
three_seconds_in() { awk -v s="$started" -v n="$(date +%s.%N)" 'BEGIN { exit !(n - s >= 3) }'; }
e2e_wait 10 three_seconds_in || true
e2e_click $((ix + iw / 2)) $((iy + ih / 2))
stopped=$(date +%s.%N)
e2e_wait 15 bash -c "[ -z \"\$(pgrep -P $APP_PID -x ffmpeg)\" ]" || e2e_fail "the click did not stop ffmpeg"
e2e_wait 10 icon_plain || e2e_fail "the icon stayed red"
e2e_panel_hidden || e2e_fail "the click that stopped the recording opened the panel"
e2e_wait 5 bash -c "find '$folder' -maxdepth 1 -name '화면 기록 *.mov' | grep -q ." || e2e_fail "no movie"
hidden_movie && e2e_fail "the hidden file was left behind"
movie=$(movies | head -1)
len=$("$ZZ_BINARY" --duration "$movie")
e2e_log "movie $(basename "$movie"): $len, $(size_of "$movie")"
# About 3 s; on a loaded machine the steps above may take longer, so the movie
# is held to the time between the tool's start and the click instead.
awk -v s="$started" -v t="$stopped" -v l="${len#0:}" 'BEGIN { exit !(l >= t - s - 1.5 && l <= t - s + 1) }' ||
  e2e_fail "the movie lasts $len, but the click came $(awk -v s="$started" -v t="$stopped" 'BEGIN{print t - s}') s in"
[ "$(size_of "$movie")" = "1280x800" ] || e2e_fail "the whole-screen movie is $(size_of "$movie")"
# Listed in the recordings tab: a cell with the movie's frame appears.
e2e_open_panel
e2e_click $((px + pw * 3 / 4 - 10)) $((py + 79))
cell_shown() { [ "$(e2e_dark_fraction "$px" $((py + 110)) $((pw / 2)) 200 90%)" != 0 ]; }
e2e_wait 10 cell_shown || e2e_fail "the movie is not in the recordings tab"
e2e_shot recordings-tab >/dev/null

# 4. "영역 골라 기록": drag a rectangle on the overlay; the movie has its size.
read_red_box || e2e_fail "no record button"
# The area button is the next one to the right.
e2e_click $((px + rx + rw + 10 + 10)) $((py + ry + rh / 2))
overlay() { xdotool search --onlyvisible --name '^zivozorid area$'; }
e2e_wait 10 overlay || e2e_fail "no area overlay"
e2e_panel_hidden || e2e_fail "the panel stayed over the overlay"
e2e_shot overlay >/dev/null
xdotool mousemove --sync 200 150 mousedown 1
for step in 1 2 3 4 5; do xdotool mousemove --sync $((200 + step * 64)) $((150 + step * 48 + 1)); done
e2e_shot overlay-drag >/dev/null
xdotool mouseup 1
e2e_wait 5 bash -c "! xdotool search --onlyvisible --name '^zivozorid area\$'" || e2e_fail "the overlay stayed"
e2e_wait 10 recording_tool || e2e_fail "no area recording"
e2e_wait 10 hidden_movie || e2e_fail "the area movie is not being written"
e2e_click $((ix + iw / 2)) $((iy + ih / 2))
e2e_wait 15 bash -c "[ \$(find '$folder' -maxdepth 1 -name '화면 기록 *.mov' | wc -l) -eq 2 ]" || e2e_fail "no area movie"
area_movie=$(ls -t "$folder"/화면\ 기록\ *.mov | head -1)
e2e_log "area movie: $(size_of "$area_movie")"
[ "$(size_of "$area_movie")" = "320x240" ] || e2e_fail "the area movie is $(size_of "$area_movie"), not 320x240"

# 5. Escape on the overlay: nothing is recorded.
e2e_open_panel
read_red_box || e2e_fail "no record button"
e2e_click $((px + rx + rw + 10 + 10)) $((py + ry + rh / 2))
e2e_wait 10 overlay || e2e_fail "no area overlay"
xdotool key Escape
e2e_wait 5 bash -c "! xdotool search --onlyvisible --name '^zivozorid area\$'" || e2e_fail "Escape left the overlay"
recording_tool && e2e_fail "Escape on the overlay started a recording"
icon_plain || e2e_fail "the icon turned red after Escape"

# 6. Quit from the status menu while recording: the movie is finished and named.
xdotool mousemove --sync $((ix + iw / 2)) $((iy + ih / 2)) click 3
# The status menu drops down at the icon, light on the black screen.
menu() { awk -v d="$(e2e_dark_fraction $((ix - 100)) $((iy + ih + 20)) 80 60)" 'BEGIN { exit !(d < 0.5) }'; }
e2e_wait 5 menu || e2e_fail "no status menu"
xdotool key Down Return   # "화면 기록", the first item
e2e_wait 10 recording_tool || e2e_fail "the status menu did not start a recording"
e2e_wait 10 hidden_movie || e2e_fail "no movie being written"
count=$(movies | wc -l)
xdotool mousemove --sync $((ix + iw / 2)) $((iy + ih / 2)) click 3
e2e_wait 5 menu || e2e_fail "no status menu"
xdotool key Up Return     # "종료", the last item
e2e_wait 15 bash -c "! kill -0 $APP_PID 2>/dev/null" || e2e_fail "the program did not quit"
[ "$(movies | wc -l)" -eq $((count + 1)) ] || e2e_fail "quitting while recording left no finished movie"
hidden_movie && e2e_fail "quitting left the hidden file"
last=$(ls -t "$folder"/화면\ 기록\ *.mov | head -1)
ffprobe -v error "$last" || e2e_fail "the movie finished at quit does not play"

# 7. Killed while recording: ffmpeg is interrupted by the parent-death signal
# instead of recording on until the disk is full.
e2e_start_app
e2e_wait 15 e2e_tray_icon_geometry || e2e_fail "no tray icon after restart"
read -r ix iy iw ih < <(e2e_tray_icon_geometry)
xdotool mousemove --sync $((ix + iw / 2)) $((iy + ih / 2)) click 3
e2e_wait 5 menu || e2e_fail "no status menu"
xdotool key Down Return
e2e_wait 10 recording_tool || e2e_fail "no recording"
tool=$(recording_tool)
e2e_wait 10 hidden_movie || e2e_fail "no movie being written"
started=$(date +%s.%N)
two_seconds_in() { awk -v s="$started" -v n="$(date +%s.%N)" 'BEGIN { exit !(n - s >= 2) }'; }
e2e_wait 10 two_seconds_in || true
kill -9 "$APP_PID"
e2e_wait 15 bash -c "! kill -0 $tool 2>/dev/null" || e2e_fail "ffmpeg recorded on after the program died"
e2e_log "ok"
