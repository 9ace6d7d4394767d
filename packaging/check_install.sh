#!/usr/bin/env bash
# Installs the game from build folder $1 into a scratch prefix under $2 and checks what a desktop
# needs: a valid desktop entry and metainfo, the icons and the man page. Then the prefix is moved
# (an installed game finds its assets relative to itself, not where it was built) and the game is
# started headless from an unrelated folder, with a scratch home whose XDG folders must receive its
# records and logs.
set -euo pipefail
build=$1
work=$2
id=io.vexa.VexaDorrinDorrin
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
share=$work/prefix/share
desktop-file-validate "$share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
for size in 16 24 32 48 64 128 256 512; do
  png=$share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -s "$png" ] || fail "no ${size}x${size} icon"
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $dims"
done
[ -s "$share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
[ -s "$share/man/man6/vexa-dorrin-dorrin.6" ] || fail "no man page"
[ -f "$share/vexa-dorrin-dorrin/assets/config/deployment.json" ] || fail "no assets"

mv "$work/prefix" "$work/moved"
mkdir -p "$work/elsewhere" "$work/home"
cd "$work/elsewhere"
env -u VDD_ASSET_DIR -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME \
  HOME="$work/home" "$work/moved/bin/vexa-dorrin-dorrin" --headless --frames 300 --log-level info \
  >"$work/run.log" 2>&1 || { cat "$work/run.log"; fail "the installed game did not run"; }
grep -q "assets from $work/moved/share/vexa-dorrin-dorrin/assets" "$work/run.log" ||
  { cat "$work/run.log"; fail "the installed game did not use its own assets"; }
[ -d "$work/home/.local/share/vexa-dorrin-dorrin" ] || fail "no records folder under XDG_DATA_HOME"
[ -d "$work/home/.local/state/vexa-dorrin-dorrin" ] || fail "no log folder under XDG_STATE_HOME"
if grep -Eq "cannot read|no sprite atlas|could not be loaded" "$work/run.log"; then
  cat "$work/run.log"
  fail "the installed game misses assets"
fi
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the game wrote into the folder it was started from"
echo "install check passed: $work/moved"
