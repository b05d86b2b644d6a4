#!/bin/sh
# Until the session's song has come in, nothing takes its place without a word: QuorStation on a
# virtual X display of its own under openbox, through nothing but the screen, each start with the
# session's song held before it is decoded (QUOR_HOLD_WORK_WHILE), its pill up beside the window.
# The session keeps a song holding a note nobody saved. Notes typed meanwhile and the window closed:
# the session keeps its song and the notes go into a song file beside it, which the next start
# names on the status line, and the notice stays there after the session's song comes in. Notes
# typed, the song let in: the question names the last session's song, and Cancel keeps both. A song
# dropped, or opened through the chooser, asks first, naming it (Escape keeps it). The pill's
# Cancel, notes typed and a quit; notes typed and a termination signal: the session keeps its
# song, the notes are kept beside it. A session that names a saved file: a note typed and the
# window closed leave the session naming the file. A module imported (chosen or dropped) while the
# session's song comes in, its card or question cancelled, and New cancelled, with the session
# carrying its song and naming its file: the session's song goes on coming in, its pill up, and
# comes in that run.
# Usage: tests/standalone/session_song_to_come.sh BUILD_DIR [SCREENSHOT_FOLDER]   (needs libxtst-dev)
set -eu

build=${1:?build folder}
shots=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_on_desktop "$build"
printf 'pcm.!default { type null }\n' > "$HOME/.asoundrc"
quorstation_needs_builtin_chooser

t0=$(date +%s)
fail() { echo "$*"; [ -s "$work/app.log" ] && tail -n 5 "$work/app.log"; quorstation_keep_shots; exit 1; }
value() { sed -n "s/^$1=//p"; }

# The unfolded transport's tempo readout, the grid's empty middle where "Replace song?" and the
# status line's card show, and the pill's Cancel at its right end.
tempo=550,66,70,20
middle=240,250,440,170
pill_cancel=484,600
out=$work/songs
mkdir -p "$out"
folder=$(dirname "$settings")

hold=$work/hold-work
export QUOR_HOLD_WORK_WHILE="$hold"

step "a first session: the transport unfolded, a note typed and kept by the session, unsaved"
quorstation_first_run
quorstation_start "$tool"
quorstation_keys "steady:0,40,920,560 click:300,560 mark:0,40,640,60 click:626,50 changed steady:0,40,920,600"
"$tool" shot "$work/new-song.ppm" QuorStation
quorstation_keys "click:300,282 Escape Home z"
"$tool" close QuorStation
quorstation_wait_end 60
python3 "$here/session_checks.py" session "$settings" > "$work/base.txt"
[ "$(value 'notes 0.1' < "$work/base.txt")" = "0:48" ] || fail "the first session lacks its note"
grep -q "state.songInFile" "$work/base.txt" && fail "the first session names a file instead of carrying its song"
cp "$settings" "$work/base.settings"
# Another song at 133 BPM, to drop and to open.
python3 "$here/session_chunk.py" "$settings" song "$out/other.quor" 133

# start_held NAME [WHAT]: the session of the first quit back in place, the program started with the
# session's song held before it is decoded (with WHAT "session song", that read alone: what the
# window is asked to read meanwhile comes in at once): fails unless the window shows with the pill
# up and the new song's tempo (the stand-in), the read held (NAME.ppm).
start_held() {
    cp "$work/base.settings" "$settings"
    printf '%s' "${2:-}" > "$hold"
    "$tool" atoms QuorStation
    "$app" >> "$work/app.log" 2>&1 &
    app_pid=$!
    "$tool" wait 60 QuorStation > /dev/null || fail "$1: QuorStation showed no window"
    tries=0
    until "$tool" shot "$work/$1.ppm" QuorStation \
          && pill=$(python3 "$here/session_checks.py" differ "$work/new-song.ppm" "$work/$1.ppm" 110,585,420,30) \
          && shown=$(python3 "$here/session_checks.py" differ "$work/new-song.ppm" "$work/$1.ppm" "$tempo") \
          && awk "BEGIN { exit !($pill > 0.3 && $shown <= 0.01) }"; do
        tries=$((tries + 1))
        [ $tries -le 120 ] || fail "$1: no pill beside the new song's tempo showed the session's song being read"
        sleep 0.5
    done
    echo "$1" >> "$work/shots.list"
    quorstation_keys "steady:0,40,920,560"
}

# song_in NAME: waits (at most three minutes) until the grid's first row shows the session's note.
song_in() {
    tries=0
    until "$tool" shot "$work/$1.ppm" QuorStation \
          && share=$(python3 "$here/session_checks.py" differ "$work/held.ppm" "$work/$1.ppm" 40,420,580,13) \
          && awk "BEGIN { exit !($share > 0.01) }"; do
        tries=$((tries + 1))
        [ $tries -le 360 ] || fail "the session's song did not come in ($1)"
        sleep 0.5
    done
    echo "$1" >> "$work/shots.list"
}

# pill_up NAME: fails unless the session's song is still being read, its pill up (NAME.ppm).
pill_up() {
    quorstation_shot_changes new-song "$1" 110,585,420,30 0.3 || fail "$1: the session's song is no longer coming in (no pill)"
}

