#!/bin/sh
# A song holding a 256 MB sample saved and quit beside QuorStation's window, through nothing but the
# screen, under openbox on a virtual display of its own. The session names the song's file, and
# the program reads it beside its window at start: the window shows while the song is still read,
# with the pill, and keys are answered meanwhile. A note typed and Ctrl+S, then another and Save
# As: while each writes, keys pressed to the window are answered, and the file's bytes are written
# by the write's own thread, not the message thread. A note typed, Ctrl+S, and the window closed
# while the song is written: the program waits for the save, ends by itself, and leaves the song
# saved with the note and a session that names its file. Started again it reads the file again; a
# note typed and the window closed, the program killed while it writes that session: the settings
# file is as it was, and the next start finds the song of the session before. Last, a note typed
# and the window closed: keys are answered while the changed song is written into the session.
# Started after that quit, the window shows before the session's song is decoded, which comes in
# beside it with the pill; a quit right after, the song unchanged, writes nothing of it (the bytes
# the program writes are counted). Started again, the read of the session's song cancelled with the
# pill's Cancel and the window closed: the settings file still holds the song, which comes in at
# the next start.
# Nothing is timed: a key may take as long as a loaded machine needs, and the work beside the
# window whose keys are looked at waits to start until the script has seen them answered.
# Usage: tests/standalone/save_beside_window.sh BUILD_DIR   (needs libxtst-dev and make_state_chunk)
set -eu

build=${1:?build folder}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_on_desktop "$build"
printf 'pcm.!default { type null }\n' > "$HOME/.asoundrc"
chunk_tool=$(find "$build" -type f -name make_state_chunk -perm -u+x | head -n 1)
[ -n "$chunk_tool" ] || { echo "make_state_chunk not built"; exit 1; }

t0=$(date +%s)
step() { echo "== $(($(date +%s) - t0)) s: $*"; }
fail() { echo "$*"; [ -s "$work/app.log" ] && tail -n 5 "$work/app.log"; exit 1; }
value() { sed -n "s/^$1=//p"; }

# The unfolded transport's tempo readout: 120 for a new song, 133 for the big one (short of the
# fold button, whose tooltip shows while the pointer rests there from the first session).
tempo=550,66,70,20
# The grid's first rows, where Down and Up move the cursor (above the pill).
grid=40,420,560,150

# The program's work beside the window waits before it starts while this file exists
# (QUOR_HOLD_WORK_WHILE): made before a read or write is asked for, it keeps that work's thread
# there, its pill up, however fast the machine would be done with it.
hold=$work/hold-work
export QUOR_HOLD_WORK_WHILE="$hold"

# written: what the program has written through write calls so far, in bytes: all of its threads,
# then its message thread alone (the main thread).
written() {
    echo "$(awk '/^wchar:/ { print $2 }' /proc/$app_pid/io) $(awk '/^wchar:/ { print $2 }' /proc/$app_pid/task/$app_pid/io)"
}

# keys_while_working WHAT: the read or write just asked for held (the hold made before it was
# asked for), Down and Up pressed to the window in turn, each once the grid showed the one before:
# all four must be answered with that work's thread there; then the work goes on. Nothing is timed.
keys_while_working() {
    [ -e "$hold" ] || fail "$1: the work was not held"
    thread=$(quorstation_work_thread) || fail "$1: nothing ran beside the window"
    answers=$("$tool" answerswhile "$thread" "$grid" 4 QuorStation)
    rm -f "$hold"
    echo "$1: ${answers% *} keys answered while it ran (${answers#* } in all)"
    [ "${answers% *}" -ge 4 ] || fail "$1: ${answers% *} keys were answered while it ran"
}

# off_message_thread WHAT BEFORE FILE: since BEFORE (what written printed), the program's threads
# wrote at least FILE's size, of which its message thread wrote less than a quarter: the bytes of
# the file were written beside the window.
off_message_thread() {
    size=$(stat -c %s "$3")
    set -- "$1" $2 $(written)
    all=$(($4 - $2)) main=$(($5 - $3))
    echo "$1: the threads wrote $all bytes, the message thread $main, for a file of $size"
    [ $all -ge $size ] || fail "$1: the program wrote $all bytes for a file of $size"
    [ $((main * 4)) -lt $size ] || fail "$1: the message thread wrote $main bytes of a file of $size"
}

