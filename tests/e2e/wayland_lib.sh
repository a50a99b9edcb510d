# Shared set-up for the Wayland journeys: a private sway session (headless, software
# rendering) on a private D-Bus, with PipeWire, a pointer and a keyboard, a scratch
# HOME, and the real program as a native Wayland client. Source it, then call wl_start.
#
# sway refuses to run as root, so when a journey is started by root it is run again,
# whole, as the unprivileged user $WL_USER (created when missing); the build tree and
# $ZZ_ARTIFACTS must be reachable by that user. Started by an ordinary user, the
# journey runs as that user.
#
# Before wl_start, a journey may set:
#   WL_BAR_BG       the bar's colour (default #000000, swaybar's own)
#   WL_SIZE         the first output's size (default 1280x800)
#   WL_DBUS_SERVICES is a folder of D-Bus .service files the bus activates (before
#                    the standard ones); put stand-ins there before wl_start.
#
# Functions:
#   wl_start                 the session: sway (outputs, XWayland on demand), the bus
#                            with the session's environment in its activation env,
#                            pipewire, wireplumber, wayvnc (a seat pointer and keyboard)
#   wl_start_bar             swaybar with the tray (the StatusNotifierItem host); waits
#                            for its StatusNotifierWatcher on the bus
#   wl_stop_bar
#   wl_add_output WxH SCALE  a further output right of the others; prints its name
#   wl_output_scale NAME SCALE
#   wl_run CMD...            a command in the session (its user and environment)
#   wl_app_start [ARGS...]   the program, native Wayland; APP_PID, log app.log
#   wl_app_running
#   e2e_set_folder DIR       the program shows DIR
#   wl_click X Y [BUTTON]    moves the seat's pointer to X,Y (layout coordinates) and clicks
#   wl_move X Y / wl_press [BUTTON] / wl_release [BUTTON]
#   wl_type TEXT             types TEXT into the focused window (any script)
#   wl_key KEY...            presses keys by name, e.g. wl_key Escape; wl_key ctrl+c
#   wl_shot NAME             screenshot of every output: $E2E_ARTIFACTS/NAME.png (at the
#                            highest output scale; the pointer is drawn in it)
#   wl_clipboard_types       the clipboard's MIME types, one a line
#   wl_paste TYPE            the clipboard's bytes in TYPE, on stdout
#   wl_tree                  the window tree (swaymsg -t get_tree, JSON)
#   wl_window_rect APP_ID [TITLE]  "X Y W H" of the visible window with that app_id (and
#                            title), fails when there is none
#   wl_window_visible APP_ID [TITLE] / wl_window_hidden APP_ID [TITLE]
#   wl_focused_app_id        app_id of the focused window; wl_focused_is APP_ID
#   wl_tray_icon_rect        "X Y W H" of our icon in the bar on the first output, found
#                            in a screenshot of the bar (the bar shows nothing else)
#   wl_tray_item_registered  true once an item is registered with the bar's watcher
#   wl_tray_menu             the icon's menu as the host reads it: "ID LABEL" lines, in order
#   wl_tray_menu_click ID    chooses an item of it, as the host does
#   wl_bar_colour COLOR      the bar's background from now on
#   wl_start_colour_scheme N a stand-in portal telling the light/dark preference (0 none,
#                            1 dark, 2 light); wl_colour_scheme N changes it
#   wl_icon_bands X Y W H COLOR  runs of COLOR across the middle row of a rectangle
#   wl_bar_rect              "X Y W H" of the bar on the first output
#   wl_color_fraction X Y W H COLOR / wl_color_is X Y W H COLOR OP VALUE
#   e2e_log, e2e_fail, e2e_wait, e2e_png   as in lib.sh
set -euo pipefail

: "${ZZ_BINARY:?ZZ_BINARY must name the built program}"
WL_USER=${WL_USER:-zz-wayland}
E2E_NAME=$(basename "${BASH_SOURCE[1]:-$0}" .sh)
E2E_ARTIFACTS=${ZZ_ARTIFACTS:-/tmp/zivozorid-e2e}/$E2E_NAME

