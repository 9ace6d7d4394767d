#!/usr/bin/env bash
# Screenshots of the attendance and race popups in each of their states, and of the home page's
# attendance dot and race button, at 540 x 960 and 1080 x 1920: the game windowed under Xvfb with
# --attendance / --race putting the calendar and the race in the state to look at.
#   tools/shots/events.sh OUT_DIR [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
build=${2:-$root/build/release}
game="$build/vexa-dorrin-dorrin"
work=$(mktemp -d /tmp/vdd-events.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1920x1920x24 >/dev/null 2>&1 &
pids+=($!)
sleep 1
# name attendance race popup
views=(
  "attendance_day1|1||UIPopup_DailyAttendance"
  "attendance_day3_claimed|3+||UIPopup_DailyAttendance"
  "attendance_day7|7||UIPopup_DailyAttendance"
  "attendance_day7_claimed|7+||UIPopup_DailyAttendance"
  "attendance_day8|8||UIPopup_DailyAttendance"
  "attendance_day14_claimed|14+||UIPopup_DailyAttendance"
  "race_start||Start|UIPopup_EventRace"
  "race_running||Running|UIPopup_EventRace"
  "race_end_won||Won|UIPopup_EventRace"
  "race_end_lost||Lost|UIPopup_EventRace"
  "home_dot_race|3|Running|"
  "home_claimed_norace|3+||"
)
for size in 540x960 1080x1920; do
  w=${size%x*} h=${size#*x}
  running=()
  for view in "${views[@]}"; do
    IFS='|' read -r name attendance race popup <<<"$view"
    state="$work/state-$size-$name"
    mkdir -p "$state"
    printf '{"x":0,"y":0,"width":%d,"height":%d}\n' "$w" "$h" >"$state/window.json"
    DISPLAY=$display SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "$game" ${popup:+--popup $popup} \
      ${attendance:+--attendance $attendance} ${race:+--race $race} --data-dir "$work/data-$size-$name" \
      --state-dir "$state" --cache-dir "$work/cache" --config-dir "$work/config" --frames 1320 \
      --screenshot "$out/${name}_$size.png" --screenshot-frame 1300 --log-level error >/dev/null 2>&1 &
    running+=($!)
    if (( ${#running[@]} == 3 )); then wait "${running[@]}" || true; running=(); fi
  done
  (( ${#running[@]} )) && { wait "${running[@]}" || true; }
done
ls "$out"
