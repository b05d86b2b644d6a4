#!/bin/sh
# Two QuorStations at once on one display share one settings file, and the one that quits last
# never writes over the other's session. Each round: the first program is started and a note typed
# in it; the second is started while the first is open (both read the same session); the first
# quits (a termination: its session now holds its note); then the second:
# - with a note typed, its window closed: it quits at once, leaves the first's session, and its
#   song goes into a song file beside the session, which the next start names;
# - with a note typed, a termination (no one can answer): the same, and the error stream says so;
# - with nothing changed, its window closed: it quits at once and leaves the first's session; the
#   song it showed, the session both started from, is in no file any more and is kept beside it;
# - with a note typed, its window closed while the song kept beside the session is held being
#   written: the window answers keys meanwhile (the write runs beside it);
# - showing, unchanged, the song of the file the session names, which another program deletes or
#   rewrites in place (its size and time put back) once the first quit: its song is kept beside.
# Usage: tests/standalone/two_instances.sh BUILD_DIR [SHOTS_FOLDER]   (needs Xvfb, libxtst-dev)
set -eu

build=${1:?build folder}
shots=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_on_desktop "$build"
bound=60
printf 'pcm.!default { type null }\n' > "$HOME/.asoundrc"
fail() { echo "$*"; [ -s "$work/app.log" ] && tail -n 5 "$work/app.log"; quorstation_keep_shots; exit 1; }

# first_note: the note on the first row of the session's song.
first_note() { python3 "$here/session_chunk.py" "$settings" cells 0 1 | cut -d' ' -f1 | cut -d, -f1; }

# two_open KEY: the first program started and KEY typed on its first row; the second started while
# it is open and shown; the first terminated, its session holding KEY's note. The second is then
# the only window and $app_pid.
two_open() {
    quorstation_start "$tool"
    quorstation_keys "click:300,282 Escape $1"
    first=$app_pid
    "$app" >> "$work/app.log" 2>&1 &
    app_pid=$!
    tries=0
    until [ "$("$tool" count QuorStation)" = 2 ]; do
        tries=$((tries + 1))
        [ $tries -le 300 ] || fail "the second QuorStation showed no window within a minute"
        kill -0 $app_pid 2>/dev/null || fail "the second QuorStation ended while starting"
        sleep 0.2
    done
    kill -TERM $first
    tries=0
    while kill -0 $first 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -le $((bound * 20)) ] || fail "the first QuorStation did not end"
        sleep 0.05
    done
    wait $first || fail "the first QuorStation ended with a failure"
    kept=$(first_note)
    [ "$kept" = "$2" ] || fail "the first QuorStation's session holds note $kept, not $2"
    # The second's window settles before keys go to it.
    quorstation_keys "steady:0,40,920,600"
}

quorstation_first_run

# kept_beside NOTE: fails unless one song file beside the session holds NOTE on its first row and
# the next start names it; then removes it.
kept_beside() {
    beside=$(find "$(dirname "$settings")" -name "Song of * beside the session*.quor")
    [ "$(echo "$beside" | grep -c .)" = 1 ] || fail "songs beside the session: $beside"
    [ "$(python3 "$here/session_checks.py" song "$beside" | sed -n 's/^notes 0\.[0-9]*=//p')" = "0:$1" ] \
        || fail "the song beside the session holds $(python3 "$here/session_checks.py" song "$beside" | grep notes), not 0:$1"
    : > "$work/app.log"
    quorstation_start "$tool"
    grep "QuorStation: " "$work/app.log" | grep -qF "$beside" || fail "the next start did not name $beside"
    "$tool" close QuorStation
    quorstation_wait_end $bound
    rm -f "$beside"
}

# The second closed by hand: the first's session stays, the second's song is kept beside it.
two_open z 48
before=$(md5sum < "$settings")
quorstation_keys "click:300,282 Escape x"
"$tool" close QuorStation
quorstation_wait_end $bound
[ "$app_status" -eq 0 ] || fail "the second QuorStation ended with status $app_status"
[ "$(md5sum < "$settings")" = "$before" ] || fail "the second wrote over the first's session (now note $(first_note))"
kept_beside 50
echo "closed with the first's session newer: the first's session stays, the second's song is kept beside it"