e2e_log() { echo "[$E2E_NAME] $*"; }

# As root: make the user, hand it the journey's artifacts, and run the journey again as it.
wl_become_user() {
  if ! id -u "$WL_USER" >/dev/null 2>&1; then
    # Two journeys may race to make it: only its absence afterwards is a fault.
    useradd --system --user-group --no-create-home --home-dir /nonexistent \
      --shell /usr/sbin/nologin "$WL_USER" 2>/dev/null || true
    id -u "$WL_USER" >/dev/null 2>&1 || { e2e_log "FAIL: cannot create the user $WL_USER"; exit 1; }
  fi
  mkdir -p "$E2E_ARTIFACTS"
  chown -R "$WL_USER:" "$E2E_ARTIFACTS"
  setpriv --reuid="$WL_USER" --regid="$WL_USER" --init-groups test -w "$E2E_ARTIFACTS" ||
    { e2e_log "FAIL: the session's user $WL_USER cannot reach $E2E_ARTIFACTS: every folder above it must let others in (chmod o+x)"; exit 1; }
  local path
  for path in "$ZZ_BINARY" "$0" "${ZZ_DROP_TARGET:-$ZZ_BINARY}" "${ZZ_PORTAL_SETTINGS:-$ZZ_BINARY}"; do
    if ! setpriv --reuid="$WL_USER" --regid="$WL_USER" --init-groups test -r "$path"; then
      e2e_log "FAIL: the session's user $WL_USER cannot read $path: every folder above it must let others in (chmod o+x)"
      exit 1
    fi
  done
  exec setpriv --reuid="$WL_USER" --regid="$WL_USER" --init-groups \
    env HOME=/nonexistent USER="$WL_USER" LOGNAME="$WL_USER" bash "$0" "$@"
}
[ "$(id -u)" -ne 0 ] || wl_become_user "$@"

# Only this run's logs and pictures, so that a failure shows no older run's.
mkdir -p "$E2E_ARTIFACTS" && find "$E2E_ARTIFACTS" -mindepth 1 -delete
E2E_TMP=$(mktemp -d /tmp/zz-wl.XXXXXX)
export HOME=$E2E_TMP/home
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
export XDG_RUNTIME_DIR=$E2E_TMP/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=sway
export QT_QPA_PLATFORM=wayland
export LANG=C.UTF-8
WL_DBUS_SERVICES=${WL_DBUS_SERVICES:-$E2E_TMP/dbus-services}
mkdir -p "$WL_DBUS_SERVICES"
E2E_PIDS=()
APP_PID=""
WL_SESSION_PID=""
WL_BUS_PID=""
WL_BAR_PID=""
WL_OUTPUT=HEADLESS-1

