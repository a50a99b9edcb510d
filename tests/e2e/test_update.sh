#!/usr/bin/env bash
# Self-update over HTTPS from a server on the loopback interface with a throwaway
# certificate. Four portable installs of build 1 run at once, each asking its own
# feed that offers build 2: a good archive (it replaces itself and the relaunched
# program is build 2), one with a tampered file, one signed by another key and a
# zip-slip archive (those stay as they were, still running, and ask again when
# told). Then the updated program's manual check says it is up to date. The good
# journey's builds 1 and 2 are made by scripts/release, as a maintainer makes them.
source "$(dirname "$0")/lib.sh"

build_dir=$(dirname "$ZZ_BINARY")
www=$E2E_TMP/www
mkdir -p "$www"

# Keys, certificate, server.
minisign -G -W -f -p "$E2E_TMP/key.pub" -s "$E2E_TMP/key" >/dev/null
minisign -G -W -f -p "$E2E_TMP/other.pub" -s "$E2E_TMP/other" >/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 \
  -addext subjectAltName=IP:127.0.0.1 -keyout "$E2E_TMP/tls.key" -out "$E2E_TMP/tls.crt" 2>/dev/null
python3 - "$www" "$E2E_TMP/tls.crt" "$E2E_TMP/tls.key" "$E2E_TMP/port" "$E2E_ARTIFACTS/requests.log" \
  >"$E2E_ARTIFACTS/server.log" 2>&1 <<'PY' &
import http.server, os, ssl, sys
root, cert, key, portfile, log = sys.argv[1:]
class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **k):
        super().__init__(*a, directory=root, **k)
    def log_message(self, fmt, *args):
        with open(log, "a") as f:
            f.write(self.path + "\n")
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(portfile + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(portfile + ".tmp", portfile)
server.serve_forever()
PY
E2E_PIDS+=($!)
e2e_wait 20 test -s "$E2E_TMP/port" || e2e_fail "the HTTPS server did not start"
base=https://127.0.0.1:$(cat "$E2E_TMP/port")/
export SSL_CERT_FILE=$E2E_TMP/tls.crt

# make_bundle DIR BUILD SECRET_KEY: this build's program as a portable install.
make_bundle() {
  cmake --install "$build_dir" --prefix "$1" --strip >/dev/null
  printf '{ "version": "0.1.0", "build": "%s", "updateBaseURL": "https://zivozorid.invalid/" }\n' "$2" \
    >"$1/share/zivozorid/info.json"
  cp "$E2E_TMP/key.pub" "$1/share/zivozorid/update.pub"
  "$ZZ_SOURCE_DIR/scripts/sign-bundle" "$1" "$3"
}
tree_sum() { (cd "$1" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum | sha256sum); }

# offer NAME: the feed and archive under $www/NAME/, from the bundle in $E2E_TMP/offer-NAME.
offer() {
  mkdir -p "$www/$1/update"
  (cd "$E2E_TMP/offer-$1" && zip -q -r -X "$www/$1/zivozorid-2.zip" zivozorid)
  printf '{"build": 2, "url": "%s%s/zivozorid-2.zip"}\n' "$base" "$1" >"$www/$1/update/zivozorid.json"
}

# release BUILD OUTDIR: this build's program released for the server's good/ folder.
release() {
  ZZ_RELEASE_BUILD_DIR=$build_dir ZZ_RELEASE_BASE_URL=${base}good/ \
    "$ZZ_SOURCE_DIR/scripts/release" "$E2E_TMP/key" "$1" "$2" >>"$E2E_ARTIFACTS/release.log" 2>&1 \
    || e2e_fail "scripts/release $1 failed"
}
release 2 "$www/good"
release 1 "$E2E_TMP/release-1"
mkdir -p "$E2E_TMP/offer-good"
(cd "$E2E_TMP/offer-good" && unzip -q "$www/good/zivozorid-2.zip")
# The package of the same program is one the package manager keeps current.
deb=$E2E_TMP/release-1/zivozorid_0.1.0-1_amd64.deb
info=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/zivozorid/info.json)
[[ $info == *'"packaged": true'* ]] || e2e_fail "the package is not marked as packaged: $info"
[[ $(dpkg-deb -c "$deb") != *update.pub* ]] || e2e_fail "the package carries an update key"
e2e_log "scripts/release made builds 1 and 2"
make_bundle "$E2E_TMP/offer-tampered/zivozorid" 2 "$E2E_TMP/key"
echo "# changed after signing" >>"$E2E_TMP/offer-tampered/zivozorid/share/applications/zivozorid.desktop"
offer tampered
make_bundle "$E2E_TMP/offer-otherkey/zivozorid" 2 "$E2E_TMP/other"
offer otherkey
mkdir -p "$www/slip/update"
cp "$www/good/zivozorid-2.zip" "$www/slip/zivozorid-2.zip"
python3 - "$www/slip/zivozorid-2.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "a") as z:
    z.writestr(zipfile.ZipInfo("zivozorid/../../../../escaped"), "x")
