#!/bin/sh
# Keys typed into Help stay in Help: QuorStation under a virtual X display, edit mode switched on
# and two notes typed; then Menu -> Help..., letters and Backspace typed (into the help search),
# Escape to close Help, and one more note. The saved session must hold exactly the three notes on
# rows 0-2 of the first track: nothing typed into Help reached the grid, and Escape closed Help
# without switching edit mode off underneath.
# Usage: tests/standalone/help_keys.sh BUILD_DIR [SCREENSHOT.png]   (needs libxtst-dev)
set -eu

build=${1:?build folder}
shot=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_prepare "$build" -DWITH_XTEST -lXtst

quorstation_first_run
quorstation_session "$app" "$work/xwindow_tool" \
    "click:300,282 Escape z x click:865,18 Up Return q w e r BackSpace BackSpace Delete Escape c" \
    "${shot:+$work/shot}" > /dev/null
quorstation_save_shot "$shot"

first_track=$(python3 "$here/session_chunk.py" "$settings" cells 0 4 | cut -d' ' -f1 | tr '\n' ' ')
expected="48,1,255,0,0,0,0 50,1,255,0,0,0,0 52,1,255,0,0,0,0 255,0,255,0,0,0,0 "
[ "$first_track" = "$expected" ] || { echo "first track holds: $first_track"; exit 1; }
echo "QuorStation: keys typed into Help left the song alone; Escape closed Help OK"
