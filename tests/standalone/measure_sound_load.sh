#!/bin/sh
# What loading sound small on disk that decodes long costs a QuorStation user: twenty minutes of
# stereo sound as an Ogg Vorbis, an MP3 and a FLAC file of a few megabytes each (see
# quorstation_long_sounds), under openbox on a virtual X display. Each way in starts a fresh
# program: the Ogg and the FLAC dropped alone on the grid, the MP3 chosen in "Import sample(s)",
# the three dropped together, and their folder chosen in "Load folder as instruments". While the
# sounds come in, Down and Up are pressed to the window in turn and each is timed until the grid
# shows it (the window tool's "answers": keys answered, the longest and the median wait, keys not
# answered within 10 s). The folder's report, once the last file is in, takes the keys as any
# dialog does: a key pressed while it shows is not answered by the grid. The machine may be shared
# (its load is printed before and after): run it several times and read the range.
# Usage: tests/standalone/measure_sound_load.sh BUILD_DIR [QUORSTATION] [SECONDS]
#        (QUORSTATION: another build's program to measure, e.g. the one before a change; SECONDS:
#        how long the keys are timed after each load is asked for, 20 by default)
set -eu

build=${1:?build folder}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_measuring "$build" "${2:-}"
seconds=${3:-20}
grid=40,420,560,150
sounds=$work/sounds
quorstation_long_sounds "$sounds"

# timed WHAT: the keys timed for SECONDS from now, printed with WHAT.
timed() {
    "$tool" answers "$seconds" "$grid" QuorStation | sed "s/^/  $1: /"
}

# drop WHAT FILES: the files dropped on the grid while the keys are timed; the drop itself may
# wait for a window that does not answer.
drop() {
    quorstation_restart
    "$tool" keys "drop:300,500:$2" QuorStation 2> /dev/null &
    dropping=$!
    timed "$1"
    wait $dropping || true
}

# choose WHAT COMMAND TITLE PATH [KEYS]: the palette's COMMAND opens the chooser TITLE, which is
# answered with PATH (and KEYS in it after, Open for a folder); then the keys are timed.
choose() {
    quorstation_restart
    quorstation_keys "mark:165,85,400,45 ctrl+p changed text:$2 wait:300 Return"
    "$tool" wait 90 "$3" > /dev/null || { echo "no chooser \"$3\""; exit 1; }
    quorstation_keys "steady:0,0,300,200 text:$4 Return ${5:-}" "$3"
    timed "$1"
}

quorstation_first_run
echo "machine load (1, 5, 15 min): $(cut -d ' ' -f 1-3 /proc/loadavg)"
for kind in ogg flac; do
    drop "long.$kind ($(($(stat -c %s "$sounds/long.$kind") / 1024)) KB) dropped" "$sounds/long.$kind"
done
choose "long.mp3 ($(($(stat -c %s "$sounds/long.mp3") / 1024)) KB) imported" "import space text:sample" "Import sample(s)" "$sounds/long.mp3"
drop "the three dropped together" "$sounds/long.ogg|$sounds/long.flac|$sounds/long.mp3"
choose "their folder loaded" "load space text:folder" "Load a folder of samples" "$sounds" "wait:500 steady:0,0,300,200 click:537,477"
quorstation_kill
echo "machine load (1, 5, 15 min): $(cut -d ' ' -f 1-3 /proc/loadavg)"
