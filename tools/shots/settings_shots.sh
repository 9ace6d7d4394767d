#!/usr/bin/env bash
# Screenshots of the settings and notice popups at both reference sizes and in a wide window, under
# Xvfb: tools/shots/settings_shots.sh [game] [out-folder] [popup...]
set -euo pipefail
game=${1:-build/release/vexa-dorrin-dorrin}
out=${2:-/tmp/settings-shots}
shift 2 || true
popups=("$@")
(( ${#popups[@]} )) || popups=(UIPopup_Option UIPopup_Review UIPopup_UpdateNotice UIPopup_UpdateReward)
mkdir -p "$out"
work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1920x1920x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 1
for size in 540x960 1080x1920 1600x900; do
  w=${size%x*} h=${size#*x}
  for popup in "${popups[@]}"; do
    state="$work/state-$size-$popup"
    mkdir -p "$state"
    printf '{"x":0,"y":0,"width":%d,"height":%d}\n' "$w" "$h" > "$state/window.json"
    DISPLAY=$display SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "$game" --popup "$popup" \
      --data-dir "$work/data" --state-dir "$state" --cache-dir "$work/cache" --config-dir "$work/config" \
      --frames 620 --screenshot "$out/${popup}_$size.png" --screenshot-frame 600 --log-level error || true
    echo "$out/${popup}_$size.png"
  done
done
