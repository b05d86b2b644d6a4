#!/bin/sh
# Sound files small on disk that decode long come into QuorStation beside its window: twenty
# minutes of stereo sound as an Ogg Vorbis, an MP3 and a FLAC file of a few megabytes each (what a
# musician drops as a sample), through nothing but the screen, under openbox on a virtual display of
# its own. The work beside the window is held before it starts (QUOR_HOLD_WORK_WHILE), so that the
# script sees the window meanwhile however fast or slow the machine is.
# The Ogg and the FLAC dropped alone on the grid, the MP3 chosen in "Import sample(s)": each is read
# on a thread beside the window while the pill shows it and keys pressed to the window are
# answered; let go, it comes in (the instrument list shows it), and its decode took the processor
# beside the window, not the message thread's. The three dropped together on the grid, and their
# folder chosen in "Load folder as instruments": read one after another beside the window, the pill
# up and keys answered while the first is held; let go, they come in, the message thread again
# doing little of the work. Dropped together once more, the pill's Cancel leaves the song as it
# was. Nothing is timed (tests/standalone/measure_sound_load.sh times the keys).
# Usage: tests/standalone/sounds_beside_window.sh BUILD_DIR [SCREENSHOT_FOLDER]
#        (needs libxtst-dev, oggenc, lame and flac)
set -eu

build=${1:?build folder}
shots=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_on_desktop "$build"
printf 'pcm.!default { type null }\n' > "$HOME/.asoundrc"
quorstation_needs_builtin_chooser

t0=$(date +%s)
fail() { echo "$*"; [ -s "$work/app.log" ] && tail -n 5 "$work/app.log"; quorstation_shot failed; quorstation_keep_shots; exit 1; }

# The grid's first rows, where Down and Up move the cursor (above the pill); the pill with its
# Cancel at its right end; the instrument list in the dock, which shows each sound that came in.
grid=40,420,560,150
pill=110,585,420,30
pill_cancel=484,600
instruments=655,65,250,60
hold=$work/hold-work
export QUOR_HOLD_WORK_WHILE="$hold"

step "twenty minutes of stereo sound: an Ogg Vorbis, an MP3 and a FLAC file"
sounds=$work/sounds
quorstation_long_sounds "$sounds"
for kind in ogg mp3 flac; do
    size=$(stat -c %s "$sounds/long.$kind")
    echo "long.$kind: $((size / 1024)) KB"
    # Under the size on disk from which a sound was once read beside the window.
    [ $size -lt 33554432 ] || fail "long.$kind is $size bytes, not a few megabytes"
done

# cpu [TASK]: processor time the program has used so far, in clock ticks: all of its threads, or
# the one given (the message thread is the main thread).
cpu() { sed 's/.*) //' "/proc/$app_pid/${1:+task/$1/}stat" | awk '{ print $12 + $13 }'; }

# started: a fresh QuorStation (quorstation_restart) and a picture of it as it is before a sound
# is asked for ($work/before.ppm).
started() {
    quorstation_restart
    "$tool" shot "$work/before.ppm" QuorStation
}

# differs RECT SHARE NAME: a screenshot NAME differs from before.ppm in more than SHARE of RECT.
differs() {
    "$tool" shot "$work/$3.ppm" QuorStation || fail "no screenshot $3"
    share=$(python3 "$here/session_checks.py" differ "$work/before.ppm" "$work/$3.ppm" "$1")
    awk "BEGIN { exit !($share > $2) }"
}

# held WHAT NAME: the read just asked for (the hold made before it was asked for) runs on a thread
# beside the window and waits there; the pill shows it (NAME.png); four keys pressed to the window
# in turn are all answered while the read is still held.
held() {
    [ -e "$hold" ] || fail "$1: the read was not held"
    thread=$(quorstation_work_thread) || fail "$1: nothing was read beside the window"
    tries=0
    until differs "$pill" 0.3 "$2"; do
        tries=$((tries + 1))
        [ $tries -le 60 ] || fail "$1: no pill showed the read"
        sleep 0.5
    done
    echo "$2" >> "$work/shots.list"
    answers=$("$tool" answerswhile "$thread" "$grid" 4 QuorStation)
    echo "$1: ${answers% *} keys answered while it was held (${answers#* } in all)"
    [ "${answers% *}" -ge 4 ] || fail "$1: ${answers% *} keys were answered while it was held"
    [ -e "$thread" ] || fail "$1: the read ended while it was held"
}

