#!/usr/bin/env bash
# The program starts as a tray agent: its icon shows in the tray and it keeps running.
# What the icon does not need waits: no TLS backend, no XInput library and none of
# the update's archive and signature libraries are loaded at launch; the XInput
# one is loaded once the panel watches presses.
source "$(dirname "$0")/lib.sh"

e2e_start_x
folder=$E2E_TMP/shots
mkdir -p "$folder"
e2e_set_folder "$folder"
e2e_start_app

e2e_wait 15 e2e_tray_icon_geometry || e2e_fail "no tray icon docked"
read -r x y w h < <(e2e_tray_icon_geometry)
e2e_log "icon at $x,$y ${w}x${h}"
dark=$(e2e_dark_fraction "$x" "$y" "$w" "$h")
e2e_log "dark fraction in icon: $dark"
awk -v d="$dark" 'BEGIN { exit !(d > 0.03 && d < 0.6) }' || e2e_fail "the ring is not drawn in the tray (dark fraction $dark)"
e2e_shot launch >/dev/null
e2e_app_running || e2e_fail "the program exited"

# loaded PATTERN: a library whose file name matches is mapped into the program.
loaded() { grep -qE "$1" "/proc/$APP_PID/maps"; }
tls='libssl|libcrypto|qopensslbackend'
# refuse_loaded PATTERN WHEN
refuse_loaded() {
  if loaded "$1"; then
    e2e_fail "loaded $2: $(grep -oE "[^/ ]*($1)[^/ ]*" "/proc/$APP_PID/maps" | sort -u | tr '\n' ' ')"
  fi
}
refuse_loaded "$tls|libxcb-xinput|libarchive|libsodium" "by the time the icon shows"

# A second launch hands over to the running one and exits at once.
timeout 10 "$ZZ_BINARY" || e2e_fail "second launch did not exit cleanly"
e2e_wait 10 e2e_panel_window || e2e_fail "second launch did not show the panel"
e2e_app_running || e2e_fail "the first program exited"
e2e_wait 10 loaded libxcb-xinput || e2e_fail "the shown panel does not watch presses through XInput"
refuse_loaded "$tls" "with the panel shown"
e2e_log "ok"
