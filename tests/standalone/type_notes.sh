#!/bin/sh
# A first session as a new user would have it: QuorStation under a virtual X display with note
# release switched on; a click on the grid's column labels (the window at its first size), Escape,
# three notes typed through the X server (the last one held longer), arrows, Ctrl+Z and Ctrl+Y,
# Shift+Space and Space; then quit. The saved session must hold the three
# notes on rows 0-2 of the first track and the last key's key-off on row 3.
# Usage: tests/standalone/type_notes.sh BUILD_DIR [SCREENSHOT.png]   (needs libxtst-dev)
set -eu

build=${1:?build folder}
shot=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_prepare "$build" -DWITH_XTEST -lXtst

# The first session showed the welcome card; its user asked not to see it at start-up again.
quorstation_first_run autoNoteOff 1
quorstation_session "$app" "$work/xwindow_tool" "click:300,282 Escape z x hold:c:400 Down Up ctrl+z ctrl+y shift+space space" \
    "${shot:+$work/shot}" > /dev/null
quorstation_save_shot "$shot"

first_track=$(python3 "$here/session_chunk.py" "$settings" cells 0 5 | cut -d' ' -f1 | tr '\n' ' ')
expected="48,1,255,0,0,0,0 50,1,255,0,0,0,0 52,1,255,0,0,0,0 254,0,255,0,0,0,0 255,0,255,0,0,0,0 "
[ "$first_track" = "$expected" ] || { echo "first track holds: $first_track"; exit 1; }
echo "QuorStation: typed notes, key-off, undo and redo saved with the session OK"
