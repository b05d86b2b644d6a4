#!/bin/sh
# A sound output that goes away does not end the program. QuorStation plays into a silent sound
# card as the measuring scripts' (ALSA's file plug-in writing into a pipe that a reader here empties
# in real time), and the reader goes away: the program's next write into the pipe fails. Once at
# rest (idle) and once playing, with a note typed before: the program keeps running, says the output
# stopped, takes a note typed after, and the window's close keeps both in the session. Then, playing
# again: the transport stops with the output, and Audio settings marks it; Test on a card that
# cannot take it says why, choosing it again once the card is back opens it (sound flows into the
# pipe again), and after it goes once more, Test opens it.
# Usage: tests/standalone/output_gone.sh BUILD_DIR [SHOTS_FOLDER]   (needs Xvfb, libxtst-dev)
set -eu

build=${1:?build folder}
shots=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_on_desktop "$build"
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
# Space plays; the output going away stops the transport, and Space then asks it to play again
# (nothing sounds until an output opens).
gone playing c space space "52"

# What the rest of the session looks at, in the window at its first size (920 x 667): the play
# button in the header of TRANSPORT (folded there), and of the audio settings card over the
# editor, the line under its title, the output's list (and a point in it) and its Test button.
play=572,43,14,14
description=202,82,516,19
output_list=384,125,255,22
output_list_point=500,136
test_button=670,136

# counting_reader: the card's reader ($card_pid) that also writes how many bytes it took so far
# into $work/taken, which grows while sound goes out.
counting_reader() {
    python3 - "$work/card" "$work/taken" <<'PYTHON' &
import os, sys, time
card = os.open(sys.argv[1], os.O_RDWR)
bytes_per_second, piece = 48000 * 4, 960
start, taken, total = time.monotonic(), 0, 0
while True:
    got = len(os.read(card, piece))
    taken += got
    total += got
    with open(sys.argv[2] + ".new", "w") as f:
        f.write("%d\n" % total)
    os.replace(sys.argv[2] + ".new", sys.argv[2])
    ahead = start + taken / bytes_per_second - time.monotonic()
    if ahead > 0:
        time.sleep(ahead)
    elif ahead < -0.5:
        start, taken = time.monotonic(), 0
PYTHON
    card_pid=$!
}

# sound_flows WHAT: waits at most 20 s until the reader takes more than a second of sound.
sound_flows() {
    : > "$work/taken"
    tries=0
    until [ "$(cat "$work/taken" 2>/dev/null || echo 0)" -gt 192000 ] 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -le 200 ] || fail "$1: no sound went out"
        sleep 0.1
    done
}

# card_gone: the reader goes away while the program plays into the card; waits until it says so.
card_gone() {
    before=$(grep -c "The sound output stopped" "$work/app.log" || true)
    kill $card_pid
    wait $card_pid 2>/dev/null || true
    card_pid=
    tries=0
    until [ "$(grep -c "The sound output stopped" "$work/app.log" || true)" -gt "$before" ]; do
        tries=$((tries + 1))
        [ $tries -le 200 ] || fail "$1: nothing said the sound output stopped"
        sleep 0.1
    done
}

# looks_like BEFORE NAME RECT WHAT: screenshots NAME until RECT looks as in BEFORE, for at most 10 s.
looks_like() {
    tries=0
    while :; do
        "$tool" shot "$work/$2.ppm" QuorStation || fail "no screenshot $2"
        [ "$(python3 "$here/session_checks.py" differ "$work/$1.ppm" "$work/$2.ppm" "$3")" = "0.0000" ] && break
        tries=$((tries + 1))
        [ $tries -le 20 ] || { quorstation_shot "$2"; fail "$4"; }
        sleep 0.5
    done
}

# differs A B RECT WHAT: the screenshots A and B differ in RECT (a tenth of its pixels or more).
differs() {
    share=$(python3 "$here/session_checks.py" differ "$work/$1.ppm" "$work/$2.ppm" "$3")
    awk "BEGIN { exit !($share >= 0.1) }" || fail "$4 (changed share $share)"
}

: > "$work/app.log"
counting_reader
quorstation_start "$tool"
quorstation_keys "click:300,282 Escape c"
"$tool" shot "$work/at-rest.ppm" QuorStation
quorstation_keys "mark:$play space changed"
card_gone "playing"
looks_like at-rest transport-after-gone "$play" "the transport kept its stop button after the output went away"
echo "playing: the transport stopped with the output"

# Audio settings marks the output that went away.
quorstation_keys "mark:165,85,400,45 ctrl+p changed text:audio space text:settings wait:300 mark:180,33,560,600 Return changed wait:500"
quorstation_shot output-gone-settings
# The card cannot take the sound (its place is a folder): Test says why. As after any choice of a
# device that does not open, none is chosen then.
rm "$work/card"
mkdir "$work/card"
quorstation_keys "click:$test_button"
"$tool" wait 20 "Error when trying to open audio device!" > /dev/null || fail "Test on an output that cannot open said nothing"
quorstation_keys "Return" "Error when trying to open audio device!"
"$tool" gone 20 "Error when trying to open audio device!" || fail "the error stayed"
echo "refused: Test said why the output did not open"
# The card is back: choosing the output from the list opens it again, and sound goes out.
rmdir "$work/card"
mkfifo "$work/card"
counting_reader
quorstation_keys "click:$output_list_point wait:500 Down Return"
sound_flows "chosen again"
quorstation_shot output-back-settings
differs output-gone-settings output-back-settings "$description" "the card said nothing of the output gone"
differs output-gone-settings output-back-settings "$output_list" "the output's list did not mark it"
echo "chosen again: the output opened again"
# Gone once more, with the card open: Test opens it again.
card_gone "the second time"
counting_reader
quorstation_keys "click:$test_button"
sound_flows "Test"
echo "Test: the output opened again"

quorstation_keys "Escape"
"$tool" close QuorStation
quorstation_wait_end $bound
[ "$app_status" -eq 0 ] || fail "the program ended with status $app_status"

quorstation_keep_shots
echo "QuorStation: a sound output that goes away leaves the program and its song"
