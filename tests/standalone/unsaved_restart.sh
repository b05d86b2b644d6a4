#!/bin/sh
# Work typed before a restart is still unsaved after it: QuorStation on a virtual X display of its
# own, through nothing but the screen. A note is typed and the program quits (the session keeps the
# song); started again from that session, opening a song through the palette and the file chooser,
# and dropping one from outside, each ask "Replace song?" first (Escape keeps the work). Saved with
# Ctrl+S, the next song opened or dropped replaces it at once: the tempo readout shows the other
# song's tempo straight away. The session left at the end names the saved song's file, which
# holds it, instead of carrying the song again.
# Usage: tests/standalone/unsaved_restart.sh BUILD_DIR [SCREENSHOT_FOLDER]   (needs libxtst-dev)
set -eu

build=${1:?build folder}
shots=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_prepare "$build" -DWITH_XTEST -lXtst
tool=$work/xwindow_tool
quorstation_needs_builtin_chooser
out=$work/songs
mkdir -p "$out"
# A silent sound device (ALSA's null output): the tempo readout shows the tempo the audio plays.
printf 'pcm.!default { type null }\n' > "$HOME/.asoundrc"

t0=$(date +%s)
step() { echo "== $(($(date +%s) - t0)) s: $*"; }
fail() { echo "$*"; quorstation_keep_shots; exit 1; }
value() { sed -n "s/^$1=//p"; }

# The grid's empty middle, where "Replace song?" shows, and the unfolded transport's tempo readout.
question=240,250,440,170
tempo=550,66,80,20

step "a first session; another song to open later (the new song at 133 BPM)"
quorstation_first_run
python3 "$here/session_chunk.py" "$settings" song "$out/other.quor" 133

step "type a note into the first row and quit: the session keeps it"
quorstation_session "$app" "$tool" "click:300,282 Escape z" "" > /dev/null
python3 "$here/session_checks.py" session "$settings" > "$work/typed.txt"
[ "$(value 'notes 0.0' < "$work/typed.txt")" = "0:48" ] || fail "the session lacks the typed note"

step "start again from the session and unfold the transport"
quorstation_start "$tool"
quorstation_keys "steady:0,40,920,627"
quorstation_keys "click:300,560 mark:0,40,640,60 click:626,50 changed"

# open_through_chooser FILE: Ctrl+P, "open...", Return, then the chooser answered with FILE.
open_through_chooser() {
    quorstation_keys "mark:165,85,400,45 ctrl+p changed text:open... wait:300 Return"
    quorstation_choose_file "Open a QuorStation song" "$1"
}

step "open the other song through the chooser: asked first; Escape keeps the work"
quorstation_shot 01-before-open
open_through_chooser "$out/other.quor"
quorstation_shot_changes 01-before-open 02-open-asks "$question" 0.1 || fail "opening replaced unsaved work without asking"
quorstation_keys "Escape steady:0,40,920,600"

step "drop the other song onto the grid: asked first; Escape keeps the work"
quorstation_shot 03-before-drop
quorstation_keys "drop:300,500:$out/other.quor"
quorstation_shot_changes 03-before-drop 04-drop-asks "$question" 0.1 || fail "a drop replaced unsaved work without asking"
quorstation_keys "Escape steady:0,40,920,600"

step "Ctrl+S saves it through the chooser"
quorstation_keys "ctrl+s"
quorstation_choose_file "Save the QuorStation song" "$out/mine.quor"
quorstation_wait_file 10 "$out/mine.quor"

step "open the other song through the chooser: it comes at once"
quorstation_shot 05-saved
open_through_chooser "$out/other.quor"
quorstation_shot_changes 05-saved 06-other-opened "$tempo" 0.01 || fail "opening after the save did not replace the song"

step "drop the saved song: it comes at once"
quorstation_keys "drop:300,500:$out/mine.quor"
quorstation_shot_changes 06-other-opened 07-mine-dropped "$tempo" 0.01 || fail "a drop after the save did not replace the song"
"$tool" close QuorStation
quorstation_wait_end 30

step "the session names the saved song's file, which holds it"
python3 "$here/session_checks.py" session "$settings" > "$work/last.txt"
[ "$(value 'notes 0.0' < "$work/last.txt")" = "0:48" ] || fail "the session lacks the saved song's note"
[ "$(value bpm < "$work/last.txt")" = 120 ] || fail "the session's song is not the saved one"
grep -qx "state.songFile=$out/mine.quor" "$work/last.txt" || fail "the session does not name the saved file"
grep -qx "state.songInFile=1" "$work/last.txt" || fail "the session does not name the file as keeping the saved song"
quorstation_keep_shots
echo "QuorStation: unsaved work asked for after a restart, and a saved song replaced at once OK"
