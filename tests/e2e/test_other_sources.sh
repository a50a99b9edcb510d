#!/usr/bin/env bash
# Captures the desktop's own tools made, as a GNOME user meets them: a screencast
# saved into the Videos folder's "Screencasts" folder (as GNOME Shell's catalogue
# names it) shows in 화면 기록 with its length and raises the dot; a holiday photo
# in the Pictures folder that no tool's names match stays out, while a shot named as
# Flameshot names them is in; a folder added in the settings window lists its files.
source "$(dirname "$0")/lib.sh"

# The Korean desktop where its catalogue is installed (C.UTF-8 is no "C" to gettext,
# which then follows LANGUAGE); the English names elsewhere.
export LANGUAGE=ko
casts=$(gettext -d gnome-shell Screencasts)
cast_name=$(gettext -d gnome-shell "Screencast from %d %t")
if [ -f /usr/share/locale/ko/LC_MESSAGES/gnome-shell.mo ]; then
  [ "$casts" = "스크린캐스트" ] || e2e_fail "the Korean catalogue names the folder \"$casts\""
fi
e2e_log "the screencasts' folder is \"$casts\", named \"$cast_name\""

e2e_start_x
pictures=$HOME/사진 videos=$HOME/비디오
shots=$pictures/스크린샷 added="$E2E_TMP/added caps"  # xdotool types no Hangul
mkdir -p "$shots" "$videos/$casts" "$added" "$XDG_CONFIG_HOME/flameshot"
cat >"$XDG_CONFIG_HOME/user-dirs.dirs" <<DIRS
XDG_PICTURES_DIR="\$HOME/사진"
XDG_VIDEOS_DIR="\$HOME/비디오"
DIRS
# Flameshot saves into the Pictures folder when its configuration names no folder.
printf '[General]\nfilenamePattern=%%F_%%H-%%M\n' >"$XDG_CONFIG_HOME/flameshot/flameshot.ini"

# A recording of the same length in the settings' folder, to hold the screencast's
# length against; a holiday photo and a Flameshot shot in the Pictures folder.
movie() { # PATH COLOUR: 3 s of one colour, WebM
  ffmpeg -nostdin -loglevel error -f lavfi -i "color=c=$2:size=320x240:rate=10" -t 3 \
    -c:v libvpx -b:v 200k "$1" || e2e_fail "ffmpeg cannot write WebM"
}
movie "$shots/reference.webm" "0x00ffff"
touch -d '-1 hour' "$shots/reference.webm"
e2e_png "$shots/old.png" "#0000ff"
touch -d '-1 hour' "$shots/old.png"
e2e_png "$pictures/holiday.png" "#ff0000"
e2e_png "$pictures/2026-12-17_09-30.png" "#ffff00"
e2e_png "$added/mine.png" "#ff00ff"
e2e_set_folder "$shots"

e2e_start_app
"$ZZ_BINARY" --list --sources >"$E2E_ARTIFACTS/sources.txt" 2>&1 || true
e2e_open_panel 15

# 1. The Pictures folder: Flameshot's shot is listed, the holiday photo is not.
e2e_wait 10 e2e_color_is "$gx" "$gy" "$gw" "$gh" "#ffff00" ">" 0.02 ||
  e2e_fail "the shot named as Flameshot names them is not listed"
e2e_color_is "$gx" "$gy" "$gw" "$gh" "#ff0000" "<" 0.001 || e2e_fail "the holiday photo is listed"
"$ZZ_BINARY" --list | grep -q holiday && e2e_fail "--list lists the holiday photo"
e2e_shot pictures >/dev/null
xdotool key Escape
e2e_wait 5 e2e_panel_hidden || e2e_fail "Escape did not hide the panel"

