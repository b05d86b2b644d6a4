#!/bin/sh
# A song that no song file holds is kept at every quit, whatever becomes of the session: QuorStation
# on a virtual X display of its own under openbox, one or two programs at once. The session to start
# from holds a typed note (row 0: 48) that was never saved to a song file.
# - Two windows from that session; in the second a new song, or another song dropped; the second
#   closed; then the first closed by hand, untouched, its song in, or still held in its pill: the
#   other's session stays and the first's song is in a song file beside it.
# - Notes typed in both windows, both terminated, in both orders (a logout): the second to end
#   keeps the first's session and its own notes beside it.
# - Notes typed in both while their sessions' songs are held, both terminated at once: two songs
#   beside the session.
# - One window, its settings file touched, then a termination; copied away and back, then a close
#   by hand: no other QuorStation ran, so the session holds the notes, and nothing says otherwise.
# - The display ends under one window with typed notes, and under two (a logout that ends the X
#   server first): the session holds the notes, and the second window's go beside it; and under
#   the untouched first of two windows, its song still held, once the second made a new song and
#   closed: its song goes beside the second's session.
# Each time the next start names every song file kept beside the session, once.
# Usage: tests/standalone/quit_keeps_song.sh BUILD_DIR [SHOTS_FOLDER]   (needs Xvfb, libxtst-dev)
set -eu

build=${1:?build folder}
shots=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_prepare "$build" -DWITH_XTEST -lXtst
quorstation_display
# The programs this script starts go with it, should it stop halfway.
trap 'kill ${first_pid:-} ${second_pid:-} ${one_pid:-} ${next_pid:-} ${again_pid:-} $wm_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
tool=$work/xwindow_tool
bound=60
printf 'pcm.!default { type null }\n' > "$HOME/.asoundrc"
t0=$(date +%s)
fail() { echo "$*"; [ -s "$work/app.log" ] && tail -n 8 "$work/app.log"; quorstation_keep_shots; exit 1; }
folder=$(dirname "$settings")
hold=$work/hold-work
# The first row's note in the grid, where the session's note shows once its song is in.
first_note_cell=48,402,60,13

# notes FILE: the notes of the first pattern, as "row:note ..." (one track holds them).
notes() { python3 "$here/session_checks.py" song "$1" | sed -n 's/^notes 0\.[0-9]*=//p'; }
# session_notes: the same of the session's song.
session_notes() { python3 "$here/session_checks.py" session "$settings" | sed -n 's/^notes 0\.[0-9]*=//p'; }
# beside: the song files kept beside the session, one a line.
beside() { find "$folder" -name "Song of * beside the session*.quor" | sort; }

# start NAME [HOLD]: starts a QuorStation ($NAME_pid) while any others run, with the session's song
# held before it is read when HOLD is given, and waits until its window settles.
start() {
    if [ -n "${2:-}" ]; then
        # Only the session's song is held: the quit's own writes beside the window go on.
        echo "session song" > "$hold"
        QUOR_HOLD_WORK_WHILE=$hold "$app" >> "$work/app.log" 2>&1 &
    else
        "$app" >> "$work/app.log" 2>&1 &
    fi
    pid=$!
    eval "$1_pid=$pid"
    quorstation_await_window "$tool" "QuorStation#$pid" $pid
    quorstation_keys "steady:0,40,920,600" "QuorStation#$pid"
}

# song_in PID: waits until that window's grid shows the session's note on its first row.
song_in() {
    tries=0
    until "$tool" shot "$work/in.ppm" "QuorStation#$1" \
          && share=$(python3 "$here/session_checks.py" differ "$work/empty.ppm" "$work/in.ppm" "$first_note_cell") \
          && awk "BEGIN { exit !($share > 0.05) }"; do
        tries=$((tries + 1))
        [ $tries -le 120 ] || fail "the session's song did not come in"
        sleep 0.5
    done
}

# end PID [SIGNAL]: closes that window as a user would, or sends SIGNAL, and waits for its end.
end() {
    if [ -n "${2:-}" ]; then kill "-$2" "$1"; else "$tool" close "QuorStation#$1"; fi
    gone "$1"
}

# gone PID: waits until that QuorStation has ended by itself, with success.
gone() {
    tries=0
    while kill -0 "$1" 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -le $((bound * 20)) ] || fail "QuorStation $1 did not end"
        sleep 0.05
    done
    wait "$1" || fail "QuorStation $1 ended with a failure"
}

