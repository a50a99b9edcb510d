#!/usr/bin/env bash
# KDE Plasma's Wayland session: the real KWin (headless, drawn in software), the real
# portal frontend and KDE's portal backend on a private bus. The program binds its
# hot key through the GlobalShortcuts portal; KWin's shortcut service then holds the
# key, and the shortcut's activation toggles the panel. KWin offers no client a way
# to press keys here, so the activation is the one the service makes of a press.
source "$(dirname "$0")/lib.sh"
# KWin lends its screen to no client here; the logs tell what went wrong.
e2e_shot() { :; }

folder=$E2E_TMP/shots
mkdir -p "$folder"
e2e_png "$folder/a.png" "#ff0000"
e2e_set_folder "$folder"

export XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
export LIBGL_ALWAYS_SOFTWARE=1 WAYLAND_DISPLAY=wl-zz QT_QPA_PLATFORM=wayland

# Services the bus starts inherit its environment, so the portal backend finds KWin.
cat >"$E2E_TMP/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$XDG_RUNTIME_DIR</listen>
  <auth>EXTERNAL</auth>
  <standard_session_servicedirs/>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
dbus-daemon --config-file="$E2E_TMP/bus.conf" --print-address=3 --nofork 3>"$E2E_TMP/bus" \
  >"$E2E_ARTIFACTS/bus.log" 2>&1 &
E2E_PIDS+=($!)
e2e_wait 20 test -s "$E2E_TMP/bus" || e2e_fail "no bus"
DBUS_SESSION_BUS_ADDRESS=$(head -1 "$E2E_TMP/bus")
export DBUS_SESSION_BUS_ADDRESS

# A copy carries no file capabilities, which a container's bounding set may refuse.
cp "$(command -v kwin_wayland)" "$E2E_TMP/kwin_wayland"
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$E2E_TMP/kwin_wayland" --virtual --width 1280 \
  --height 800 --socket "$WAYLAND_DISPLAY" >"$E2E_ARTIFACTS/kwin.log" 2>&1 &
E2E_PIDS+=($!)
e2e_wait 60 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || e2e_fail "KWin did not start"

# zz_windows: the captions of the program's windows KWin shows, one line (its scripts
# print into its log, each under a name of its own: this runs in subshells, so the
# name comes from the clock, not from a counter).
zz_windows() {
  local tag script
  tag=zz-$(date +%s%N)
  script=$E2E_TMP/$tag.js
  cat >"$script" <<EOF
var names = [];
workspace.clientList().forEach(function (c) { if (c.resourceClass == "zivozorid") names.push(c.caption); });
print("$tag[" + names.join("|") + "]");
EOF
  gdbus call --session -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.loadScript \
    "$script" "$tag" >/dev/null || return 1
  gdbus call --session -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.start >/dev/null
  e2e_wait 10 grep -q "$tag\[" "$E2E_ARTIFACTS/kwin.log" || return 1
  sed -n "s/.*$tag\[\(.*\)\]$/\1/p" "$E2E_ARTIFACTS/kwin.log" | head -1
}
panel_shown() { [ "$(zz_windows)" = zivozorid ]; }
panel_hidden() { [ -z "$(zz_windows)" ]; }

e2e_wait 30 gdbus introspect --session -d org.kde.KWin -o /Scripting || e2e_fail "no KWin scripting"
e2e_start_app
component=/component/zivozorid_ALT_LOGO_s
# KDE keeps key codes as Qt's: Alt (0x08000000) + Meta (0x10000000) + S (0x53).
alt_meta_s=402653267
bound() {
  gdbus call --session -d org.kde.kglobalaccel -o $component \
    -m org.kde.kglobalaccel.Component.allShortcutInfos | grep -q "'toggle', '창 열기'.*\[$alt_meta_s\], "
}
e2e_wait 60 bound || e2e_fail "the portal did not bind Alt+Meta+S: $(gdbus call --session -d org.kde.kglobalaccel -o /kglobalaccel -m org.kde.KGlobalAccel.allComponents 2>&1)"
press() {
  gdbus call --session -d org.kde.kglobalaccel -o $component \
    -m org.kde.kglobalaccel.Component.invokeShortcut toggle default >/dev/null
}

# Without a tray the first launch shows the panel; the key hides it and shows it again.
e2e_wait 30 panel_shown || e2e_fail "no panel at the first launch"
press
e2e_wait 10 panel_hidden || e2e_fail "the hot key did not hide the panel"
press
e2e_wait 10 panel_shown || e2e_fail "the hot key did not show the panel"
# KDE's backend of this era would open the system settings on a second binding.
grep -q "BindShortcuts called" "$E2E_ARTIFACTS/bus.log" && e2e_fail "the program asked to bind twice"

# The next launch finds its key again, under the same name.
kill "$APP_PID" && wait "$APP_PID" 2>/dev/null || true
e2e_start_app
e2e_wait 30 panel_shown || e2e_fail "no panel at the second launch"
e2e_wait 60 bound || e2e_fail "the key was lost at the second launch"
press
e2e_wait 10 panel_hidden || e2e_fail "after a relaunch, the hot key did not hide the panel"
e2e_app_running || e2e_fail "the program exited"
e2e_log "passed"
