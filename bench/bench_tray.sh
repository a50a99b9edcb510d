#!/usr/bin/env bash
# Launch to the tray icon docked in the tray: the real program under Xvfb with a
# tray host (trayer), its folder holding 600 screenshots of 2880 x 1800, beside a
# bare Qt Widgets program that shows a tray icon with a menu and nothing else (the
# floor). Both are started in turn, BENCH_RUNS times each (default 7); each launch
# is timed by dock_timer from its start until its icon is viewable inside the tray,
# with the CPU time the program had used by then (cpu) beside it.
# The click and the panel's pictures are measured inside the process by
# bench_launch, which sees the frames. Target: the program's median within 1.5
# times the bare program's.
#
#   ZZ_BINARY=build/release/zivozorid bench/bench_tray.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
: "${ZZ_BINARY:=$here/../build/release/zivozorid}"
ZZ_BINARY=$(readlink -f "$ZZ_BINARY")
export ZZ_BINARY ZZ_ARTIFACTS=${ZZ_ARTIFACTS:-/tmp/zivozorid-bench}
runs=${BENCH_RUNS:-7}
# shellcheck source=../tests/e2e/lib.sh
source "$here/../tests/e2e/lib.sh"

# The bare program and the timer, built here with the release build's optimisation.
tools=${ZZ_BENCH_TOOLS:-/tmp/zz-bench-tools}
mkdir -p "$tools"
build_tool() {  # OUTPUT SOURCE PKG-CONFIG-MODULES...
  local out=$1 src=$2; shift 2
  [ "$out" -nt "$src" ] && return 0
  # shellcheck disable=SC2046
  g++ -std=c++20 -O2 -DNDEBUG -fPIC -Wall -Wextra -o "$out" "$src" $(pkg-config --cflags --libs "$@")
}
build_tool "$tools/bare_tray" "$here/bare_tray.cpp" Qt6Widgets
build_tool "$tools/dock_timer" "$here/dock_timer.cpp" xcb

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

# launch CLASS PROGRAM: "MS CPU-MS" to the docked icon; the program has quit again
# and its icon is gone from the tray when this returns.
launch() {
  "$tools/dock_timer" "$1" "$E2E_ARTIFACTS/$1.log" "$2"
  e2e_wait 10 bash -c "! xwininfo -root -tree | grep -q '\"$1\")'" || true
}

# Median, min and max of the numbers given; "timeout" counts as missing.
summary() {
  printf '%s\n' "$@" | grep -E '^[0-9]+$' | sort -n | awk '
    { v[NR] = $1 }
    END { if (NR == 0) { print "- - -"; exit }
          m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          print m, v[1], v[NR] }'
}

e2e_start_x
e2e_set_folder "$folder"
echo "launch to the tray icon docked in the tray (ms), started in turn:"
row() { printf '  %-6s %10s %6s %10s %6s\n' "$@"; }
row run zivozorid cpu bare cpu
app=() appcpu=() bare=() barecpu=()
for run in $(seq "$runs"); do
  read -r ms cpu < <(launch zivozorid "$ZZ_BINARY")
  app+=("$ms") appcpu+=("$cpu")
  read -r ms cpu < <(launch bare-tray "$tools/bare_tray")
  bare+=("$ms") barecpu+=("$cpu")
  row "$run" "${app[-1]}" "${appcpu[-1]}" "${bare[-1]}" "${barecpu[-1]}"
done
read -r am amin amax < <(summary "${app[@]}")
read -r acm acmin acmax < <(summary "${appcpu[@]}")
read -r bm bmin bmax < <(summary "${bare[@]}")
read -r bcm bcmin bcmax < <(summary "${barecpu[@]}")
row median "$am" "$acm" "$bm" "$bcm"
row min "$amin" "$acmin" "$bmin" "$bcmin"
row max "$amax" "$acmax" "$bmax" "$bcmax"
awk -v a="$am" -v b="$bm" -v ac="$acm" -v bc="$bcm" 'BEGIN {
  if (a > 0 && b > 0) printf "  zivozorid / bare, medians: %.2f on the clock (target at most 1.5), %.2f in CPU time\n", a / b, (bc > 0 ? ac / bc : 0) }'
