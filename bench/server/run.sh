#!/usr/bin/env bash
# The server under HTTP load with a million players on a board, SQLite store and Redis store, beside
# raw Redis answering the same ZREVRANGE in the same run.
#   bench/server/run.sh [BUILD_DIR]          (default build/release; needs vexa-services and bench_server_fill)
# Environment: VX_CONFIG (settings to start from; server/config/example.json), VX_PLAYERS (1000000),
# VX_SQLITE_PLAYERS (as VX_PLAYERS; 0 skips SQLite), VX_SECONDS (10 per wrk run), VX_THREADS (2), VX_CONNECTIONS (32).
# Prints lists/s, submissions/s and p99 per store, raw Redis ZREVRANGE/s and the Redis store's ratio.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
server="$build/server/vexa-services"
fill="$build/server/bench_server_fill"
players=${VX_PLAYERS:-1000000}
sqlite_players=${VX_SQLITE_PLAYERS:-$players}  # 0 leaves SQLite out; its fill runs one transaction a player
seconds=${VX_SECONDS:-10}
threads=${VX_THREADS:-2}
connections=${VX_CONNECTIONS:-32}
for tool in wrk redis-server redis-benchmark python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (Debian: apt-get install wrk redis-server python3)" >&2; exit 2; }
done
for f in "$server" "$fill"; do
  [ -x "$f" ] || { echo "$f is missing: cmake --build $build --target vexa-services bench_server_fill" >&2; exit 2; }
done

work=$(mktemp -d /tmp/vx-bench.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
read -r redis_port http_port < <(python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])')

wait_port() {
  for _ in $(seq 1 400); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.05
  done
  echo "nothing listens on port $1" >&2
  exit 1
}

# Rate limits off: the whole load comes from one address and a few thousand user keys.
python3 - "${VX_CONFIG:-$root/server/config/example.json}" "$work/config.json" <<'EOF'
import json, sys
cfg = json.load(open(sys.argv[1]))
limits = cfg.setdefault("limits", {})
limits["perAddress"] = {"perSecond": 1e9, "burst": 1e9}
limits["perUser"] = {"perSecond": 1e9, "burst": 1e9}
json.dump(cfg, open(sys.argv[2], "w"))
EOF
game=$(python3 -c 'import json,sys; c=json.load(open(sys.argv[1])); print(c.get("defaultGame") or next(iter(c["games"])))' "$work/config.json")
# Today's daily world board, as the server names it; it ends at the next 00:00 UTC.
board="$game:daily:All:$(date -u +%Y%m%d)"
expires=$(( ($(date -u +%s) / 86400 + 1) * 86400 ))

redis-server --port "$redis_port" --bind 127.0.0.1 --save '' --appendonly yes --dir "$work" \
  --logfile "$work/redis.log" --daemonize no &
pids+=($!)
wait_port "$redis_port"

echo "filling $board with $players players (Redis, then SQLite)..."
start=$(date +%s)
"$fill" redis "127.0.0.1:$redis_port" "$board" "$expires" "$game" "$players"
echo "  redis: $(( $(date +%s) - start )) s"
start=$(date +%s)
have_sqlite=0
if [ "$sqlite_players" -gt 0 ] && "$fill" sqlite "$work/bench.db" "$board" "$expires" "$game" "$sqlite_players"; then
  have_sqlite=1
  echo "  sqlite ($sqlite_players players): $(( $(date +%s) - start )) s"
fi

export VX_BENCH_DIR="$root/bench/server" VX_GAME="$game" VX_PLAYERS="$players"

# wrk's "Requests/sec" and 99th percentile (in ms); fails on any non-2xx answer.
measure() {  # script
  local out
  out=$(wrk -t"$threads" -c"$connections" -d"${seconds}s" --latency -s "$VX_BENCH_DIR/$1" "http://127.0.0.1:$http_port")
  if grep -q "Non-2xx" <<<"$out"; then
    echo "$out" >&2
    echo "the server refused requests during $1" >&2
    exit 1
  fi
  python3 -c '
import re, sys
out = sys.stdin.read()
rps = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
v, unit = re.search(r"^\s+99%\s+([\d.]+)(us|ms|s)\s*$", out, re.M).groups()
p99 = float(v) * {"us": 0.001, "ms": 1, "s": 1000}[unit]
print(f"{rps:.0f} {p99:.2f}")' <<<"$out"
}

declare -A results
stores=(redis)
[ "$have_sqlite" = 1 ] && stores=(sqlite redis)
for store in "${stores[@]}"; do
  if [ "$store" = sqlite ]; then args=(--db "$work/bench.db"); else args=(--redis "127.0.0.1:$redis_port"); fi
  "$server" --listen "127.0.0.1:$http_port" "${args[@]}" --config "$work/config.json" --log-level warn \
    >"$work/server-$store.log" 2>&1 &
  spid=$!
  pids+=($spid)
  wait_port "$http_port"
  results[$store-lists]=$(measure lists.lua)
  results[$store-subs]=$(measure submissions.lua)
  kill "$spid"
  wait "$spid" 2>/dev/null || true
done

raw=$(redis-benchmark -p "$redis_port" -n 200000 -c "$connections" --csv \
  ZREVRANGE "vx:b:$board:z" 0 9 WITHSCORES | python3 -c '
import csv, sys
rows = [r for r in csv.reader(sys.stdin) if r and r[0] != "test"]
print(f"{float(rows[-1][1]):.0f}")')

echo
printf '%-8s %12s %10s %14s %10s\n' store lists/s p99_ms submissions/s p99_ms
for store in "${stores[@]}"; do
  read -r lr lp <<<"${results[$store-lists]}"
  read -r sr sp <<<"${results[$store-subs]}"
  printf '%-8s %12s %10s %14s %10s\n' "$store" "$lr" "$lp" "$sr" "$sp"
done
read -r redis_lists _ <<<"${results[redis-lists]}"
printf 'raw redis ZREVRANGE 0 9 WITHSCORES: %s/s (%d clients)\n' "$raw" "$connections"
python3 -c 'import sys; r, raw = map(float, sys.argv[1:]); print(f"redis store lists / raw redis: {100 * r / raw:.1f} % (goal >= 30 %)")' \
  "$redis_lists" "$raw"
