#!/usr/bin/env bash
# On a dark tray the ring is drawn light. With no window manager the panel is
# never told it lost activation, yet a press anywhere else hides it, while presses
# inside it and wheel turns elsewhere do not.
E2E_TRAY_TINT=0x202020
source "$(dirname "$0")/lib.sh"

e2e_start_x
if [ -n "${E2E_WM:-}" ]; then
  # Another program's window, up before the panel, for step 3.
  "${ZZ_DROP_TARGET:?}" "$E2E_TMP/dropped" 20 100 300 200 >"$E2E_ARTIFACTS/target.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait 15 xdotool search --onlyvisible --name '^zz-drop-target$' || e2e_fail "no other window"
fi
folder=$E2E_TMP/shots
mkdir -p "$folder"
e2e_png "$folder/one.png" "#ff0000"
e2e_set_folder "$folder"
e2e_start_app
e2e_wait 15 e2e_tray_icon_geometry || e2e_fail "no tray icon docked"
read -r ix iy iw ih < <(e2e_tray_icon_geometry)

# 1. The ring stands out on the dark bar: light pixels where a dark ring would vanish.
light_ring() {
  awk -v d="$(e2e_dark_fraction "$ix" "$iy" "$iw" "$ih")" 'BEGIN { exit !(d > 0.4 && d < 0.97) }'
}
e2e_wait 10 light_ring || e2e_fail "the ring does not show on a dark tray ($(e2e_dark_fraction "$ix" "$iy" "$iw" "$ih") dark)"
e2e_shot dark-tray >/dev/null

# The 0.4 s guard after a hide may swallow a click: keep clicking until it shows.
e2e_open_panel 15
e2e_log "panel at $px,$py ${pw}x${ph}"

# 2. A press inside the panel (its background, below the grid's cell) keeps it.
e2e_click $((px + pw / 2)) $((py + ph - 30))
if e2e_wait 2 e2e_panel_hidden; then e2e_fail "a click inside the panel hid it"; fi

# 3. A wheel turn elsewhere is no click. Under a window manager, over another
# program's window: on the bare desktop the wheel switches the virtual desktop.
wheel_at="100 600"
[ -z "${E2E_WM:-}" ] || wheel_at="150 200"
xdotool mousemove --sync $wheel_at click 5
if e2e_wait 2 e2e_panel_hidden; then e2e_fail "a wheel turn elsewhere hid the panel"; fi

# 4. A left press on the bare desktop (no focus change without a window manager) hides it.
e2e_click 100 600
e2e_wait 5 e2e_panel_hidden || e2e_fail "a click elsewhere did not hide the panel"
e2e_shot after-outside-click >/dev/null

# 5. So does a right press.
e2e_open_panel 15
xdotool mousemove --sync 300 500 click 3
e2e_wait 5 e2e_panel_hidden || e2e_fail "a right click elsewhere did not hide the panel"
e2e_app_running || e2e_fail "the program exited"
e2e_log "ok"
