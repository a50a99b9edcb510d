#!/usr/bin/env bash
# The real program under Xvfb with a tray host (trayer), its folder holding 600
# screenshots of 2880 x 1800: launch to the tray icon shown (docked in the tray),
# five launches. The click and the panel's
# pictures are measured inside the process by bench_launch, which sees the frames.
#
#   ZZ_BINARY=build/release/zivozorid bench/bench_tray.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
: "${ZZ_BINARY:=$here/../build/release/zivozorid}"
ZZ_BINARY=$(readlink -f "$ZZ_BINARY")
export ZZ_BINARY ZZ_ARTIFACTS=${ZZ_ARTIFACTS:-/tmp/zivozorid-bench}
# shellcheck source=../tests/e2e/lib.sh
source "$here/../tests/e2e/lib.sh"

folder=/tmp/zz-bench-2880-v2  # bench_launch's folder, kept between runs
if [ "$(find "$folder" -maxdepth 1 -name '*.png' 2>/dev/null | wc -l)" != 600 ]; then
  echo "making 600 screenshots in $folder..."
  mkdir -p "$folder"
  for d in $(seq 0 29); do
    first=$(printf '%s/shot %03d.png' "$folder" "$d")
    convert -size 2880x1800 "gradient:hsb($((d * 12)),60%,95%)-hsb($((d * 12 + 90)),90%,60%)" "$first"
    for i in $(seq $((d + 30)) 30 599); do ln -f "$first" "$(printf '%s/shot %03d.png' "$folder" "$i")"; done
  done
fi

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Polls COMMAND every few milliseconds for up to 30 s; prints the ms it took.
time_until() {
  local start=$1 deadline=$(($(now_ms) + 30000)); shift
  until "$@" >/dev/null 2>&1; do
    [ "$(now_ms)" -lt $deadline ] || { echo timeout; return 0; }
    sleep 0.005
  done
  echo $(($(now_ms) - start))
}
icon_docked() { xwininfo -root -tree | grep -q '("zivozorid"'; }

e2e_start_x
e2e_set_folder "$folder"
echo "launch to the tray icon docked in the tray (ms):"
for run in 1 2 3 4 5; do
  start=$(now_ms)
  e2e_start_app
  icon=$(time_until "$start" icon_docked)
  printf '  run %s %6s\n' "$run" "$icon"
  kill "$APP_PID"
  wait "$APP_PID" 2>/dev/null || true
  e2e_wait 10 bash -c '! xwininfo -root -tree | grep -q "(\"zivozorid\""' || true
done