e2e_fail() {
  echo "[$E2E_NAME] FAIL: $*"
  if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    wl_shot failure >/dev/null 2>&1 || true
    wl_tree >"$E2E_ARTIFACTS/failure-tree.json" 2>/dev/null || true
  fi
  local log
  for log in "$E2E_ARTIFACTS"/*.log; do
    [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 20 "$log"; }
  done
  exit 1
}

wl_cleanup() {
  local pid
  for pid in "$APP_PID" "$WL_BAR_PID" "${E2E_PIDS[@]}"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
  for pid in "$APP_PID" "$WL_BAR_PID" "${E2E_PIDS[@]}"; do
    [ -n "$pid" ] && wait "$pid" 2>/dev/null || true
  done
  # The compositor last, once its clients are gone, then the bus: dbus-run-session
  # leaves it running, and with it whatever it started (the portals).
  if [ -n "$WL_SESSION_PID" ]; then
    swaymsg exit >/dev/null 2>&1 || kill "$WL_SESSION_PID" 2>/dev/null || true
    e2e_wait 10 wl_gone "$WL_SESSION_PID" || kill -9 "$WL_SESSION_PID" 2>/dev/null || true
  fi
  if [ -n "$WL_BUS_PID" ]; then
    kill "$WL_BUS_PID" 2>/dev/null || true
    e2e_wait 10 wl_gone "$WL_BUS_PID" || kill -9 "$WL_BUS_PID" 2>/dev/null || true
  fi
  wait 2>/dev/null || true
  # The document portal mounts its file system in the runtime folder.
  if grep -qF " $XDG_RUNTIME_DIR/doc " /proc/mounts; then
    fusermount3 -u -z "$XDG_RUNTIME_DIR/doc" 2>/dev/null || true
  fi
  rm -rf "$E2E_TMP"
}
trap wl_cleanup EXIT
# A journey stopped from outside (ctest's timeout, ^C) still stops its session and bus.
trap 'exit 1' TERM INT HUP
# Gone, or only a zombie that nobody reaps.
wl_gone() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) || return 0
  [[ $state == Z* ]]
}

# e2e_wait TIMEOUT_SECONDS COMMAND...: polls until COMMAND succeeds.
e2e_wait() {
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

wl_run() { "$@"; }

wl_start() {
  command -v sway >/dev/null || e2e_fail "no sway here: scripts/deps test installs it"
  local tool
  for tool in swaybar swaymsg wayvnc wtype grim wl-paste pipewire wireplumber dbus-run-session jq convert; do
    command -v "$tool" >/dev/null || e2e_fail "no $tool here: scripts/deps test installs it"
  done
  cat >"$E2E_TMP/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=$XDG_RUNTIME_DIR</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$WL_DBUS_SERVICES</servicedir>
  <standard_session_servicedirs/>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
  # Run by sway once it is up: the session's variables go to the bus (for what it
  # activates) and to a file the journey reads them from.
  cat >"$E2E_TMP/session-ready" <<EOF
#!/bin/sh
dbus-update-activation-environment WAYLAND_DISPLAY SWAYSOCK DISPLAY XDG_CURRENT_DESKTOP XDG_SESSION_TYPE
{ echo "WAYLAND_DISPLAY=\$WAYLAND_DISPLAY"; echo "SWAYSOCK=\$SWAYSOCK"; echo "DISPLAY=\$DISPLAY"
  echo "DBUS_SESSION_BUS_ADDRESS=\$DBUS_SESSION_BUS_ADDRESS"; } >"$E2E_TMP/session.env.part"
mv "$E2E_TMP/session.env.part" "$E2E_TMP/session.env"
EOF
  chmod +x "$E2E_TMP/session-ready"
  # The bar is defined here but started by wl_start_bar ("true" stands in for it), so
  # that a journey can start the program before the tray host.
  cat >"$E2E_TMP/sway.conf" <<EOF
xwayland enable
output $WL_OUTPUT mode ${WL_SIZE:-1280x800} position 0 0 scale 1 bg #505050 solid_color
focus_follows_mouse no
default_border normal
bar {
  id zzbar
  swaybar_command true
  position top
  height 28
  workspace_buttons no
  binding_mode_indicator no
  tray_output *
  tray_padding 2
  colors {
    background ${WL_BAR_BG:-#000000}
  }
}
exec $E2E_TMP/session-ready
EOF
  # The program's platform is not the session's: what the bus activates (the portal
  # and its backends) picks its own.
  env -u QT_QPA_PLATFORM WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    dbus-run-session --config-file="$E2E_TMP/bus.conf" -- sway -c "$E2E_TMP/sway.conf" \
    >"$E2E_ARTIFACTS/sway.log" 2>&1 &
  WL_SESSION_PID=$!
  e2e_wait 30 wl_session_settled || e2e_fail "sway did not start in time (see sway.log)"
  kill -0 "$WL_SESSION_PID" 2>/dev/null || e2e_fail "sway exited (see sway.log)"
  set -a
  # shellcheck disable=SC1091
  source "$E2E_TMP/session.env"
  set +a
  e2e_wait 10 swaymsg -t get_version || e2e_fail "sway does not answer on $SWAYSOCK"
  WL_BUS_PID=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.DBus | awk '/uint32/ { print $2 }')

  pipewire >"$E2E_ARTIFACTS/pipewire.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait 20 test -S "$XDG_RUNTIME_DIR/pipewire-0" || e2e_fail "pipewire did not start"
  wireplumber >"$E2E_ARTIFACTS/wireplumber.log" 2>&1 &
  E2E_PIDS+=($!)
  # wayvnc gives the seat a pointer and a keyboard (virtual devices); the socket keeps
  # it off the network and out of other runs' way.
  wayvnc --unix-socket "$XDG_RUNTIME_DIR/wayvnc" >"$E2E_ARTIFACTS/wayvnc.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait 20 wl_seat_has pointer || e2e_fail "the seat has no pointer (see wayvnc.log)"
  e2e_wait 20 wl_seat_has keyboard || e2e_fail "the seat has no keyboard (see wayvnc.log)"
  e2e_log "sway on $WAYLAND_DISPLAY, X on ${DISPLAY:-none}"
}
# Succeeds once the session is up, and also as soon as it has exited, so that a dead
# try is not waited out; the caller tells the two apart.
wl_session_settled() { test -s "$E2E_TMP/session.env" || ! kill -0 "$WL_SESSION_PID" 2>/dev/null; }
wl_seat_has() { swaymsg -t get_inputs -r | jq -e --arg t "$1" 'any(.[]; .type == $t)'; }

wl_start_bar() {
  swaybar -b zzbar >"$E2E_ARTIFACTS/swaybar.log" 2>&1 &
  WL_BAR_PID=$!
  e2e_wait 20 wl_bus_has org.kde.StatusNotifierWatcher || e2e_fail "swaybar's tray did not come up"
}
wl_stop_bar() {
  [ -n "$WL_BAR_PID" ] || return 0
  kill "$WL_BAR_PID" 2>/dev/null || true
  wait "$WL_BAR_PID" 2>/dev/null || true
  WL_BAR_PID=""
}
wl_bus_has() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" | grep -q 'boolean true'
}

# wl_add_output WxH SCALE: prints the new output's name.
wl_add_output() {
  local before after name x
  before=$(swaymsg -t get_outputs -r | jq -r '.[].name' | sort)
  swaymsg create_output >/dev/null
  e2e_wait 10 wl_output_count_is $(($(echo "$before" | wc -l) + 1)) || e2e_fail "no new output"
  after=$(swaymsg -t get_outputs -r | jq -r '.[].name' | sort)
  name=$(comm -13 <(echo "$before") <(echo "$after") | head -1)
  x=$(swaymsg -t get_outputs -r | jq --arg n "$name" '[.[] | select(.name != $n) | .rect.x + .rect.width] | max')
  swaymsg output "$name" mode "$1" position "$x" 0 scale "${2:-1}" >/dev/null
  echo "$name"
}
wl_output_count_is() { [ "$(swaymsg -t get_outputs -r | jq length)" -eq "$1" ]; }
wl_output_scale() { swaymsg output "$1" scale "$2" >/dev/null; }

# wl_app_start [ARGS...]: starts the program with the fixture folder set beforehand.
wl_app_start() {
  "$ZZ_BINARY" "$@" >"$E2E_ARTIFACTS/app.log" 2>&1 &
  APP_PID=$!
}
wl_app_running() { kill -0 "$APP_PID" 2>/dev/null; }

# Writes the settings file so the program shows FOLDER.
e2e_set_folder() {
  mkdir -p "$XDG_CONFIG_HOME/zivozorid"
  printf '{ "folder": "%s" }\n' "$1" >"$XDG_CONFIG_HOME/zivozorid/defaults.json"
}

# Solid-colour PNG fixtures: e2e_png PATH COLOR [WxH]
e2e_png() { convert -size "${3:-320x200}" "xc:$2" "$1"; }

wl_move() { swaymsg seat seat0 cursor set "$1" "$2" >/dev/null; }
wl_press() { swaymsg seat seat0 cursor press "${1:-button1}" >/dev/null; }
wl_release() { swaymsg seat seat0 cursor release "${1:-button1}" >/dev/null; }
wl_click() { wl_move "$1" "$2" && wl_press "${3:-button1}" && wl_release "${3:-button1}"; }

wl_type() { wtype -- "$1"; }
# wl_key KEY...: each KEY a key name, or modifiers joined to it with "+" (ctrl+c).
wl_key() {
  local combo args mods key m
  for combo in "$@"; do
    args=() mods=()
    IFS=+ read -ra mods <<<"$combo"
    key=${mods[-1]}
    unset 'mods[-1]'
    for m in "${mods[@]}"; do args+=(-M "$m"); done
    args+=(-k "$key")
    for m in "${mods[@]}"; do args+=(-m "$m"); done
    wtype "${args[@]}"
  done
}

wl_shot() {
  grim "$E2E_ARTIFACTS/$1.png"
  echo "$E2E_ARTIFACTS/$1.png"
}

wl_clipboard_types() { wl-paste --list-types; }
wl_paste() { wl-paste --no-newline --type "$1"; }

wl_tree() { swaymsg -t get_tree -r; }
wl_window_rect() {
  wl_tree | jq -er --arg a "$1" --arg t "${2:-}" '
    first(.. | objects | select(.app_id? == $a and .visible == true and ($t == "" or .name == $t)))
    | "\(.rect.x) \(.rect.y) \(.rect.width) \(.rect.height)"'
}
wl_window_visible() { wl_window_rect "$@" >/dev/null; }
wl_window_hidden() { ! wl_window_rect "$@" >/dev/null 2>&1; }
wl_focused_app_id() { wl_tree | jq -er 'first(.. | objects | select(.focused? == true)) | .app_id // empty'; }

wl_bar_rect() {
  local w
  w=$(swaymsg -t get_outputs -r | jq -r --arg o "$WL_OUTPUT" '.[] | select(.name == $o) | .rect.width')
  echo "0 0 $w 28"
}

# Our icon in the bar: the bounding box of whatever differs from the bar's colour,
# in a screenshot at one pixel per layout point.
wl_tray_icon_rect() {
  local bx by bw bh file=$E2E_TMP/bar.png geometry
  read -r bx by bw bh < <(wl_bar_rect)
  grim -s 1 -g "$bx,$by ${bw}x$bh" "$file" || return 1
  geometry=$(convert "$file" -bordercolor "${WL_BAR_BG:-#000000}" -border 1 -fuzz 6% -trim \
    -format '%w %h %X %Y' info: 2>/dev/null) || return 1
  local w h x y
  read -r w h x y <<<"$geometry"
  # A bar with nothing on it trims to a single pixel.
  [ "$w" -gt 4 ] && [ "$h" -gt 4 ] || return 1
  echo "$((bx + ${x#+} - 1)) $((by + ${y#+} - 1)) $w $h"
}

# wl_near FILE COLOR FUZZ OUTPUT...: the picture white where it is near COLOR, black
# elsewhere, written as OUTPUT says.
wl_near() {
  local file=$1 color=$2 fuzz=$3; shift 3
  convert "$file" -alpha off -fuzz "$fuzz" -transparent "$color" -alpha extract -negate "$@"
}

# Fraction (0..1) of pixels near COLOR (e.g. "#ff0000") in a rectangle of the layout.
wl_color_fraction() {
  local file=$E2E_TMP/crop.png
  grim -s 1 -g "$1,$2 ${3}x$4" "$file"
  wl_near "$file" "$5" 12% -format '%[fx:mean]' info:
}
wl_color_is() {
  local f; f=$(wl_color_fraction "$1" "$2" "$3" "$4" "$5")
  awk -v f="$f" -v op="$6" -v v="$7" 'BEGIN { exit !((op == ">" && f > v) || (op == "<" && f < v)) }'
}
wl_focused_is() { [ "$(wl_focused_app_id)" = "$1" ]; }

# True once a StatusNotifierItem is registered with the bar's watcher.
wl_tray_item_registered() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:RegisteredStatusNotifierItems | grep -q 'string "'
}

# wl_bar_colour COLOR: the bar's background from now on.
wl_bar_colour() {
  swaymsg bar zzbar colors background "$1" >/dev/null
  WL_BAR_BG=$1
}

# The first registered item's "SERVICE PATH".
wl_tray_item() {
  local entry
  entry=$(dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:RegisteredStatusNotifierItems | sed -n 's/.*string "\(.*\)"/\1/p' | head -1)
  [ -n "$entry" ] || return 1
  case "$entry" in
    */*) echo "${entry%%/*} /${entry#*/}" ;;
    *) echo "$entry /StatusNotifierItem" ;;
  esac
}