# A termination of the second cannot ask: the first's session stays, and the next start says so.
two_open c 52
before=$(md5sum < "$settings")
quorstation_keys "click:300,282 Escape v"
: > "$work/app.log"
kill -TERM $app_pid
quorstation_wait_end $bound
[ "$(md5sum < "$settings")" = "$before" ] || fail "a termination of the second wrote over the first's session (now note $(first_note))"
grep -q "not kept in the session: another QuorStation" "$work/app.log" || fail "a termination of the second said nothing"
notice=$(grep -m1 "not kept in the session" "$work/app.log")
kept_beside 53
echo "a termination of the second kept the first's session and said: $notice"

# A second that changed nothing leaves the first's session without a question.
two_open b 55
before=$(md5sum < "$settings")
"$tool" close QuorStation
quorstation_wait_end $bound
[ "$(md5sum < "$settings")" = "$before" ] || fail "a second that changed nothing wrote over the first's session"
# Its song, the session it started from, is in no file now: it is kept beside the first's session.
kept_beside 52
echo "a second that changed nothing quit at once, left the first's session and kept its song beside it"

# The song kept beside the session is written beside the window, with the pill: the window answers
# keys meanwhile. The program's work beside the window waits while the hold file exists
# (QUOR_HOLD_WORK_WHILE), made only once the first has quit.
grid=40,420,560,150
hold=$work/hold-work
export QUOR_HOLD_WORK_WHILE="$hold"
two_open z 48
quorstation_keys "click:300,282 Escape x"
: > "$hold"
"$tool" close QuorStation
thread=$(quorstation_work_thread) || fail "the song kept beside the session was not written beside the window"
answers=$("$tool" answerswhile "$thread" "$grid" 4 QuorStation)
rm -f "$hold"
[ "${answers% *}" -ge 4 ] || fail "${answers% *} keys were answered while the song was kept beside the session"
quorstation_wait_end $bound
[ "$app_status" -eq 0 ] || fail "the second QuorStation ended with status $app_status"
kept_beside 50
unset QUOR_HOLD_WORK_WHILE
echo "the song kept beside the session was written beside the window: ${answers% *} keys answered meanwhile"

# A song file that stops holding the song: the second shows the song the session names, unchanged;
# once the first's session is written, another program deletes that file, or writes other bytes
# into it and puts its size and time back. Closed, the second keeps its song beside the session.
song=$work/named.quor
for meanwhile in deleted rewritten; do
    quorstation_start "$tool"
    quorstation_keys "click:300,282 Escape z"
    "$tool" close QuorStation
    quorstation_wait_end $bound
    python3 "$here/session_chunk.py" "$settings" song "$song" 133
    python3 "$here/session_chunk.py" "$settings" name "$song"
    two_open c 52
    if [ $meanwhile = deleted ]; then
        rm "$song"
    else
        python3 - "$song" <<'PYTHON'
import os, sys
path = sys.argv[1]
info = os.stat(path)
data = bytearray(open(path, "rb").read())
data[len(data) // 2] ^= 0x5A
with open(path, "r+b") as out:
    out.write(data)
os.utime(path, ns=(info.st_atime_ns, info.st_mtime_ns))
after = os.stat(path)
assert (after.st_ino, after.st_size, after.st_mtime_ns) == (info.st_ino, info.st_size, info.st_mtime_ns)
PYTHON
    fi
    before=$(md5sum < "$settings")
    "$tool" close QuorStation
    quorstation_wait_end $bound
    [ "$(md5sum < "$settings")" = "$before" ] || fail "the second wrote over the first's session (song file $meanwhile)"
    kept_beside 48
    rm -f "$song"
    echo "the song file $meanwhile by another program: the second's song was kept beside the session"
done

quorstation_keep_shots
echo "QuorStation: two at once never write over each other's session unseen"
