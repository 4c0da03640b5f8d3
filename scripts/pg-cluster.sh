#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster for the tests: its data and its Unix socket in one
# temporary folder, no TCP port.
#   dir=$(bash scripts/pg-cluster.sh start)   # prints the folder; the shop URI is
#                                               # postgresql://postgres@/DBNAME?host=$dir
#   bash scripts/pg-cluster.sh stop "$dir"    # stops it and removes the folder
# As root the cluster runs as the postgres user; otherwise as the caller.
set -euo pipefail
BIN=/usr/lib/postgresql/15/bin
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
case "${1:-}" in
  start)
    dir=$(mktemp -d /tmp/jxc-pg.XXXXXX)
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    as_owner "$BIN/initdb" -D "$dir/data" -U postgres -E UTF8 --locale=C.UTF-8 -A trust >"$dir/initdb.log" 2>&1
    # One login must give a password (the tests of libpq's password file); all others are trusted.
    as_owner sed -i '1i local all jxc_pw scram-sha-256' "$dir/data/pg_hba.conf"
    as_owner "$BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses= -k $dir -c fsync=on" start >/dev/null
    echo "$dir"
    ;;
  stop)
    dir=${2:?usage: pg-cluster.sh stop DIR}
    [ -d "$dir/data" ] && as_owner "$BIN/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$dir"
    ;;
  *)
    echo "usage: pg-cluster.sh start | stop DIR" >&2
    exit 2
    ;;
esac
