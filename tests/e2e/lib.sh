# Shared set-up for the end-to-end journeys: a private X server with a tray host,
# a scratch HOME, and the real program. Source it, then call e2e_start.
set -euo pipefail

: "${ZZ_BINARY:?ZZ_BINARY must name the built program}"
# E2E_WM names a window manager to run the journey under (e.g. openbox); its
# artifacts go beside those of the bare server's run.
E2E_NAME=$(basename "${BASH_SOURCE[1]:-$0}" .sh)${E2E_WM:+.$E2E_WM}
E2E_ARTIFACTS=${ZZ_ARTIFACTS:-/tmp/zivozorid-e2e}/$E2E_NAME
mkdir -p "$E2E_ARTIFACTS"
E2E_TMP=$(mktemp -d /tmp/zz-e2e.XXXXXX)
export HOME=$E2E_TMP/home
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
export XDG_RUNTIME_DIR=$E2E_TMP/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
export QT_QPA_PLATFORM=xcb
export LANG=C.UTF-8
E2E_PIDS=()
APP_PID=""
E2E_XVFB_PID=""
E2E_SCREEN=${E2E_SCREEN:-1280x800x24}

e2e_log() { echo "[$E2E_NAME] $*"; }

e2e_fail() {
  echo "[$E2E_NAME] FAIL: $*"
  e2e_shot "failure" || true
  local log
  for log in "$E2E_ARTIFACTS"/*.log; do
    [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 20 "$log"; }
  done
  exit 1
}

e2e_cleanup() {
  local pid
  for pid in "$APP_PID" "${E2E_PIDS[@]}"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
  # The X server last, once its clients are gone, so that none logs losing it.
  for pid in "$APP_PID" "${E2E_PIDS[@]}"; do
    [ -n "$pid" ] && wait "$pid" 2>/dev/null || true
  done
  [ -n "$E2E_XVFB_PID" ] && kill "$E2E_XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

# e2e_wait TIMEOUT_SECONDS COMMAND...: polls until COMMAND succeeds.
e2e_wait() {
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

e2e_start_x() {
  # Xvfb picks a free display itself and tells which, so parallel runs never share one.
  # -noreset: by default the server resets when its last client leaves, and drops any
  # client still in its connection handshake then; the readiness probe below is such
  # a last client, and the tray host, starting right after it, was dropped now and then.
  local numfile=$E2E_TMP/display
  Xvfb -displayfd 3 -screen 0 "$E2E_SCREEN" -nolisten tcp -noreset 3>"$numfile" \
    >"$E2E_ARTIFACTS/xvfb.log" 2>&1 &
  E2E_XVFB_PID=$!
  e2e_wait 30 test -s "$numfile" || e2e_fail "Xvfb did not start"
  export DISPLAY=:$(head -1 "$numfile")
  # The number is written before every client can connect on a loaded machine.
  e2e_wait 30 xdpyinfo || e2e_fail "Xvfb did not accept clients"
  [ -z "${E2E_WM:-}" ] || e2e_start_wm
  # E2E_NO_TRAY=1: a desktop without any tray.
  [ -n "${E2E_NO_TRAY:-}" ] || e2e_start_tray
}

# Every real X11 desktop has a window manager, which moves the focus and the
# activation on its own; the bare server never does.
e2e_start_wm() {
  case "$E2E_WM" in
    openbox) openbox --sm-disable >"$E2E_ARTIFACTS/wm.log" 2>&1 & ;;
    *) e2e_fail "no such window manager here: $E2E_WM" ;;
  esac
  E2E_PIDS+=($!)
  e2e_wait 20 e2e_wm_running || e2e_fail "$E2E_WM did not start"
}
# A running window manager names its check window on the root window.
e2e_wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }

e2e_start_tray() {
  # A bar at the top right, white (so the dark ring shows) unless E2E_TRAY_TINT
  # names another colour.
  trayer --edge top --align right --widthtype request --height 28 --transparent true \
    --alpha 0 --tint "${E2E_TRAY_TINT:-0xffffff}" --SetDockType true --expand true >"$E2E_ARTIFACTS/trayer.log" 2>&1 &
  local pid=$!
  E2E_PIDS+=("$pid")
  e2e_wait 20 e2e_tray_settled "$pid" && kill -0 "$pid" 2>/dev/null || e2e_fail "trayer did not start"
}

# Succeeds once trayer PID shows its window, and also as soon as it has exited, so
# a dead try is not waited out; the caller tells the two apart.
e2e_tray_settled() { ! kill -0 "$1" 2>/dev/null || xdotool search --class trayer; }

# e2e_start_app [ARGS...]: starts the program with the fixture folder set beforehand.
e2e_start_app() {
  "$ZZ_BINARY" "$@" >"$E2E_ARTIFACTS/app.log" 2>&1 &
  APP_PID=$!
}

e2e_app_running() { kill -0 "$APP_PID" 2>/dev/null; }

# Writes the settings file so the program shows FOLDER.
e2e_set_folder() {
  mkdir -p "$XDG_CONFIG_HOME/zivozorid"
  printf '{ "folder": "%s" }\n' "$1" >"$XDG_CONFIG_HOME/zivozorid/defaults.json"
}

e2e_shot() {
  import -display "$DISPLAY" -window root "$E2E_ARTIFACTS/$1.png" 2>/dev/null
  echo "$E2E_ARTIFACTS/$1.png"
}

# The tray icon's window (the program's window docked inside trayer): "X Y W H".
e2e_tray_icon_geometry() {
  local tray line
  for tray in $(xdotool search --class trayer); do
    line=$(xwininfo -tree -id "$tray" 2>/dev/null | grep '("zivozorid"' | head -1) || true
    [ -n "$line" ] || continue
    # e.g.  0x400006 "zivozorid": ("zivozorid" "zivozorid")  22x26+0+0  +1257+1
    if [[ $line =~ ([0-9]+)x([0-9]+)[+-][0-9]+[+-][0-9]+\ +\+(-?[0-9]+)\+(-?[0-9]+) ]]; then
      echo "${BASH_REMATCH[3]} ${BASH_REMATCH[4]} ${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
      return 0
    fi
  done
  return 1
}

# Fraction (0..1) of pixels darker than LEVEL (default 50%) in a rectangle of the screen.
e2e_dark_fraction() {
  local x=$1 y=$2 w=$3 h=$4 level=${5:-50%} file=$E2E_TMP/crop.png
  import -display "$DISPLAY" -window root -crop "${w}x${h}+${x}+${y}" "$file" 2>/dev/null
  convert "$file" -colorspace Gray -threshold "$level" -negate -format '%[fx:mean]' info:
}

# Moves the pointer and waits until the server has it there. Not `mousemove --sync`:
# it waits for a motion event, and stalls about 15 s when the pointer is already
# on the target.
e2e_move() {
  xdotool mousemove "$1" "$2"
  e2e_wait 10 e2e_pointer_at "$1" "$2" || e2e_fail "the pointer did not reach $1,$2"
}
e2e_pointer_at() { [ "$(xdotool getmouselocation --shell | head -2 | tr '\n' ' ')" = "X=$1 Y=$2 " ]; }

e2e_click() { e2e_move "$1" "$2" && xdotool click 1; }

# The panel's window id, once mapped.
e2e_panel_window() { xdotool search --onlyvisible --name '^zivozorid$' | head -1; }

# Fraction (0..1) of pixels near COLOR (e.g. "#ff0000") in a rectangle of the screen.
e2e_color_fraction() {
  local x=$1 y=$2 w=$3 h=$4 color=$5 file=$E2E_TMP/crop.png
  import -display "$DISPLAY" -window root -crop "${w}x${h}+${x}+${y}" "$file" 2>/dev/null
  convert "$file" -alpha off -fuzz 12% -fill black +opaque "$color" -fill white -opaque "$color" \
    -colorspace Gray -format '%[fx:mean]' info:
}

# True when the fraction of COLOR in the rectangle compares as asked: e2e_has_color X Y W H COLOR '>' 0.01
e2e_color_is() {
  local f; f=$(e2e_color_fraction "$1" "$2" "$3" "$4" "$5")
  awk -v f="$f" -v op="$6" -v v="$7" 'BEGIN { exit !((op == ">" && f > v) || (op == "<" && f < v)) }'
}

# "X Y W H" of the visible panel.
e2e_panel_geometry() {
  local w; w=$(e2e_panel_window) || return 1
  [ -n "$w" ] || return 1
  xdotool getwindowgeometry --shell "$w" | awk -F= '
    /^X=/ {x=$2} /^Y=/ {y=$2} /^WIDTH=/ {w=$2} /^HEIGHT=/ {h=$2}
    END { if (w == "") exit 1; print x, y, w, h }'
}

e2e_panel_hidden() { [ -z "$(e2e_panel_window)" ]; }

# e2e_open_panel [SECONDS]: clicks the tray icon and waits for the panel. Sets
# ix iy iw ih (the icon), px py pw ph (the panel) and gx gy gw gh (the grid's area
# below the tabs). With SECONDS, the icon is clicked again until the panel shows, for
# that long: right after launch a click may come before the panel is built, and a
# click in the 0.4 s after a press outside hid the panel is held back.
e2e_open_panel() {
  e2e_wait 15 e2e_tray_icon_geometry || e2e_fail "no tray icon"
  read -r ix iy iw ih < <(e2e_tray_icon_geometry)
  if [ -n "${1:-}" ]; then
    e2e_wait "$1" e2e_icon_click_shows_panel || e2e_fail "the icon did not show the panel"
  else
    e2e_click $((ix + iw / 2)) $((iy + ih / 2))
    e2e_wait 10 e2e_panel_geometry || e2e_fail "the panel did not appear"
  fi
  read -r px py pw ph < <(e2e_panel_geometry)
  gx=$px gy=$((py + 110)) gw=$pw gh=$((ph - 120))
}
e2e_icon_click_shows_panel() { e2e_click $((ix + iw / 2)) $((iy + ih / 2)) && e2e_wait 2 e2e_panel_geometry; }

# Solid-colour PNG fixtures: e2e_png PATH COLOR [WxH]
e2e_png() { convert -size "${3:-320x200}" "xc:$2" "$1"; }

# A short H.264 movie fixture: e2e_movie PATH SECONDS [WxH]
e2e_movie() {
  ffmpeg -nostdin -loglevel error -f lavfi -i "color=c=${4:-green}:size=${3:-320x240}:rate=10" \
    -t "$2" -c:v libx264 -pix_fmt yuv420p "$1"
}