# still_the_sessions ROUTE: lets the session's song in and fails unless it is the song that comes
# (its note in the first row, the new song's tempo): nothing read meanwhile took its place.
still_the_sessions() {
    rm -f "$hold"
    song_in "$1-in"
    shown=$(python3 "$here/session_checks.py" differ "$work/new-song.ppm" "$work/$1-in.ppm" "$tempo")
    awk "BEGIN { exit !($shown <= 0.01) }" || fail "$1: another song took the place of the session's"
}

# quit_and_check ROUTE NOTES: closes the window (or ends the program with ROUTE's signal when ROUTE
# is "terminated"), waits for the end, then fails unless the session still holds its song and,
# when NOTES is not empty, a song file beside the settings file holds those notes (row:note).
quit_and_check() {
    rm -f "$hold"
    if [ "$1" = terminated ]; then kill -TERM $app_pid; else "$tool" close QuorStation; fi
    quorstation_wait_end 120
    [ "$app_status" -eq 0 ] || fail "$1: QuorStation ended with status $app_status"
    python3 "$here/session_checks.py" session "$settings" > "$work/$1.txt"
    [ "$(value 'notes 0.1' < "$work/$1.txt")" = "0:48" ] && [ "$(value bpm < "$work/$1.txt")" = 120 ] \
        || fail "$1: the session lost its song ($(value 'notes 0.1' < "$work/$1.txt") at $(value bpm < "$work/$1.txt") BPM)"
    beside=$(find "$folder" -name "Song of * beside the session.quor" | head -n 1)
    if [ -n "$2" ]; then
        [ -n "$beside" ] || fail "$1: the notes typed were kept nowhere"
        kept=$(python3 "$here/session_checks.py" song "$beside" | sed -n 's/^notes 0\.[0-9]*=//p')
        [ "$kept" = "$2" ] || fail "$1: the song kept beside the session holds $kept, not $2"
        echo "$1: the session kept its song, the notes typed are in $(basename "$beside")"
        rm -f "$beside"
    else
        [ -z "$beside" ] || fail "$1: a song was kept beside the session with nothing typed"
        echo "$1: the session kept its song"
    fi
}

step "a start, the song let in: the reference of a start without a notice"
start_held held
rm -f "$hold"
song_in plain-in
"$tool" close QuorStation
quorstation_wait_end 60

step "a start after a quit that could not keep its song: the notice stays once the session's song is in"
# What a "Quit anyway" of a song the session could not hold leaves for the next start; long, so that
# the status line's reading time (20 s in view) outlasts the song's arrival on a loaded machine.
echo "The song of the last session could not be kept (The song has 300 instruments, more than a song file can hold; it holds at most 256 instruments, so the song could not be written into the session); QuorStation restored the session before it." \
    > "$settings.not-kept"
cp "$work/base.settings" "$settings"
touch "$hold"
"$tool" atoms QuorStation
"$app" >> "$work/app.log" 2>&1 &
app_pid=$!
"$tool" wait 60 QuorStation > /dev/null || fail "QuorStation showed no window"
# Looked at until the window is mapped whole and painted, the pill up.
tries=0
until "$tool" shot "$work/notice-held.ppm" QuorStation 2> /dev/null \
      && pill=$(python3 "$here/session_checks.py" differ "$work/new-song.ppm" "$work/notice-held.ppm" 110,585,420,30) \
      && awk "BEGIN { exit !($pill > 0.3) }"; do
    tries=$((tries + 1))
    [ $tries -le 120 ] || fail "no pill showed the session's song being read"
    sleep 0.2
done
echo notice-held >> "$work/shots.list"
# Looked at until the session's song shows: the notice must be there with it whenever it was there
# the look before. (Left alone 20 s in view, it has been read and goes: on a machine that slow the
# song's arrival says nothing of the notice, and the script says so.)
rm -f "$hold"
card_before=0 tries=0
while :; do
    "$tool" shot "$work/notice-in.ppm" QuorStation || fail "no screenshot"
    card=$(python3 "$here/session_checks.py" differ "$work/plain-in.ppm" "$work/notice-in.ppm" "$middle")
    song=$(python3 "$here/session_checks.py" differ "$work/held.ppm" "$work/notice-in.ppm" 40,420,580,13)
    awk "BEGIN { exit !($song > 0.01) }" && break
    card_before=$(awk "BEGIN { print ($card > 0.05) }")
    tries=$((tries + 1))
    [ $tries -le 360 ] || fail "the session's song did not come in (notice)"
    sleep 0.2
done
echo notice-in >> "$work/shots.list"
if awk "BEGIN { exit !($card > 0.05) }"; then
    echo "the start's notice is still there with the session's song"
elif [ "$card_before" = 1 ]; then
    fail "the start's notice went when the session's song came in"
else
    echo "note: the start's notice had been in view its reading time before the session's song came in"
fi
"$tool" close QuorStation
quorstation_wait_end 60
# Closed before it was read, it waits for the next start: the steps below start without it.
rm -f "$settings.not-kept"