# The item's menu as the tray host reads it (com.canonical.dbusmenu): "ID LABEL" for
# each item at the top, in order; separators are left out.
wl_tray_menu() {
  local service path menu
  read -r service path < <(wl_tray_item) || return 1
  menu=$(dbus-send --session --print-reply --dest="$service" "$path" org.freedesktop.DBus.Properties.Get \
    string:org.kde.StatusNotifierItem string:Menu | sed -n 's/.*object path "\(.*\)"/\1/p')
  [ -n "$menu" ] || return 1
  dbus-send --session --print-reply --dest="$service" "$menu" com.canonical.dbusmenu.GetLayout \
    int32:0 int32:1 array:string: | awk '
      /variant +struct \{/ { want_id = 1; next }
      want_id && /int32/ { id = $2; want_id = 0; next }
      /string "label"/ { getline; if (match($0, /string ".*"/)) {
        label = substr($0, RSTART + 8, RLENGTH - 9); if (label != "") print id, label } }'
}

# wl_tray_menu_click ID: chooses the menu item, as the tray host does.
wl_tray_menu_click() {
  local service path menu
  read -r service path < <(wl_tray_item) || return 1
  menu=$(dbus-send --session --print-reply --dest="$service" "$path" org.freedesktop.DBus.Properties.Get \
    string:org.kde.StatusNotifierItem string:Menu | sed -n 's/.*object path "\(.*\)"/\1/p')
  dbus-send --session --print-reply --dest="$service" "$menu" com.canonical.dbusmenu.Event \
    int32:"$1" string:clicked variant:int32:0 uint32:0 >/dev/null
}

# wl_start_colour_scheme N: a stand-in for the portal's Settings on the bus (in place
# of the real portal) that tells the desktop's colour preference: 0 none, 1 dark,
# 2 light. Start it before the program; wl_colour_scheme N switches it later.
wl_start_colour_scheme() {
  : "${ZZ_PORTAL_SETTINGS:?ZZ_PORTAL_SETTINGS must name the stand-in portal helper}"
  mkfifo "$E2E_TMP/portal-settings.in"
  "$ZZ_PORTAL_SETTINGS" <"$E2E_TMP/portal-settings.in" >"$E2E_ARTIFACTS/portal-settings.log" 2>&1 &
  E2E_PIDS+=($!)
  exec {WL_PORTAL_FD}>"$E2E_TMP/portal-settings.in"
  wl_colour_scheme "$1"
  e2e_wait 10 wl_bus_has org.freedesktop.portal.Desktop || e2e_fail "the stand-in portal did not start"
}
wl_colour_scheme() { echo "color-scheme $1" >&"$WL_PORTAL_FD"; }

# wl_icon_bands X Y W H COLOR: how many separate runs of pixels near COLOR the middle
# row of the rectangle crosses: a ring is crossed twice, a ring with an outline of
# that colour on both sides four times.
wl_icon_bands() {
  local file=$E2E_TMP/row.png
  grim -s 1 -g "$1,$(($2 + $4 / 2)) ${3}x1" "$file" || return 1
  wl_near "$file" "$5" 25% -depth 8 txt:- | awk -F'[ ,:]+' 'NR > 1 {
      on = ($0 ~ /#FFFFFF|gray\(255\)/); if (on && !was) n++; was = on } END { print n + 0 }'
}