PY
printf '{"build": "2", "url": "%sslip/zivozorid-2.zip"}\n' "$base" >"$www/slip/update/zivozorid.json"

e2e_start_x
declare -A pid sum
journeys=(good tampered otherkey slip)
for j in "${journeys[@]}"; do
  home=$E2E_TMP/$j
  install="$home/apps/my \$apps 'q'/zivozorid"
  mkdir -p "$home/shots" "$home/run" "$home/tmp" "$home/.config/zivozorid" && chmod 700 "$home/run"
  if [ "$j" = good ]; then
    # The released zip, unpacked where the user chose; it asks the address it was
    # released for.
    mkdir -p "$(dirname "$install")"
    (cd "$(dirname "$install")" && unzip -q "$E2E_TMP/release-1/zivozorid-1.zip")
    version=$("$install/bin/zivozorid" --version)
    [ "$version" = "zivozorid 0.1.0 (build 1)" ] || e2e_fail "release 1: --version says '$version'"
    printf '{ "folder": "%s" }\n' "$home/shots" >"$home/.config/zivozorid/defaults.json"
  else
    make_bundle "$install" 1 "$E2E_TMP/key"
    printf '{ "folder": "%s", "updateBaseURL": "%s%s/" }\n' "$home/shots" "$base" "$j" \
      >"$home/.config/zivozorid/defaults.json"
  fi
  sum[$j]=$(tree_sum "$install")
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/run \
    TMPDIR=$home/tmp QT_LOGGING_RULES="zivozorid.update.debug=true" \
    "$install/bin/zivozorid" >"$E2E_ARTIFACTS/app-$j.log" 2>&1 &
  pid[$j]=$!
  E2E_PIDS+=(${pid[$j]})
done
e2e_log "four installs of build 1 started; the first check comes after a minute"

asked() { grep -c "^/$1/$2\$" "$E2E_ARTIFACTS/requests.log" 2>/dev/null; }
asked_at_least() { [ "$(asked "$1" "$2")" -ge "$3" ]; }
for j in "${journeys[@]}"; do
  e2e_wait 150 asked_at_least "$j" zivozorid-2.zip 1 || e2e_fail "$j: the archive was not fetched"
done

