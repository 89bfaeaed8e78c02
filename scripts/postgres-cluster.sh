#!/usr/bin/env bash
# A private PostgreSQL cluster for the tests, from Debian's postgresql-15, listening only on a
# socket in its own folder (no port to collide with another run):
#   postgres-cluster.sh start FOLDER   creates and starts it; prints its address
#   postgres-cluster.sh stop FOLDER    stops it and removes the folder
# PostgreSQL refuses to run as root: as root it runs as the postgres user.
set -euo pipefail
command="${1:?start or stop}"
folder="${2:?folder}"
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
if [ -z "$bin" ]; then
  echo "postgres-cluster: PostgreSQL is not installed (scripts/deps.sh installs it)" >&2
  exit 1
fi
as=()
if [ "$(id -u)" -eq 0 ]; then as=(runuser -u postgres --); fi

stop() {
  if [ -f "$folder/data/postmaster.pid" ]; then
    "${as[@]}" "$bin/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
}

case "$command" in
  start)
    stop
    rm -rf "$folder"
    mkdir -p "$folder"
    folder="$(cd "$folder" && pwd)"
    if [ "${#as[@]}" -gt 0 ]; then chown postgres: "$folder"; fi
    # Text kept byte for byte and sorted by bytes, as the server requires.
    "${as[@]}" "$bin/initdb" -D "$folder/data" -U kaz -A trust -E SQL_ASCII --locale=C \
      >"$folder/initdb.log" 2>&1 || { cat "$folder/initdb.log" >&2; exit 1; }
    "${as[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 \
      -o "-c listen_addresses='' -k $folder -c max_connections=600 -c shared_buffers=64MB" \
      start >/dev/null || { cat "$folder/server.log" >&2; exit 1; }
    "${as[@]}" "$bin/createdb" -h "$folder" -U kaz kaz
    echo "postgresql:///kaz?host=$folder&user=kaz"
    ;;
  stop)
    stop
    rm -rf "$folder"
    ;;
  *)
    echo "usage: postgres-cluster.sh start|stop FOLDER" >&2
    exit 2
    ;;
esac