step "notes typed before the session's song is in, the window closed"
start_held typed
quorstation_keys "click:300,282 Escape Home x c"
quit_and_check typed "0:50 1:52"
grep -q "is kept as" "$settings.not-kept" || fail "the quit left the next start no word of the notes kept beside the session"
rm -f "$settings.not-kept"

step "notes typed, the song let in: the question names the last session's song; Cancel keeps both"
start_held asked
quorstation_keys "click:300,282 Escape Home x c"
"$tool" shot "$work/before-question.ppm" QuorStation
rm -f "$hold"
quorstation_shot_changes before-question question "$middle" 0.1 || fail "the session's song replaced the notes typed without asking"
quorstation_keys "Escape steady:0,40,920,600"
quit_and_check asked "0:50 1:52"

step "a song dropped before the session's song is in: asked first; Escape keeps the session's song"
start_held dropped
quorstation_keys "drop:300,500:$out/other.quor"
# The drop's cover goes once the drop is taken; the question stays over the window.
quorstation_keys "wait:1500 steady:240,250,440,170"
quorstation_shot drop-asks
quorstation_keys "Escape"
still_the_sessions dropped
quit_and_check dropped ""

step "a song opened through the chooser before the session's song is in: asked first"
start_held opened
"$tool" shot "$work/before-open.ppm" QuorStation
quorstation_keys "mark:165,85,400,45 ctrl+p changed text:open... wait:300 Return"
quorstation_choose_file "Open a QuorStation song" "$out/other.quor"
quorstation_shot_changes before-open open-asks "$middle" 0.1 || fail "opening replaced the session's song without asking"
quorstation_keys "Escape steady:0,40,920,600"
still_the_sessions opened
quit_and_check opened ""

step "the pill's Cancel, then notes typed and the window closed"
start_held cancelled
quorstation_keys "click:$pill_cancel"
quorstation_keys "click:300,282 Escape Home x c"
quit_and_check cancelled "0:50 1:52"

step "notes typed, then a termination signal"
start_held terminated
quorstation_keys "click:300,282 Escape Home x c"
quit_and_check terminated "0:50 1:52"

module=$(cd "$here/../../testdata/modules" 2>/dev/null && pwd)/menu.xm
[ -f "$module" ] || fail "no test module $module (run scripts/setup.sh)"

step "a module imported through the chooser before the session's song is in: the card's Cancel leaves it coming in"
start_held imported "session song"
quorstation_keys "mark:165,85,400,45 ctrl+p changed text:import space text:module... wait:300 Return"
quorstation_choose_file "Import a module (.xm / .mod / .s3m / .it) or instrument (.xi)" "$module"
quorstation_shot_changes imported import-card "$middle" 0.1 || fail "imported: the module's card did not show"
quorstation_keys "Escape steady:0,40,920,600"
pill_up import-cancelled
still_the_sessions imported
quit_and_check imported ""

step "a module dropped before the session's song is in, Import: the question's Cancel leaves it coming in"
start_held module-dropped "session song"
quorstation_keys "drop:300,500:$module"
quorstation_shot_changes module-dropped drop-card "$middle" 0.1 || fail "module dropped: the module's card did not show"
quorstation_keys "Return wait:1500 steady:240,250,440,170"
quorstation_shot import-asks
quorstation_keys "Escape steady:0,40,920,600"
pill_up import-question-cancelled
still_the_sessions module-dropped
quit_and_check module-dropped ""

step "New before the session's song is in: Cancel leaves it coming in"
start_held new-cancelled "session song"
quorstation_keys "mark:165,85,400,45 ctrl+p changed text:new space text:song wait:300 mark:240,250,440,170 Return changed"
quorstation_keys "Escape steady:0,40,920,600"
pill_up new-question-cancelled
still_the_sessions new-cancelled
quit_and_check new-cancelled ""

step "a session that names a saved file: a note typed before it is in, the window closed"
python3 "$here/session_chunk.py" "$work/base.settings" song "$out/mine.quor" 120
python3 "$here/session_chunk.py" "$work/base.settings" name "$out/mine.quor"
start_held named
quorstation_keys "click:300,282 Escape Home x"
quit_and_check named "0:50"
grep -qx "state.songFile=$out/mine.quor" "$work/named.txt" || fail "the session no longer names the saved file"
grep -qx "state.songInFile=1" "$work/named.txt" || fail "the session carries a song instead of naming the saved file"

step "a session that names a saved file: a module dropped before it is in, the card's Cancel leaves it coming in"
start_held named-module "session song"
quorstation_keys "drop:300,500:$module"
quorstation_shot_changes named-module named-card "$middle" 0.1 || fail "named: the module's card did not show"
quorstation_keys "Escape steady:0,40,920,600"
pill_up named-card-cancelled
still_the_sessions named-module
quit_and_check named-module ""
grep -qx "state.songFile=$out/mine.quor" "$work/named-module.txt" || fail "the session no longer names the saved file"

quorstation_keep_shots
echo "QuorStation: the session's song kept until it is in, whatever was done meanwhile OK"