# reads_end WHAT: waits, at most ten minutes, until no read runs beside the window on four looks
# in a row, a quarter of a second apart (one file's read hands over to the next at once).
reads_end() {
    tries=0 quiet=0
    while [ $quiet -lt 4 ]; do
        tries=$((tries + 1))
        [ $tries -le 2400 ] || fail "$1: the reads beside the window did not end"
        sleep 0.25
        if grep -qx "Background load" /proc/$app_pid/task/*/comm 2>/dev/null; then
            quiet=0
        else
            quiet=$((quiet + 1))
        fi
    done
}

# pill_gone WHAT: the pill's place looks as before the load, looked at for at most 30 s (the
# pointer back where it was then: a grid row under it is lit).
pill_gone() {
    quorstation_keys "hover:300,282"
    tries=0
    while differs "$pill" 0.05 pill-gone; do
        tries=$((tries + 1))
        [ $tries -le 60 ] || fail "$1: the pill stayed"
        sleep 0.5
    done
}

# comes_in WHAT NAME [KEYS]: the held read let go, the reads end, the message thread used less
# than half the processor time the program used meanwhile (the decoding was done beside the
# window); KEYS, when given, answer what the load then shows; the pill goes and the instrument
# list shows what came in (NAME.png).
comes_in() {
    all=$(cpu) main=$(cpu $app_pid)
    rm -f "$hold"
    reads_end "$1"
    all=$(($(cpu) - all)) main=$(($(cpu $app_pid) - main))
    echo "$1: the program used $all ticks of processor time, its message thread $main"
    [ $((main * 2)) -lt $all ] || fail "$1: the message thread used $main of the $all ticks the load took"
    [ -z "${3:-}" ] || quorstation_keys "$3"
    pill_gone "$1"
    differs "$instruments" 0.05 "$2" || fail "$1: nothing came into the instrument list"
    echo "$2" >> "$work/shots.list"
}

quorstation_first_run

for kind in ogg flac; do
    step "long.$kind dropped alone on the grid: read beside the window with the pill, keys answered"
    started
    touch "$hold"
    quorstation_keys "drop:300,500:$sounds/long.$kind"
    held "long.$kind" "$kind-held"
    comes_in "long.$kind" "$kind-in"
done

step "long.mp3 chosen in \"Import sample(s)\": read beside the window with the pill, keys answered"
started
quorstation_keys "mark:165,85,400,45 ctrl+p changed text:import space text:sample wait:300 Return"
touch "$hold"
quorstation_choose_file "Import sample(s)" "$sounds/long.mp3"
held "long.mp3" mp3-held
comes_in "long.mp3" mp3-in

step "the three dropped together on the grid: one after another beside the window"
together="$sounds/long.ogg|$sounds/long.flac|$sounds/long.mp3"
started
touch "$hold"
quorstation_keys "drop:300,500:$together"
held "the three dropped" together-held
comes_in "the three dropped" together-in

step "their folder chosen in \"Load folder as instruments\": one after another beside the window"
started
quorstation_keys "mark:165,85,400,45 ctrl+p changed text:load space text:folder wait:300 Return"
"$tool" wait 90 "Load a folder of samples" > /dev/null || fail "no chooser \"Load a folder of samples\""
# The folder typed and Return go into it; Open chooses it.
touch "$hold"
quorstation_keys "steady:0,0,300,200 text:$sounds Return wait:500 steady:0,0,300,200 click:537,477" "Load a folder of samples"
"$tool" gone 90 "Load a folder of samples" || fail "the chooser \"Load a folder of samples\" stayed open"
"$tool" wm 0 2> /dev/null || "$tool" focus QuorStation
held "the folder" folder-held
# The folder's report, once the last file is in: Return says OK.
comes_in "the folder" folder-in "wait:1000 Return"

step "the three dropped together again, and the pill's Cancel: the song stays as it was"
started
touch "$hold"
quorstation_keys "drop:300,500:$together"
held "the three dropped to be cancelled" cancel-held
quorstation_keys "click:$pill_cancel"
rm -f "$hold"
reads_end "the cancelled load"
pill_gone "the cancelled load"
! differs "$instruments" 0.01 cancelled || fail "a sound came in although its load was cancelled"
echo cancelled >> "$work/shots.list"

quorstation_kill
quorstation_keep_shots
echo "QuorStation: sounds small on disk that decode long come in beside the window OK"
