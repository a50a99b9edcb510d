#!/usr/bin/env bash
# Files that are still being written when the program first sees them, as a user
# meets them: a picture written in two steps with a pause shows once it is whole,
# with the panel showing or hidden meanwhile; a WebM that ffmpeg writes straight
# into the folder for 10 s, as a recorder does, gets its frame and its final length.
source "$(dirname "$0")/lib.sh"

e2e_start_x
folder=$E2E_TMP/shots
mkdir -p "$folder"
# A finished recording of the same length to hold the growing one against.
movie_shape="size=320x240:rate=10"
movie_args=(-t 10 -c:v libvpx -b:v 200k)
ffmpeg -nostdin -loglevel error -f lavfi -i "color=c=0x00ffff:$movie_shape" "${movie_args[@]}" \
  "$folder/finished.webm" || e2e_fail "ffmpeg cannot write WebM"
e2e_set_folder "$folder"
e2e_start_app
e2e_open_panel
e2e_log "panel at $px,$py ${pw}x${ph}"

# The first cell of the first row (three columns), inset from its edges.
cw=$(((pw - 2 * 12 - 2 * 10) / 3))
cell1x=$((px + 12 + 16)) cellw=$((cw - 32)) celly=$((py + 120))
first_cell_is() { e2e_color_is "$cell1x" "$celly" "$cellw" 80 "$1" ">" 0.5; }

# write_in_two NAME COLOUR: the first half of a 900x560 PNG, a pause, then the rest.
write_in_two() {
  local whole=$E2E_TMP/$1 half
  e2e_png "$whole" "$2" 900x560
  half=$(($(stat -c %s "$whole") / 2))
  head -c "$half" "$whole" >"$folder/$1"
  sleep 2.5  # the writer's own pause
  [ -z "${3:-}" ] || "$3"
  tail -c +$((half + 1)) "$whole" >>"$folder/$1"
}

# 1. Written while the panel shows: the cell shows the finished picture.
write_in_two "a.png" "#ff0000"
finished=$(date +%s%N)
e2e_wait 10 first_cell_is "#ff0000" || e2e_fail "the picture finished while shown stays blank"
e2e_log "shown $((($(date +%s%N) - finished) / 1000000)) ms after its last write (with the screen checks)"
e2e_shot picture-shown >/dev/null

# 2. Begun while the panel shows, finished while it is hidden: shown once it opens.
hide_panel() {
  xdotool key Escape
  e2e_wait 5 e2e_panel_hidden || e2e_fail "Escape did not hide the panel"
}
write_in_two "b.png" "#0000ff" hide_panel
e2e_open_panel
e2e_wait 10 first_cell_is "#0000ff" || e2e_fail "the picture finished while hidden stays blank"
e2e_shot picture-hidden >/dev/null

# 3. A recording written into the folder over 10 s. The tab's second segment.
e2e_click $((px + pw * 3 / 4 - 10)) $((py + 79))
e2e_wait 10 e2e_color_is "$gx" "$gy" "$gw" "$gh" "#00ffff" ">" 0.02 || e2e_fail "no finished recording"
# In real time, each part written out as soon as the muxer lets go of it: the
# header at once, a cluster of frames every 5 s, the length at the end.
ffmpeg -nostdin -loglevel error -re -f lavfi -i "color=c=0x00ff00:$movie_shape" "${movie_args[@]}" \
  -flush_packets 1 "$folder/growing.webm" &
writer=$!
E2E_PIDS+=("$writer")
began=$SECONDS
if e2e_wait 15 first_cell_is "#00ff00" && kill -0 "$writer" 2>/dev/null; then
  e2e_log "the growing recording showed its frame $((SECONDS - began)) s into its writing"
  e2e_shot recording-growing >/dev/null
fi
wait "$writer" || e2e_fail "ffmpeg failed"

# The length badges in the grid, left to right ("W H X Y"): the dark boxes.
badges() {
  local file=$E2E_TMP/grid.png
  import -display "$DISPLAY" -window root -crop "${gw}x${gh}+${gx}+${gy}" +repage "$file" 2>/dev/null
  convert "$file" -alpha off -colorspace Gray -threshold 45% -negate \
    -define connected-components:verbose=true -define connected-components:area-threshold=100 \
    -connected-components 8 null: 2>/dev/null |
    awk '/gray\(255\)|srgb\(255,255,255\)/ { split($2, g, /[x+]/); print g[1], g[2], g[3], g[4] }' |
    sort -n -k3
}
# Each badge's red channel, where the white text shows the same over either
# frame (neither has any red): alike when both say the same length. Cut to the
# smaller of the two boxes, as their anti-aliased edges fall differently.
lengths_alike() {
  local boxes w0 h0 x0 y0 w1 h1 x1 y1
  mapfile -t boxes < <(badges)
  [ ${#boxes[@]} -eq 2 ] || return 1
  read -r w0 h0 x0 y0 <<<"${boxes[0]}"
  read -r w1 h1 x1 y1 <<<"${boxes[1]}"
  local w=$((w0 < w1 ? w0 : w1)) h=$((h0 < h1 ? h0 : h1))
  convert "$E2E_TMP/grid.png" -crop "${w}x${h}+${x0}+${y0}" +repage -channel R -separate "$E2E_TMP/length0.png"
  convert "$E2E_TMP/grid.png" -crop "${w}x${h}+${x1}+${y1}" +repage -channel R -separate "$E2E_TMP/length1.png"
  [ "$(compare -metric AE -fuzz 8% "$E2E_TMP/length0.png" "$E2E_TMP/length1.png" null: 2>&1)" = 0 ]
}
e2e_wait 10 first_cell_is "#00ff00" || e2e_fail "the recording written into the folder shows no frame"
e2e_wait 10 lengths_alike || {
  cp "$E2E_TMP/grid.png" "$E2E_TMP"/length*.png "$E2E_ARTIFACTS/" 2>/dev/null || true
  e2e_fail "the recording does not show its final length (badges: $(badges | tr '\n' ';'))"
}
e2e_shot recording-finished >/dev/null
e2e_log "ok"
