#!/usr/bin/env bash
# In a sway session the program starts before the bar, as at login. With no tray it
# shows its panel after a moment, as on X11; its icon appears when the bar comes up.
# The ring follows the desktop's light or dark preference (white where it tells none,
# as Wayland bars are dark) and is outlined, so that it shows on a black bar and on a
# light one whatever the preference; it comes back when the bar restarts.
source "$(dirname "$0")/wayland_lib.sh"

wl_start
wl_start_colour_scheme 0
folder=$E2E_TMP/shots  # empty: no new-shot dot inside the ring
mkdir -p "$folder"
e2e_set_folder "$folder"
wl_app_start
e2e_wait 20 wl_window_visible zivozorid zivozorid || e2e_fail "no panel while there is no tray"
wl_key Escape
e2e_wait 10 wl_window_hidden zivozorid zivozorid || e2e_fail "Escape did not hide the panel"

wl_start_bar
e2e_wait 20 wl_tray_icon_rect || e2e_fail "no icon in the bar that came up after the program"
read -r ix iy iw ih < <(wl_tray_icon_rect)
e2e_log "icon at $ix,$iy ${iw}x$ih"

# bands BAR COLOR N: on a bar of colour BAR, the icon's middle row crosses N runs of COLOR.
bands_are() {
  wl_bar_colour "$1"
  wl_tray_icon_rect >/dev/null || return 1
  read -r ix iy iw ih < <(wl_tray_icon_rect)
  [ "$(wl_icon_bands "$ix" "$iy" "$iw" "$ih" "$2")" -eq "$3" ]
}
# check WHAT BAR COLOR N SHOT
check() {
  e2e_wait 10 bands_are "$2" "$3" "$4" || {
    wl_shot "$5" >/dev/null
    e2e_fail "$1: $(wl_icon_bands "$ix" "$iy" "$iw" "$ih" "$3") runs of $3 across the icon, not $4"
  }
  wl_shot "$5" >/dev/null
}
# No preference: a white ring (crossed twice), not black on black...
check "no white ring on the black bar" "#000000" "#ffffff" 2 no-preference-black-bar
# ...and on a light bar its black outline, on both sides of the ring.
check "no outline on the light bar" "#e8e8e8" "#000000" 4 no-preference-light-bar
# The desktop turns light: a black ring, outlined in white on the black bar.
wl_colour_scheme 2
check "the ring did not turn black for the light preference" "#e8e8e8" "#000000" 2 light-light-bar
check "no outline on the black bar" "#000000" "#ffffff" 4 light-black-bar
wl_colour_scheme 1
check "the ring did not turn white for the dark preference" "#000000" "#ffffff" 2 dark-black-bar

# swaybar restarts whenever sway reloads its configuration.
wl_stop_bar
wl_start_bar
e2e_wait 20 wl_tray_icon_rect || e2e_fail "no icon after the bar restarted"
wl_app_running || e2e_fail "the program exited"
e2e_log "ok"