# kept_beside ROUTE NOTES...: fails unless the song files beside the session are one a NOTES, each
# holding those notes, and unless the next start names every one of them, once read; then removes them.
kept_beside() {
    route=$1
    shift
    beside > "$work/beside.list"
    [ "$(grep -c . "$work/beside.list")" = $# ] || fail "$route: $(grep -c . "$work/beside.list") songs beside the session, not $#"
    : > "$work/beside.notes"
    while read -r file; do notes "$file" >> "$work/beside.notes"; done < "$work/beside.list"
    for want in "$@"; do
        grep -qx "$want" "$work/beside.notes" || fail "$route: no song beside the session holds $want ($(tr '\n' ' ' < "$work/beside.notes"))"
    done
    : > "$work/app.log"
    start next
    # Read: a click beside the card that names them, or on the grid under the status line's notice.
    quorstation_keys "wait:1500 click:100,282 wait:500" "QuorStation#$next_pid"
    end $next_pid
    while read -r file; do
        grep "QuorStation: " "$work/app.log" | grep -qF "$file" || fail "$route: the next start did not name $file"
    done < "$work/beside.list"
    : > "$work/app.log"
    start again
    end $again_pid
    ! grep -q "beside the session" "$work/app.log" || fail "$route: a later start named the songs again"
    while read -r file; do rm -f "$file"; done < "$work/beside.list"
    echo "$route: $# song(s) kept beside the session and named at the next start"
}

step "the session to start from: a note typed, never saved to a song file"
quorstation_first_run
quorstation_start "$tool"
quorstation_keys "steady:0,40,920,600"
"$tool" shot "$work/empty.ppm" QuorStation
quorstation_keys "click:300,282 Escape z"
"$tool" close QuorStation
quorstation_wait_end $bound
[ "$(session_notes)" = "0:48" ] || fail "the session holds $(session_notes)"
cp "$settings" "$work/base.settings"
python3 "$here/session_chunk.py" "$settings" song "$work/other.quor" 133

for second in new dropped held; do
    step "two windows, a new song or another in the second, the first closed untouched last ($second)"
    cp "$work/base.settings" "$settings"
    if [ $second = held ]; then start first hold; else start first; song_in $first_pid; fi
    start second
    song_in $second_pid
    case $second in
        new|held)
            quorstation_keys "click:300,560 mark:165,85,400,45 ctrl+p changed text:new wait:300 mark:240,250,440,170 Return changed" "QuorStation#$second_pid"
            quorstation_keys "mark:0,380,640,140 click:600,376 changed" "QuorStation#$second_pid" ;;
        dropped)
            quorstation_keys "click:300,560 drop:300,500:$work/other.quor wait:1500 steady:240,250,440,170 Tab Return" "QuorStation#$second_pid"
            quorstation_keys "wait:1000 steady:0,40,920,600" "QuorStation#$second_pid" ;;
    esac
    "$tool" shot "$work/second-$second.ppm" "QuorStation#$second_pid" && echo "second-$second" >> "$work/shots.list"
    end $second_pid
    after=$(md5sum < "$settings")
    [ "$after" != "$(md5sum < "$work/base.settings")" ] || fail "$second: the second left no session of its own"
    end $first_pid
    [ "$(md5sum < "$settings")" = "$after" ] || fail "$second: the first wrote over the second's session"
    rm -f "$hold"
    kept_beside "$second" "0:48"
done

# two_with_notes: two windows from the session to start from, a note typed in each (row 0: 50 in
# the first, 52 in the second).
two_with_notes() {
    cp "$work/base.settings" "$settings"
    start first
    song_in $first_pid
    quorstation_keys "click:300,282 Escape x" "QuorStation#$first_pid"
    start second
    song_in $second_pid
    quorstation_keys "click:300,282 Escape c" "QuorStation#$second_pid"
    : > "$work/app.log"
}

for order in first-first second-first; do
    step "notes typed in two windows, both terminated ($order)"
    two_with_notes
    if [ $order = first-first ]; then
        end $first_pid TERM; end $second_pid TERM; session=0:50 kept=0:52
    else
        end $second_pid TERM; end $first_pid TERM; session=0:52 kept=0:50
    fi
    [ "$(session_notes)" = $session ] || fail "$order: the session holds $(session_notes), not $session"
    grep -q "not kept in the session: another QuorStation saved its session after this one started. It is kept as" "$work/app.log" \
        || fail "$order: the termination that kept the other's session said nothing of the song kept"
    kept_beside "$order" $kept
