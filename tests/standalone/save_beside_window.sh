#!/bin/sh
# A song holding a 256 MB sample saved and quit beside QuorStation's window, through nothing but the
# screen, under openbox on a virtual display of its own. The session names the song's file, and
# the program reads it beside its window at start. A note typed, Ctrl+S, and the window closed
# while the song is written: the program waits for the save, ends by itself, and leaves the song
# saved with the note and a session that names its file. Started again it reads the file again; a
# note typed and the window closed, the program killed while it writes that session: the settings
# file is as it was, and the next start finds the song of the session before.
# Usage: tests/standalone/save_beside_window.sh BUILD_DIR   (needs libxtst-dev and make_state_chunk)
set -eu

build=${1:?build folder}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_prepare "$build" -DWITH_XTEST -lXtst
quorstation_display
tool=$work/xwindow_tool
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

step "the song holding 256 MB of audio, at 133 BPM"
song=$work/songs/big.quor
mkdir -p "$work/songs"
"$chunk_tool" --big-song "$song"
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

step "start: the window shows and the session's song comes in beside it"
quorstation_start "$tool"
song_comes_in song-in

step "a note typed, Ctrl+S, and the window closed while the song is written"
quorstation_keys "click:300,282 Escape z ctrl+s wait:300"
"$tool" close QuorStation
quorstation_wait_end 600
[ "$app_status" -eq 0 ] || fail "QuorStation ended with status $app_status"
echo "ended $app_ms ms after the close"
python3 "$here/session_checks.py" song "$song" > "$work/saved.txt"
[ "$(value 'notes 0.0' < "$work/saved.txt")" = "0:48" ] || fail "the saved song lacks the note typed before Ctrl+S"
python3 "$here/session_checks.py" session "$settings" > "$work/session.txt"
grep -qx "state.songFile=$song" "$work/session.txt" || fail "the session does not name the song's file"
grep -qx "state.songInFile=1" "$work/session.txt" || fail "the session carries the saved song instead of naming its file"
[ "$(value 'notes 0.0' < "$work/session.txt")" = "0:48" ] || fail "the session's song lacks the note"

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

step "the next start finds the session before the kill"
quorstation_start "$tool"
song_comes_in song-after-kill
"$tool" close QuorStation
quorstation_wait_end 120
python3 "$here/session_checks.py" session "$settings" > "$work/last.txt"
grep -qx "state.songInFile=1" "$work/last.txt" || fail "the session no longer names the saved song's file"
echo "QuorStation: a big song saved and quit beside the window, its session named by its file OK"
