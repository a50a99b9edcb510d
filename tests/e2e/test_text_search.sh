#!/usr/bin/env bash
# Finding a screenshot by the words in it: with "searchText" on, a picture holding
# a Korean sentence and an English word is found by a word of each through the
# search field; with it off, the search goes by names alone again.
source "$(dirname "$0")/lib.sh"

e2e_start_x
folder=$E2E_TMP/shots
mkdir -p "$folder"
# The words are on a yellow page; a blue picture named otherwise holds none.
e2e_png "$folder/plain.png" "#0000ff"
convert -size 1440x900 xc:"#ffff00" -font /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc \
  -pointsize 30 -fill black -annotate +80+200 "결제가 완료되었습니다" \
  -annotate +80+300 "Invoice paid on Friday" "$folder/page.png"
# Settings with the option as asked: e2e_text_settings true|false
e2e_text_settings() {
  mkdir -p "$XDG_CONFIG_HOME/zivozorid"
  printf '{ "folder": "%s", "searchText": %s }\n' "$folder" "$1" >"$XDG_CONFIG_HOME/zivozorid/defaults.json"
}

open_panel() {
  e2e_open_panel
  e2e_wait 10 e2e_color_is "$gx" "$gy" "$gw" "$gh" "#0000ff" ">" 0.01 || e2e_fail "the grid shows no blue cell"
}
shows_page_only() {
  e2e_color_is "$gx" "$gy" "$gw" "$gh" "#ffff00" ">" 0.01 && e2e_color_is "$gx" "$gy" "$gw" "$gh" "#0000ff" "<" 0.001
}
shows_nothing() {
  e2e_color_is "$gx" "$gy" "$gw" "$gh" "#ffff00" "<" 0.001 && e2e_color_is "$gx" "$gy" "$gw" "$gh" "#0000ff" "<" 0.001
}

# The program reads in the idle CPU class, where a busy machine's other work holds
# it off for minutes: its reading threads are raised to the ordinary class here.
raise_reader() {
  local task
  for task in /proc/"$APP_PID"/task/*; do
    [ "$(cat "$task/comm" 2>/dev/null)" = zivozorid.text ] || continue
    chrt --other -p 0 "${task##*/}" 2>/dev/null || true
  done
}
read_and_shows_page_only() { raise_reader; shows_page_only; }

# 1. On: the page is found by its English word once it has been read (a fresh
#    index: the first reading takes a few seconds on a busy machine).
e2e_text_settings true
e2e_start_app
open_panel
xdotool type --delay 30 "invoice"
e2e_wait 120 read_and_shows_page_only || e2e_fail "the English word did not find the page"
e2e_shot found-english >/dev/null
[ -s "$XDG_CACHE_HOME/zivozorid/texts.sqlite" ] || e2e_fail "no index in the cache folder"

# 2. And by a Korean word, typed as a user types it.
xdotool key ctrl+a BackSpace
e2e_wait 10 e2e_color_is "$gx" "$gy" "$gw" "$gh" "#0000ff" ">" 0.01 || e2e_fail "clearing the search did not bring all back"
xdotool type --delay 60 "결제"
e2e_wait 20 shows_page_only || e2e_fail "the Korean word did not find the page"
e2e_shot found-korean >/dev/null

# 3. Off: only names are searched, so the same word finds nothing.
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true
e2e_text_settings false
e2e_start_app
open_panel
xdotool type --delay 30 "invoice"
e2e_wait 10 shows_nothing || e2e_fail "with the option off the words in the picture were searched"
xdotool key ctrl+a BackSpace
xdotool type --delay 30 "page"
e2e_wait 10 shows_page_only || e2e_fail "with the option off the name search broke"
e2e_log "ok"