# The good one quits, is replaced, and build 2 runs from the same place.
good="$E2E_TMP/good/apps/my \$apps 'q'/zivozorid"
e2e_wait 60 bash -c "! kill -0 ${pid[good]}" || e2e_fail "good: the program did not quit to update"
runs_from() {
  local p
  for p in $(pgrep -x zivozorid); do
    [ "$(readlink "/proc/$p/exe")" = "$1/bin/zivozorid" ] && { echo "$p"; return 0; }
  done
  return 1
}
e2e_wait 30 runs_from "$good" || e2e_fail "good: the new program was not started"
relaunched=$(runs_from "$good")
E2E_PIDS+=("$relaunched")
version=$("$good/bin/zivozorid" --version)
[ "$version" = "zivozorid 0.1.0 (build 2)" ] || e2e_fail "good: --version says '$version'"
[ "$(tree_sum "$good")" = "$(tree_sum "$E2E_TMP/offer-good/zivozorid")" ] || e2e_fail "good: not the offered bundle"
leftovers=$(ls -A "$(dirname "$good")")
[ "$leftovers" = zivozorid ] || e2e_fail "good: left beside the install: $leftovers"
ls -d "$E2E_TMP/good/tmp"/KWBUpdate-* >/dev/null || e2e_fail "good: no work folder kept"
e2e_log "good: replaced and relaunched as build 2 (pid $relaunched)"

# The others install nothing and keep running, untouched.
for j in tampered otherkey slip; do
  install="$E2E_TMP/$j/apps/my \$apps 'q'/zivozorid"
  kill -0 "${pid[$j]}" || e2e_fail "$j: the program quit"
  [ "$(tree_sum "$install")" = "${sum[$j]}" ] || e2e_fail "$j: the installed bundle changed"
  [ "$(ls -A "$(dirname "$install")")" = zivozorid ] || e2e_fail "$j: something beside the install"
done
[ ! -e "$E2E_TMP/escaped" ] && [ ! -e "$E2E_TMP/tampered/escaped" ] && [ ! -e "$E2E_TMP/slip/escaped" ] \
  || e2e_fail "slip: a file escaped the work folder"
e2e_log "tampered, other key, zip slip: nothing installed, still running"

# tray_icon PID: "X Y W H" of that program's icon in the tray.
tray_icon() {
  local w
  for w in $(xdotool search --pid "$1" --name '^zivozorid$' 2>/dev/null); do
    xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
    xdotool getwindowgeometry --shell "$w" | awk -F= '/^X=/ {x=$2} /^Y=/ {y=$2}
      /^WIDTH=/ {w=$2} /^HEIGHT=/ {h=$2} END { if (w == "" || w > 64) exit 1; print x, y, w, h }' && return 0
  done
  return 1
}
visible_windows() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l; }
more_windows() { [ "$(visible_windows "$1")" -gt "$2" ]; }
# manual_check PID: the status menu's update item, chosen with the keyboard.
manual_check() {
  e2e_wait 20 tray_icon "$1" || e2e_fail "no tray icon for pid $1"
  read -r x y w h < <(tray_icon "$1")
  local before; before=$(visible_windows "$1")
  xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 3
  e2e_wait 10 more_windows "$1" "$before" || e2e_fail "no status menu for pid $1"
  xdotool key Up Up Return
}

# A rejected update left the checker free: a manual check asks the feed again.
manual_check "${pid[tampered]}"
e2e_wait 30 asked_at_least tampered update/zivozorid.json 2 || e2e_fail "tampered: the feed was not asked again"
e2e_wait 60 asked_at_least tampered zivozorid-2.zip 2 || e2e_fail "tampered: the archive was not fetched again"
kill "${pid[tampered]}" "${pid[otherkey]}" "${pid[slip]}"

# Build 2 asks its feed, which offers build 2: up to date, and it says so.
before_alert=$(visible_windows "$relaunched")
manual_check "$relaunched"
e2e_wait 30 asked_at_least good update/zivozorid.json 2 || e2e_fail "good: the manual check did not ask"
# The alert: a new window of that program, and the message it was given.
alert_shown() {
  grep -q "alert: 최신 버전이에요 (0.1.0)" "$E2E_ARTIFACTS/app-good.log" &&
    [ "$(visible_windows "$relaunched")" -gt "$1" ]
}
e2e_wait 30 alert_shown "$before_alert" || e2e_fail "no up-to-date alert"
e2e_shot up-to-date >/dev/null
e2e_log "ok"