done

step "notes typed in two windows before their sessions' songs came in, one logout ends both"
cp "$work/base.settings" "$settings"
start first hold
quorstation_keys "click:300,282 Escape Home x" "QuorStation#$first_pid"
start second hold
quorstation_keys "click:300,282 Escape Home c" "QuorStation#$second_pid"
kill -TERM $first_pid $second_pid
gone $first_pid
gone $second_pid
rm -f "$hold"
[ "$(session_notes)" = "0:48" ] || fail "one logout: the session lost its song ($(session_notes))"
kept_beside "one logout" "0:50" "0:52"

step "one window, its settings file touched, then a termination; copied away and back, then a close"
cp "$work/base.settings" "$settings"
: > "$work/app.log"
start one
song_in $one_pid
quorstation_keys "click:300,282 Escape x" "QuorStation#$one_pid"
touch "$settings"
end $one_pid TERM
[ "$(session_notes)" = "0:50" ] || fail "touched, then terminated: the session holds $(session_notes)"
start one
song_in $one_pid
quorstation_keys "click:300,282 Escape c" "QuorStation#$one_pid"
cp "$settings" "$work/copy" && mv "$work/copy" "$settings"
touch -d '+1 minute' "$settings"
"$tool" close "QuorStation#$one_pid"
sleep 3
if kill -0 $one_pid 2>/dev/null; then
    "$tool" shot "$work/copied-back.ppm" "QuorStation#$one_pid" && echo copied-back >> "$work/shots.list"
    fail "copied back: the close did not quit at once"
fi
gone $one_pid
[ "$(session_notes)" = "0:52" ] || fail "copied back, then closed: the session holds $(session_notes)"
! grep -q "another QuorStation" "$work/app.log" || fail "a QuorStation that never ran was named: $(grep 'another QuorStation' "$work/app.log")"
[ -z "$(beside)" ] || fail "a song was kept beside a session that holds it"
: > "$work/app.log"
start next
end $next_pid
! grep -q "QuorStation: " "$work/app.log" || fail "the next start said: $(cat "$work/app.log")"
echo "touched and copied back: the session holds the notes, and no other QuorStation was named"

# display_gone: ends the display under the running programs, as a logout that ends the X server
# first does, and starts a new one for the steps after.
display_gone() {
    kill $xvfb_pid
    wait $xvfb_pid 2>/dev/null || true
    wait $wm_pid 2>/dev/null || true
}
display_again() {
    quorstation_display
    trap 'kill ${first_pid:-} ${second_pid:-} ${one_pid:-} ${next_pid:-} ${again_pid:-} $wm_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
}

step "one window with typed notes, the display gone"
cp "$work/base.settings" "$settings"
start one
song_in $one_pid
quorstation_keys "click:300,282 Escape x" "QuorStation#$one_pid"
display_gone
gone $one_pid
display_again
[ "$(session_notes)" = "0:50" ] || fail "display gone: the session holds $(session_notes), not 0:50"
echo "display gone: the session holds the notes typed"

step "notes typed in two windows, the display gone (a logout)"
two_with_notes
display_gone
gone $first_pid
gone $second_pid
display_again
case $(session_notes) in
    0:50) kept=0:52 ;;
    0:52) kept=0:50 ;;
    *) fail "display gone, two windows: the session holds $(session_notes)" ;;
esac
kept_beside "display gone, two windows" $kept

step "two windows, a new song in the second, closed; the display gone under the first, its song held"
cp "$work/base.settings" "$settings"
start first hold
start second
song_in $second_pid
quorstation_keys "click:300,560 mark:165,85,400,45 ctrl+p changed text:new wait:300 mark:240,250,440,170 Return changed" "QuorStation#$second_pid"
quorstation_keys "mark:0,380,640,140 click:600,376 changed" "QuorStation#$second_pid"
end $second_pid
after=$(md5sum < "$settings")
display_gone
gone $first_pid
rm -f "$hold"
display_again
[ "$(md5sum < "$settings")" = "$after" ] || fail "display gone: the first wrote over the second's session"
kept_beside "display gone, the first's song held" "0:48"

quorstation_keep_shots
echo "QuorStation: a song no song file holds is kept at every quit, and the next start names it"
