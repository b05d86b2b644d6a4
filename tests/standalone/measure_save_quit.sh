#!/bin/sh
# What saving and quitting a big song costs a QuorStation user: the program under openbox on a
# virtual X display, its song holding 256 MB of audio (make_state_chunk --big-song). While Ctrl+S
# writes the changed song, while Save As writes it again and while the program quits, Down and Up
# are pressed to the window in turn and each is timed until the grid shows it (the window tool's
# "answers"); the quit of the saved, unchanged song and of a changed one are timed to the end of
# the process, and the start that follows to the window's first showing. The machine may be shared
# (its load is printed before and after): run it several times and read the range.
# Usage: tests/standalone/measure_save_quit.sh BUILD_DIR [QUORSTATION] [SECONDS]
#        (QUORSTATION: another build's program to measure, e.g. the one before a change; SECONDS:
#        how long the keys are timed during each save, 10 by default)
set -eu

build=${1:?build folder}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_measuring "$build" "${2:-}"
seconds=${3:-10}
chunk_tool=$(find "$build" -type f -name make_state_chunk -perm -u+x | head -n 1)
[ -n "$chunk_tool" ] || { echo "make_state_chunk not built"; exit 1; }

# The grid's first rows, where the cursor moves (above the pill), and the unfolded transport's
# tempo readout.
grid=40,420,560,150
tempo=550,66,80,20
ms() { echo $(($(date +%s%N) / 1000000)); }

# start_timed: starts the program and prints how long its window took to show.
start_timed() {
    "$tool" atoms QuorStation
    started=$(ms)
    "$app" >> "$work/app.log" 2>&1 &
    app_pid=$!
    until "$tool" size QuorStation > /dev/null 2>&1; do sleep 0.01; done
    echo "  window shown after $(($(ms) - started)) ms"
    quorstation_start "$tool"
}

# song_in: waits until the tempo readout differs from a new song's, then prints how long it took.
song_in() {
    from=$(ms)
    while :; do
        "$tool" shot "$work/now.ppm" QuorStation
        share=$(python3 "$here/session_checks.py" differ "$work/new-song.ppm" "$work/now.ppm" "$tempo")
        awk "BEGIN { exit !($share > 0.01) }" && break
        sleep 0.2
    done
    echo "  the song was in $(($(ms) - from)) ms later"
}

# quit_timed: closes the window while the keys are timed, and times the close to the process's end.
quit_timed() {
    from=$(ms)
    "$tool" close QuorStation
    "$tool" answers 600 "$grid" QuorStation | sed 's/^/  keys while quitting: /'
    while kill -0 $app_pid 2>/dev/null; do sleep 0.01; done
    wait $app_pid || true
    app_pid=
    echo "  quit took $(($(ms) - from)) ms; settings file $(($(stat -c %s "$settings") / 1024)) KB"
}

echo "machine load (1, 5, 15 min): $(cut -d ' ' -f 1-3 /proc/loadavg); program $app"
song=$work/songs/big.quor
mkdir -p "$work/songs"
"$chunk_tool" --big-song "$song"
echo "song file: $(($(stat -c %s "$song") / 1024)) KB"

quorstation_first_run
quorstation_start "$tool"
quorstation_keys "steady:0,40,920,560 click:300,560 mark:0,40,640,60 click:626,50 changed steady:0,40,920,600"
"$tool" shot "$work/new-song.ppm" QuorStation

echo "open the song (a drop):"
quorstation_keys "drop:300,500:$song"
song_in

echo "Ctrl+S of the song changed by a note:"
quorstation_keys "click:300,282 Escape z ctrl+s"
"$tool" answers "$seconds" "$grid" QuorStation | sed 's/^/  keys while saving: /'
quorstation_keys "steady:0,600,920,67"

echo "Save As of it:"
quorstation_keys "mark:165,85,400,45 ctrl+p changed text:save space text:as... wait:300 Return"
"$tool" wait 30 "Save the QuorStation song" > /dev/null
quorstation_keys "steady:0,0,300,200 text:$work/songs/again.quor Return" "Save the QuorStation song"
"$tool" gone 30 "Save the QuorStation song"
"$tool" wm 0 2> /dev/null || "$tool" focus QuorStation
"$tool" answers "$seconds" "$grid" QuorStation | sed 's/^/  keys while saving as: /'
quorstation_keys "steady:0,600,920,67"

echo "quit of the saved, unchanged song:"
quit_timed

echo "the next start:"
start_timed
song_in

echo "quit of the song changed by a note:"
quorstation_keys "click:300,282 Escape x"
quit_timed

echo "the start after it:"
start_timed
"$tool" close QuorStation
quorstation_wait_end 600
echo "machine load (1, 5, 15 min): $(cut -d ' ' -f 1-3 /proc/loadavg)"
