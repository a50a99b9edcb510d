#!/usr/bin/env bash
# Launch to the tray icon on sway: the real program as a native Wayland client in the
# e2e tier's sway session, with swaybar as the tray host. Two cases, BENCH_RUNS times
# each (default 5): the bar already up when the program starts (launch to icon), and
# the program up first, as at login (bar start to icon). An icon counts once swaybar
# has drawn it, seen in screenshots of the bar taken one after another.
#
#   ZZ_BINARY=build/release/zivozorid bench/bench_wl_tray.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
: "${ZZ_BINARY:=$here/../build/release/zivozorid}"
ZZ_BINARY=$(readlink -f "$ZZ_BINARY")
export ZZ_BINARY ZZ_ARTIFACTS=${ZZ_ARTIFACTS:-/tmp/zivozorid-bench}
runs=${BENCH_RUNS:-5}
# shellcheck source=../tests/e2e/wayland_lib.sh
source "$here/../tests/e2e/wayland_lib.sh"

wl_start
folder=$E2E_TMP/shots
mkdir -p "$folder"
for i in $(seq 1 20); do e2e_png "$folder/shot $i.png" "#3060a0" 1440x900; done
e2e_set_folder "$folder"

now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }
# Milliseconds from START until the icon shows, or fails after 30 s.
until_icon() {
  local start=$1
  until wl_tray_icon_rect >/dev/null 2>&1; do
    [ $(($(now_ms) - start)) -lt 30000 ] || return 1
  done
  echo $(($(now_ms) - start))
}
stop_app() { kill "$APP_PID" 2>/dev/null || true; wait "$APP_PID" 2>/dev/null || true; APP_PID=""; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

bar_first=() program_first=()
wl_start_bar
for _ in $(seq 1 "$runs"); do
  start=$(now_ms)
  wl_app_start
  ms=$(until_icon "$start") || e2e_fail "no icon within 30 s"
  bar_first+=("$ms")
  stop_app
done
wl_stop_bar
for _ in $(seq 1 "$runs"); do
  wl_app_start
  # Up and waiting for a tray: its panel shows for lack of one.
  e2e_wait 30 wl_window_visible zivozorid zivozorid || e2e_fail "the program did not come up"
  start=$(now_ms)
  wl_start_bar
  ms=$(until_icon "$start") || e2e_fail "no icon within 30 s of the bar"
  program_first+=("$ms")
  wl_stop_bar
  stop_app
done
echo "launch to icon, bar up (ms):       median $(printf '%s\n' "${bar_first[@]}" | median)  runs ${bar_first[*]}"
echo "bar start to icon, program up (ms): median $(printf '%s\n' "${program_first[@]}" | median)  runs ${program_first[*]}"