# 2. A screencast saved while the panel is hidden: the dot grows.
empty=$(e2e_dark_fraction "$ix" "$iy" "$iw" "$ih")
stamp=$(date '+%Y-%m-%d %H-%M-%S')
name=${cast_name/\%d %t/$stamp}
# GNOME writes it whole under its name at the end; made aside, then moved in.
movie "$E2E_TMP/cast.webm" "0x00ff00"
mv "$E2E_TMP/cast.webm" "$videos/$casts/$name.webm"
dot_grown() { awk -v a="$(e2e_dark_fraction "$ix" "$iy" "$iw" "$ih")" -v b="$empty" 'BEGIN { exit !(a > b + 0.05) }'; }
e2e_wait 10 dot_grown || e2e_fail "no dot for the screencast"
e2e_shot dot >/dev/null

# 3. In 화면 기록 (the tabs' second segment), with its length.
e2e_open_panel
e2e_click $((px + pw * 3 / 4 - 10)) $((py + 79))
e2e_wait 10 e2e_color_is "$gx" "$gy" "$gw" "$gh" "#00ff00" ">" 0.02 || e2e_fail "the screencast is not in 화면 기록"
# The length badges, left to right ("W H X Y"): the dark boxes.
badges() {
  local file=$E2E_TMP/grid.png
  import -display "$DISPLAY" -window root -crop "${gw}x${gh}+${gx}+${gy}" +repage "$file" 2>/dev/null
  convert "$file" -alpha off -colorspace Gray -threshold 45% -negate \
    -define connected-components:verbose=true -define connected-components:area-threshold=100 \
    -connected-components 8 null: 2>/dev/null |
    awk '/gray\(255\)|srgb\(255,255,255\)/ { split($2, g, /[x+]/); print g[1], g[2], g[3], g[4] }' |
    sort -n -k3
}
# The two badges' red channel, which the white text alone brings into either frame:
# alike when both say the same length.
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
e2e_wait 10 lengths_alike || {
  cp "$E2E_TMP/grid.png" "$E2E_TMP"/length*.png "$E2E_ARTIFACTS/" 2>/dev/null || true
  e2e_fail "the screencast does not show its length (badges: $(badges | tr '\n' ';'))"
}
e2e_shot screencast >/dev/null
xdotool key Escape
e2e_wait 5 e2e_panel_hidden || e2e_fail "Escape did not hide the panel"

# 4. "폴더 추가…" in the settings window, the last in its keyboard order: the folder
# typed into the chooser is stored and its picture listed.
"$ZZ_BINARY" --settings
settings_window() { xdotool search --onlyvisible --name '^KWB Derivi 설정$' | head -1; }
e2e_wait 15 settings_window || e2e_fail "no settings window"
e2e_shot settings >/dev/null
xdotool key shift+Tab space
chooser() { xdotool search --onlyvisible --name '^폴더 추가$' | grep -q .; }
e2e_wait 10 chooser || e2e_fail "폴더 추가… opened no chooser"
# On a loaded machine the dialog shows before its field takes the keys: typing at
# once lost the first character of the path.
chooser_focused() { [ "$(xdotool getwindowfocus)" = "$(xdotool search --onlyvisible --name '^폴더 추가$' | head -1)" ]; }
e2e_wait 10 chooser_focused || e2e_fail "the chooser never took the keyboard"
xdotool key ctrl+a
xdotool type --delay 20 "$added"
xdotool key Return
e2e_wait 10 grep -q "added caps" "$XDG_CONFIG_HOME/zivozorid/defaults.json" || e2e_fail "the added folder was not stored"
chooser_gone() { ! chooser; }
e2e_wait 10 chooser_gone || e2e_fail "the chooser stayed"
e2e_shot settings-added >/dev/null
e2e_open_panel
e2e_click $((px + pw / 4)) $((py + 79))
e2e_wait 10 e2e_color_is "$gx" "$gy" "$gw" "$gh" "#ff00ff" ">" 0.02 || e2e_fail "the added folder's picture is not listed"
e2e_shot added >/dev/null
e2e_app_running || e2e_fail "the program exited"
e2e_log "passed"
