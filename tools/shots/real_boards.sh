#!/usr/bin/env bash
# Screenshots of the Rank page and the profile popup over real boards: a local server on a free
# port, N headless bot games each as a player of its own (its own data folder, so its own user key
# and generated name), then the game windowed under Xvfb at each size with --page rank.
#   tools/shots/real_boards.sh OUT_DIR [PLAYERS] [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
players=${2:-50}
build=${3:-$root/build/release}
game="$build/vexa-dorrin-dorrin"
server="$build/server/vexa-services"
work=$(mktemp -d /tmp/vdd-boards.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
base="http://127.0.0.1:$port"
config=$(VDD_WAREHOUSE_TOKEN_URI="$base/oauth2/token" "$root/scripts/local-services.sh" "$work/config")
python3 - "$config" <<'PY'
import json, sys
c = json.load(open(sys.argv[1]))
c["limits"]["perAddress"] = {"perSecond": 100000, "burst": 100000}
json.dump(c, open(sys.argv[1], "w"))
PY
"$server" --listen "127.0.0.1:$port" --db "$work/services.db" --config "$config" --log-level warn &
pids+=($!)
for _ in $(seq 100); do curl -fsS -m 1 "$base/health" >/dev/null 2>&1 && break; sleep 0.1; done
export VDD_GAMESERVICEADDRESS="$base/" VDD_LEADERBOARDADDRESS="$base" VDD_WAREHOUSEADDRESS="$base"
games=()
for i in $(seq 1 "$players"); do
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$game" --headless --autoplay --games 1 --seed "$i" \
    --data-dir "$work/p$i" --state-dir "$work/s$i" --cache-dir "$work/cache$((i % 8))" \
    --config-dir "$work/config" --log-level error >/dev/null &
  games+=($!)
  if (( ${#games[@]} == 8 )); then wait "${games[@]}" || true; games=(); fi
done
(( ${#games[@]} )) && { wait "${games[@]}" || true; }
echo "boards filled by $players bot players"
# The viewer: one more player, who played one game too.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$game" --headless --autoplay --games 1 --seed 999 \
  --data-dir "$work/me" --state-dir "$work/sme" --cache-dir "$work/cache" --config-dir "$work/config" \
  --log-level error >/dev/null
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1920x1920x24 >/dev/null 2>&1 &
pids+=($!)
sleep 1
for size in 540x960 1080x1920; do
  w=${size%x*} h=${size#*x}
  for popup in "" UIPopup_Profile UIPopup_EditName; do
    state="$work/view-$size$popup"
    mkdir -p "$state"
    printf '{"x":0,"y":0,"width":%d,"height":%d}\n' "$w" "$h" > "$state/window.json"
    name="rank_real_$size${popup:+_$popup}.png"
    DISPLAY=$display SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "$game" --page rank ${popup:+--popup $popup} \
      --data-dir "$work/me" --state-dir "$state" --cache-dir "$work/cache" --config-dir "$work/config" \
      --frames 1320 --screenshot "$out/$name" --screenshot-frame 1300 --log-level error &
    viewer=$!
    # The first visit offers the free rename; Escape closes it so the board shows.
    if [ -z "$popup" ] && command -v xdotool >/dev/null; then
      sleep 14
      DISPLAY=$display xdotool search --sync --onlyvisible --class '' windowactivate --sync key Escape 2>/dev/null ||
        DISPLAY=$display xdotool key Escape || true
    fi
    wait "$viewer" || true
    echo "$out/$name"
  done
done
