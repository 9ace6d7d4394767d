#!/usr/bin/env bash
# Two vexa-services instances on one Redis behind haproxy answer exactly as one instance does:
# submissions spread round-robin over both, then every list and rank read through haproxy (so from
# both instances in turn) must equal the same read from instance one directly.
#   server/tests/haproxy_e2e.sh path/to/vexa-services
# Exits 77 (skipped) when haproxy, redis-server, curl or python3 is missing; 0 when all answers agree.
set -euo pipefail
bin=${1:?usage: haproxy_e2e.sh path/to/vexa-services}
here=$(cd "$(dirname "$0")" && pwd)
for tool in haproxy redis-server redis-cli curl python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d /tmp/vx-haproxy.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

read -r redis_port p1 p2 front < <(python3 - <<'EOF'
import socket
socks = [socket.socket() for _ in range(4)]
for s in socks: s.bind(("127.0.0.1", 0))
print(*[s.getsockname()[1] for s in socks])
EOF
)

wait_port() {  # port, what
  for _ in $(seq 1 200); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; then return 0; fi
    sleep 0.05
  done
  echo "FAIL: $2 does not listen on port $1" >&2
  for log in "$work"/*.log; do echo "--- $log"; tail -20 "$log"; done >&2
  exit 1
}

redis-server --port "$redis_port" --bind 127.0.0.1 --save '' --appendonly yes --dir "$work" \
  --logfile "$work/redis.log" --daemonize no &
pids+=($!)
wait_port "$redis_port" redis-server

# The example settings with the rate limits opened up: every request here comes from one address.
python3 - "${VX_CONFIG:-$here/../config/example.json}" "$work/config.json" <<'EOF'
import json, sys
cfg = json.load(open(sys.argv[1]))
limits = cfg.setdefault("limits", {})
limits["perAddress"] = {"perSecond": 100000, "burst": 100000}
limits["perUser"] = {"perSecond": 100000, "burst": 100000}
json.dump(cfg, open(sys.argv[2], "w"))
EOF
game=$(python3 -c 'import json,sys; c=json.load(open(sys.argv[1])); print(c.get("defaultGame") or next(iter(c["games"])))' "$work/config.json")

for port in "$p1" "$p2"; do
  "$bin" --listen "127.0.0.1:$port" --redis "127.0.0.1:$redis_port" --config "$work/config.json" \
    --log-level warn >"$work/server-$port.log" 2>&1 &
  pids+=($!)
done
wait_port "$p1" "vexa-services one"
wait_port "$p2" "vexa-services two"

cat >"$work/haproxy.cfg" <<EOF
global
  log stderr format raw local0 err
defaults
  mode http
  timeout connect 2s
  timeout client 10s
  timeout server 10s
frontend front
  bind 127.0.0.1:$front
  default_backend services
backend services
  balance roundrobin
  server one 127.0.0.1:$p1
  server two 127.0.0.1:$p2
EOF
haproxy -db -f "$work/haproxy.cfg" >"$work/haproxy.log" 2>&1 &
pids+=($!)
wait_port "$front" haproxy

b64() { printf '%s' "$1" | base64 -w0; }
post() {  # port, path, form
  curl -sS --max-time 5 -X POST -H 'Content-Type: application/x-www-form-urlencoded' \
    --data "$3" "http://127.0.0.1:$1$2"
}
form() {  # field=value pairs, values URL-encoded
  python3 -c 'import sys, urllib.parse; print(urllib.parse.urlencode([tuple(a.split("=", 1)) for a in sys.argv[1:]]))' "$@"
}
gc=$(b64 "$game")

# Six submissions round-robin over both instances, two players tied on score.
i=0
for entry in ha-alice:500 ha-bob:700 ha-carol:500 ha-dave:300 ha-alice:900 ha-erin:700; do
  user=${entry%%:*} score=${entry##*:}
  reply=$(post "$front" /sendscore_v3 "$(form gameCode="$gc" countryCode=KR userID="$(b64 "$user")" \
    score="$(b64 "$score")" type=0 updateType=2)")
  [[ $reply == 1\&* ]] || { echo "FAIL: submission $user $score answered '$reply'" >&2; exit 1; }
  reply=$(post "$front" /sendTotalScore "$(form gameCode="$gc" userID="$(b64 "$user")" scoreType=0 \
    score="$(b64 "$score")" requestID="ha-$i")")
  [[ $reply == 1\&* ]] || { echo "FAIL: total $user $score answered '$reply'" >&2; exit 1; }
  i=$((i + 1))
done

checks=0
for board in "All Weekly" "KR Weekly" "All Monthly" "KR Monthly" "0 Total"; do
  read -r country period <<<"$board"
  for path in /getranklisttop_v2 /getranklistmy_v2 /getmyrank_v2; do
    request=$(form gameCode="$gc" userID="$(b64 ha-carol)" amount="$(b64 10)" countryCode="$country" \
      periodType="$period")
    direct=$(post "$p1" "$path" "$request")
    [[ $direct == 1\&* ]] || { echo "FAIL: $path $board answered '$direct' on instance one" >&2; exit 1; }
    # Twice through haproxy: one of the two reaches instance two.
    for _ in 1 2; do
      balanced=$(post "$front" "$path" "$request")
      if [[ $balanced != "$direct" ]]; then
        echo "FAIL: $path $board: through haproxy '$balanced', instance one '$direct'" >&2
        exit 1
      fi
      checks=$((checks + 1))
    done
  done
done
echo "haproxy: $checks reads through two instances equal one instance's answers"