# no_write_runs: no write beside the window runs now (the song was read, the last save ended).
no_write_runs() {
    tries=0
    while grep -qx "Background load" /proc/$app_pid/task/*/comm 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -le 600 ] || fail "a read or write beside the window did not end: $1"
        sleep 0.1
    done
}

# saved_beside_window WHAT BEFORE FILE NOTES: keys are answered while the save just asked for runs,
# the save ends, its bytes were written beside the window (BEFORE as for off_message_thread), and
# FILE's first track holds NOTES (row:note pairs).
saved_beside_window() {
    keys_while_working "$1"
    no_write_runs "$1"
    off_message_thread "$1" "$2" "$3"
    saved=$(python3 "$here/session_checks.py" song "$3" | value 'notes 0.0')
    [ "$saved" = "$4" ] || fail "$1 did not save the note (row:note saved: $saved)"
}

step "the song holding 256 MB of audio, at 133 BPM, a file whose save takes seconds"
song=$work/songs/big.quor
mkdir -p "$work/songs"
"$chunk_tool" --busy-song "$song"
# A tool built from older sources takes the option for a file name and still ends well.
[ -s "$song" ] || fail "$chunk_tool wrote no song file"

step "a first session: the transport unfolded shows a new song's tempo; then the session names the song"
quorstation_first_run
quorstation_start "$tool"
quorstation_keys "steady:0,40,920,560 click:300,560 mark:0,40,640,60 click:626,50 changed steady:0,40,920,600"
"$tool" shot "$work/new-song.ppm" QuorStation
"$tool" close QuorStation
quorstation_wait_end 60
python3 "$here/session_chunk.py" "$settings" name "$song"

# song_comes_in NAME: waits, at most three minutes, until the tempo readout differs from the new
# song's (the session's song was read beside the window), keeping the screenshot as NAME.
song_comes_in() {
    tries=0
    while :; do
        "$tool" shot "$work/$1.ppm" QuorStation || fail "no screenshot"
        share=$(python3 "$here/session_checks.py" differ "$work/new-song.ppm" "$work/$1.ppm" "$tempo")
        awk "BEGIN { exit !($share > 0.01) }" && return 0
        tries=$((tries + 1))
        [ $tries -le 360 ] || fail "the session's song did not come in ($1)"
        sleep 0.5
    done
}

step "start: the window shows before the session's song is read, which comes in beside it with the pill"
# Once the window shows, the song is still being read on a thread beside it: the pill (over the
# grid's last rows) shows it, keys are answered meanwhile, and then the song is in.
touch "$hold"
"$tool" atoms QuorStation
"$app" >> "$work/app.log" 2>&1 &
app_pid=$!
"$tool" wait 60 QuorStation > /dev/null || fail "QuorStation showed no window"
reading=$(quorstation_work_thread) || fail "the session's song was not read beside the shown window"
quorstation_keys "click:300,282"
# The pill shows from the read's start, and stays while the read is held: it is looked for until
# it is painted.
tries=0
until "$tool" shot "$work/reading.ppm" QuorStation \
      && share=$(python3 "$here/session_checks.py" differ "$work/new-song.ppm" "$work/reading.ppm" 110,585,420,30) \
      && awk "BEGIN { exit !($share > 0.3) }"; do
    tries=$((tries + 1))
    [ $tries -le 60 ] || fail "no pill showed the session's song being read"
    sleep 0.5
done
[ -e "$reading" ] || fail "the read of the session's song ended while it was held"
keys_while_working "the start"
song_comes_in song-in

step "a note typed and Ctrl+S: keys are answered while the song is written beside the window"
no_write_runs "the session's song"
before=$(written)
touch "$hold"
# The song coming in puts the cursor on its first row. The last of the keys pressed while it was
# read may be handled after that, and an Up there goes round to the last row: Home puts the
# cursor where the note is meant to land, whenever the keys before it were handled.
quorstation_keys "click:300,282 Escape Home z ctrl+s"
saved_beside_window "Ctrl+S" "$before" "$song" "0:48"

step "another note and Save As: keys are answered while the song is written beside the window"
again=$work/songs/again.quor
quorstation_keys "click:300,282 x mark:165,85,400,45 ctrl+p changed text:save space text:as... wait:300 Return"
"$tool" wait 30 "Save the QuorStation song" > /dev/null || fail "Save As showed no chooser"
before=$(written)
touch "$hold"
quorstation_keys "steady:0,0,300,200 text:$again Return" "Save the QuorStation song"
"$tool" gone 30 "Save the QuorStation song" || fail "the Save As chooser stayed"
saved_beside_window "Save As" "$before" "$again" "0:48 1:50"

step "a note typed, Ctrl+S, and the window closed while the song is written"
quorstation_keys "click:300,282 c ctrl+s wait:300"
"$tool" close QuorStation
quorstation_wait_end 600
[ "$app_status" -eq 0 ] || fail "QuorStation ended with status $app_status"
echo "ended $app_ms ms after the close"
python3 "$here/session_checks.py" song "$again" > "$work/saved.txt"
[ "$(value 'notes 0.0' < "$work/saved.txt")" = "0:48 1:50 2:52" ] || fail "the saved song lacks the note typed before Ctrl+S"
python3 "$here/session_checks.py" session "$settings" > "$work/session.txt"
grep -qx "state.songFile=$again" "$work/session.txt" || fail "the session does not name the song's file"
grep -qx "state.songInFile=1" "$work/session.txt" || fail "the session carries the saved song instead of naming its file"
[ "$(value 'notes 0.0' < "$work/session.txt")" = "0:48 1:50 2:52" ] || fail "the session's song lacks the note"

step "started again, the saved song comes in beside the window; a note typed and the window closed"
quorstation_start "$tool"
song_comes_in song-again
cp "$settings" "$work/settings-before"
quorstation_keys "click:300,282 Escape x"
"$tool" close QuorStation

step "killed while it writes the session of the changed song: the settings file is as it was"
# The kill comes once the settings file's temporary sibling is being written, or half a second
# after the close while the song is still being encoded for it, whichever comes first.
for _ in $(seq 10); do
    ls "$(dirname "$settings")" | grep -q "_temp" && break
    sleep 0.05
done
kill -0 $app_pid 2>/dev/null || fail "QuorStation wrote the session of a changed 256 MB song before it could be killed"
kill -KILL $app_pid
wait $app_pid 2>/dev/null || true
app_pid=
cmp -s "$settings" "$work/settings-before" || fail "the settings file changed under a kill during the quit"

step "the next start finds the session before the kill, and clears what the killed write left"
# What the kill left is aged past the minute in which another instance could still be writing it.
left=$(ls "$(dirname "$settings")" | grep "_temp" || true)
for file in $left; do touch -d '-2 minutes' "$(dirname "$settings")/$file"; done
quorstation_start "$tool"
song_comes_in song-after-kill
! ls "$(dirname "$settings")" | grep -q "_temp" || fail "the killed write's temporary file is still there: $left"
[ -z "$left" ] || echo "the killed write left $left, cleared at the next start"
"$tool" close QuorStation
quorstation_wait_end 120
python3 "$here/session_checks.py" session "$settings" > "$work/last.txt"
grep -qx "state.songInFile=1" "$work/last.txt" || fail "the session no longer names the saved song's file"

step "a note typed and the window closed: keys are answered while the session is written beside the window"
quorstation_start "$tool"
song_comes_in song-last
no_write_runs "the session's song"
quorstation_keys "click:300,282 Escape v"
touch "$hold"
"$tool" close QuorStation
keys_while_working "the quit"
quorstation_wait_end 600
[ "$app_status" -eq 0 ] || fail "QuorStation ended with status $app_status"
python3 "$here/session_checks.py" session "$settings" > "$work/quit.txt"
grep -qx "state.songInFile=1" "$work/quit.txt" && fail "the session names the file of a song that changed"
value 'notes 0.0' < "$work/quit.txt" | grep -q ":53" || fail "the session's song lacks the note typed before the quit"

# start_held NAME: starts the program with the work beside the window held (the session's song not
# decoded yet), waits for its window, fails unless the session's song is then being read beside it
# with the pill showing and the new song's tempo still in the window (NAME.ppm, the screenshot).
start_held() {
    touch "$hold"
    "$tool" atoms QuorStation
    "$app" >> "$work/app.log" 2>&1 &
    app_pid=$!
    "$tool" wait 60 QuorStation > /dev/null || fail "QuorStation showed no window"
    reading=$(quorstation_work_thread) || fail "$1: the session's song was not read beside the shown window"
    # Looked at until painted: the pill up and the new song's tempo beside it, the read held.
    tries=0
    until "$tool" shot "$work/$1.ppm" QuorStation \
          && pill=$(python3 "$here/session_checks.py" differ "$work/new-song.ppm" "$work/$1.ppm" 110,585,420,30) \
          && shown=$(python3 "$here/session_checks.py" differ "$work/new-song.ppm" "$work/$1.ppm" "$tempo") \
          && awk "BEGIN { exit !($pill > 0.3 && $shown <= 0.01) }"; do
        tries=$((tries + 1))
        [ $tries -le 60 ] || fail "$1: no pill beside the new song's tempo showed the session's song being read"
        sleep 0.5
    done
    [ -e "$reading" ] || fail "$1: the read of the session's song ended while it was held"
}

# quit_writing: closes the window and waits for the program's end, keeping in $quit_wrote what all
# of its threads wrote meanwhile, in bytes (looked at until it ended).
quit_writing() {
    set -- $(written)
    from=$1 last=$1
    "$tool" close QuorStation
    while now=$(awk '/^wchar:/ { print $2 }' /proc/$app_pid/io 2>/dev/null) && [ -n "$now" ]; do
        last=$now
        sleep 0.01
    done
    quorstation_wait_end 600
    [ "$app_status" -eq 0 ] || fail "QuorStation ended with status $app_status"
    quit_wrote=$((last - from))
}

step "started after a quit with the changed song: the window shows before the session's song is decoded"
start_held session-start
keys_while_working "the session's start"
song_comes_in session-song-in
no_write_runs "the session's song"

step "quit right after, the song unchanged: no song is encoded or written"
cp "$settings" "$work/settings-kept"
quit_writing
echo "the quit wrote $quit_wrote bytes ($(stat -c %s "$settings") in the settings file)"
[ $quit_wrote -lt 1048576 ] || fail "a quit with the session's song unchanged wrote $quit_wrote bytes"
cmp -s "$settings" "$work/settings-kept" || fail "a quit with the session's song unchanged changed the settings file"

step "the session's read cancelled, then a quit: the song stays in the session"
start_held session-cancel
# The pill's Cancel, at its right end.
quorstation_keys "click:484,600"
no_write_runs "the cancelled read"
"$tool" shot "$work/cancelled.ppm" QuorStation
share=$(python3 "$here/session_checks.py" differ "$work/new-song.ppm" "$work/cancelled.ppm" "$tempo")
awk "BEGIN { exit !($share <= 0.01) }" || fail "the session's song came in although its read was cancelled"
rm -f "$hold"
quit_writing
python3 "$here/session_checks.py" session "$settings" > "$work/cancelled.txt"
value 'notes 0.0' < "$work/cancelled.txt" | grep -q ":53" || fail "the session lost its song after a Cancel of its read"
cmp -s "$settings" "$work/settings-kept" || fail "a quit after a Cancel of the session's read changed the settings file"

step "started once more: the session's song comes in"
start_held session-again
rm -f "$hold"
song_comes_in session-song-again
"$tool" close QuorStation
quorstation_wait_end 600
echo "QuorStation: a big song saved and quit beside the window, its session named by its file OK"
