#!/usr/bin/env bash
# Runs the program against the bundled reference server with the demo database.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/deps.sh"
build="$here/build"
# Only the program and the server: the login shows without waiting for the tests.
KAZ_TARGETS="kaz kaz-server" bash "$here/scripts/build.sh" "$build"

address="${KAZ_SERVER:-127.0.0.1:8765}"
host="${address%:*}"
port="${address##*:}"
database="${KAZ_DB:-$HOME/kaz/demo.db}"
mkdir -p "$(dirname "$database")"

server_pid=""
if (exec 3<>"/dev/tcp/$host/$port") 2>/dev/null; then
  echo "A server already listens on $address; using it."
else
  "$build/server/kaz-server" --listen "$address" --db "$database" --demo &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null || true' EXIT
  # A first start fills the demo database, which takes a few seconds.
  for _ in $(seq 1 600); do
    (exec 3<>"/dev/tcp/$host/$port") 2>/dev/null && break
    sleep 0.1
  done
fi

echo "Demo logins (see server/README.md): SYSTEM / SYS123, MANAGER / MGR123, ADMIN / ADM123"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running on a virtual display (Xvfb)."
  xvfb-run -a -s "-screen 0 1600x1000x24" "$build/src/app/kaz" --server "$address" "$@"
else
  "$build/src/app/kaz" --server "$address" "$@"
fi
