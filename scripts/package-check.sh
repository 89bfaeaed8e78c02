#!/usr/bin/env bash
# Builds the Debian packages in the given build folder and checks what they hold by unpacking
# them into a throwaway root (no installation on this machine).
set -euo pipefail
build="$(cd "${1:?build folder}" && pwd)"
out="$build/packages"
rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)

root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
fail() { echo "package check: $*" >&2; exit 1; }

client=("$out"/kaz_*.deb)
server=("$out"/kaz-server_*.deb)
[ -f "${client[0]}" ] || fail "no kaz package in $out"
[ -f "${server[0]}" ] || fail "no kaz-server package in $out"

for deb in "${client[0]}" "${server[0]}"; do
  dpkg-deb --info "$deb" >/dev/null || fail "$deb is not a valid package"
  [ -n "$(dpkg-deb -f "$deb" Depends)" ] || fail "$deb declares no dependencies"
  dpkg -x "$deb" "$root"
done

for file in usr/bin/kaz usr/share/applications/kaz.desktop \
  usr/share/icons/hicolor/scalable/apps/kaz.svg usr/bin/kaz-server \
  usr/lib/systemd/system/kaz-server.service etc/default/kaz-server; do
  [ -e "$root/$file" ] || fail "missing /$file"
done
[ -x "$root/usr/bin/kaz" ] && [ -x "$root/usr/bin/kaz-server" ] || fail "programs not executable"
grep -qx 'Exec=kaz' "$root/usr/share/applications/kaz.desktop" || fail "desktop entry does not run kaz"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/kaz.desktop"
fi

unit="$root/usr/lib/systemd/system/kaz-server.service"
for line in 'User=kaz-server' 'EnvironmentFile=/etc/default/kaz-server' 'UMask=0077' \
  'StateDirectoryMode=0700'; do
  grep -qx "$line" "$unit" || fail "service lacks $line"
done
grep -q '^KAZ_LISTEN=' "$root/etc/default/kaz-server" || fail "no address in /etc/default/kaz-server"
grep -q '^KAZ_DB=' "$root/etc/default/kaz-server" || fail "no database in /etc/default/kaz-server"

control="$(mktemp -d)"
dpkg-deb -e "${server[0]}" "$control"
grep -qx '/etc/default/kaz-server' "$control/conffiles" || fail "defaults file is not a conffile"
grep -q 'useradd --system' "$control/postinst" || fail "postinst does not create the service user"
grep -q 'kaz-server init-admin' "$control/postinst" || fail "postinst does not say how to create the first administrator"
rm -rf "$control"
# The service never fills the demo: its logins are published.
! grep -hv '^#' "$unit" "$root/etc/default/kaz-server" | grep -q -- '--demo' || fail "the service starts with --demo"
grep -qx 'RestartPreventExitStatus=3' "$unit" || fail "the service restarts on a newer database"

# The unpacked server starts on a new database without any user: every login is refused until
# init-admin has run, then the program's login is accepted. The database stays its owner's.
db="$root/kaz.db"
port=$((20000 + RANDOM % 20000))
"$root/usr/bin/kaz-server" --listen "127.0.0.1:$port" --db "$db" >"$root/server.out" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$root"' EXIT
for _ in $(seq 1 300); do
  grep -q '^listening on' "$root/server.out" && break
  sleep 0.1
done
grep -q '^listening on' "$root/server.out" || fail "the packaged server did not start: $(cat "$root/server.out")"
grep -q "kaz-server init-admin --db $db USER" "$root/server.out" || fail "no word on how to create the first administrator"
# Posts a login as the program does (its built-in device) and prints the reply's body.
login() {
  local body="akShun=LogMeIn&deVice=BRENLOW1&userId=$1&passWord=$2" reply
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf 'POST /do-it.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\n\r\n%s' \
    "${#body}" "$body" >&3
  reply=$(cat <&3)
  exec 3<&-
  printf '%s' "${reply##*$'\r\n\r\n'}"
}
health() {
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf 'GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' >&3
  head -n 1 <&3 | tr -d '\r'
  exec 3<&-
}
[ "$(health)" = "HTTP/1.1 200 OK" ] || fail "GET /health does not answer 200"
for demo in SYSTEM:SYS123 MANAGER:MGR123 ADMIN:ADM123; do
  reply=$(login "${demo%:*}" "${demo#*:}")
  [ -n "$reply" ] && [ "${reply:0:3}" != 999 ] || fail "a new database answers the demo login $demo: $reply"
done
printf 'Boss1234\n' | "$root/usr/bin/kaz-server" init-admin --db "$db" boss 2>"$root/init.out" ||
  fail "init-admin failed: $(cat "$root/init.out")"
[ "$(login BOSS%20%20%20%20 BOSS1234)" = "999S" ] || fail "the administrator's login is refused"
printf 'Other123\n' | "$root/usr/bin/kaz-server" init-admin --db "$db" boss 2>/dev/null &&
  fail "init-admin replaced an existing user"
[ "$(login BOSS BOSS1234)" = "999S" ] || fail "a second init-admin changed the administrator"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[ "$(stat -c %a "$db")" = 600 ] || fail "database readable beyond its owner"
echo "packages: $(basename "${client[0]}") $(basename "${server[0]}") hold what they should"
