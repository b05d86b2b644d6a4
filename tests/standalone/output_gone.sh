#!/bin/sh
# A sound output that goes away does not end the program. QuorStation plays into a silent sound
# card as the measuring scripts' (ALSA's file plug-in writing into a pipe that a reader here empties
# in real time), and the reader goes away: the program's next write into the pipe fails. Once at
# rest (idle) and once playing, with a note typed before: the program keeps running, says the output
# stopped, takes a note typed after, and the window's close keeps both in the session.
# Usage: tests/standalone/output_gone.sh BUILD_DIR [SHOTS_FOLDER]   (needs Xvfb, libxtst-dev)
set -eu

build=${1:?build folder}
shots=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_prepare "$build" -DWITH_XTEST -lXtst
quorstation_display
tool=$work/xwindow_tool
bound=60
fail() { echo "$*"; [ -s "$work/app.log" ] && tail -n 5 "$work/app.log"; quorstation_keep_shots; exit 1; }

# The silent card of quorstation_sound_card; its reader ($card_pid) is what goes away.
quorstation_sound_card

# notes ROWS: the first ROWS rows' notes of the session's song, as "row0 row1 ...".
notes() { python3 "$here/session_chunk.py" "$settings" cells 0 "$1" | cut -d' ' -f1 | cut -d, -f1 | tr '\n' ' ' | sed 's/ $//'; }

quorstation_first_run

# gone NAME BEFORE KEYS AFTER EXPECTED: a session with the reader running, the note BEFORE typed on
# the first row and KEYS pressed, then the reader gone: the program keeps running and says so,
# AFTER is pressed, and the closed window leaves the first rows' notes EXPECTED.
gone() {
    [ -n "$card_pid" ] || quorstation_card_reader
    : > "$work/app.log"
    quorstation_start "$tool"
    quorstation_keys "click:300,282 Escape $2 $3"
    sleep 1
    kill $card_pid
    wait $card_pid 2>/dev/null || true
    card_pid=
    sleep 3
    kill -0 $app_pid 2>/dev/null || fail "$1: the program ended when its sound output went away"
    grep -q "QuorStation: The sound output stopped" "$work/app.log" || fail "$1: nothing said the sound output stopped"
    quorstation_shot "output-gone-$1"
    quorstation_keys "$4"
    "$tool" close QuorStation
    quorstation_wait_end $bound
    [ "$app_status" -eq 0 ] || fail "$1: the program ended with status $app_status"
    held=$(notes $(echo "$5" | wc -w))
    [ "$held" = "$5" ] || fail "$1: the session holds notes $held, not $5"
    echo "$1: kept running, said \"$(grep -m1 'The sound output stopped' "$work/app.log" | cut -c 14-)\", and kept notes $5"
}

gone idle z "" x "48 50"
# Space plays, and stops the song again once the output went away.
gone playing c space space "52"

quorstation_keep_shots
echo "QuorStation: a sound output that goes away leaves the program and its song"
