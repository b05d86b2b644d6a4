#!/bin/sh
# A first go at the rhythm generator as a new user would have it: QuorStation under a virtual X
# display with the EUCLID panel open; HITS dragged up by 23 pixels (5 → 7), STAMP clicked with the
# cursor on row 0 of the first track, Space to hear it, Space to stop; then quit. The saved
# session must hold the stored rhythm state and the seven stamped notes on the first track.
# Usage: tests/standalone/stamp_rhythm.sh BUILD_DIR [SCREENSHOT.png]   (needs libxtst-dev)
set -eu

build=${1:?build folder}
shot=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_prepare "$build" -DWITH_XTEST -lXtst

quorstation_first_run rhythmMode 0 rhythmFolded 0 samplesFolded 1
# At the opening size the HITS dial sits at (133, 130) and STAMP at (142, 181).
quorstation_session "$app" "$work/xwindow_tool" "drag:133,130,133,107 click:142,181 space space" "${shot:+$work/shot}" > /dev/null
quorstation_save_shot "$shot"

state=$(python3 "$here/session_chunk.py" "$settings" show | sed -n 's/.* rhythmState="\([^"]*\)".*/\1/p')
[ "$state" = "7,16,0,2,60,0,0,0,2" ] || { echo "stored rhythm state: $state"; exit 1; }

notes=$(python3 "$here/session_chunk.py" "$settings" cells 0 16 | cut -d' ' -f1 | cut -d, -f1 | tr '\n' ' ')
expected="60 255 255 60 255 60 255 60 255 255 60 255 60 255 60 255 "
[ "$notes" = "$expected" ] || { echo "first track notes: $notes"; exit 1; }
echo "QuorStation: rhythm dragged, stamped and saved with the session OK"
