# Sourced by the hall's benchmarks that run on PostgreSQL (hall_scale.sh,
# hall_capacity.sh): builds the hall ($hall), makes a scratch folder
# ($work) and starts a PostgreSQL server of the benchmark's own in it
# (initdb, on a Unix socket there; as nobody when run as root). `pg`
# runs pg_ctl on it, `database NAME` makes a database and prints its URL,
# and at the exit every process in $pids is stopped, then the server, and
# the folder removed.
bash scripts/setup.sh
[[ -f build/CMakeCache.txt ]] || bash scripts/configure.sh
cmake --build build -j"$(nproc)" --target pelkaronde-hall >/dev/null
hall=$PWD/build/pelkaronde-hall
work=$(mktemp -d)
pids=()
pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
as=()
if [[ $(id -u) -eq 0 ]]; then
  chown nobody:nogroup "$work"
  as=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
pg() { (cd /tmp && "${as[@]}" "$pgbin/pg_ctl" -D "$work/pg" -w -t 300 -l "$work/pg.log" "$@" >/dev/null); }
pg_start() { pg -o "-k $work -c listen_addresses='' -c max_connections=100" start; }
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [[ -f "$work/pg/postmaster.pid" ]] && pg -m fast stop || true
  rm -rf "$work"
}
trap cleanup EXIT

(cd /tmp && "${as[@]}" "$pgbin/initdb" -D "$work/pg" -U hall -A trust -E UTF8 --locale=C >/dev/null)
pg_start
database() {
  psql -q -h "$work" -U hall -d postgres -c "CREATE DATABASE $1" >/dev/null
  echo "postgresql://hall@/$1?host=$work"
}
