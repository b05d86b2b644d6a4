#!/bin/sh
# A new user's first session with QuorStation, on a virtual X display of its own under a window
# manager and through nothing but the screen: the window, the keyboard and mouse through the X
# server, a file dropped from outside (XDND) and the program's own file chooser. Each step waits
# (within a limit) until the window shows its effect; the files the session leaves are checked at
# the end. The display gets a silent sound device (ALSA's null output) so that playing plays.
# Usage: tests/standalone/new_user_session.sh BUILD_DIR [SCREENSHOT_FOLDER]   (needs libxtst-dev)
set -eu

build=${1:?build folder}
shots=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_on_desktop "$build"
quorstation_chooser_session
out=$work/songs
mkdir -p "$out"

fail() { echo "$*"; quorstation_keep_shots; exit 1; }
value() { sed -n "s/^$1=//p"; }

# The window opens at 920 x 667; every point below is in it, the transport folded at first.
step "start with a fresh home folder: the editor shows the welcome card"
quorstation_start "$tool"
quorstation_keys "steady:0,40,920,627"
echo "window $("$tool" size QuorStation)"
quorstation_shot 01-welcome
if python3 "$here/check_layout.py" "$work/01-welcome.ppm" > /dev/null 2>&1; then
    echo "the editor shows without the welcome card over it"; exit 1
fi

step "tick \"Don't show again\" and close the card: the editor's sections show"
quorstation_keys "mark:90,20,740,620 click:575,610 click:760,610 changed"
quorstation_shot 02-editor
python3 "$here/check_layout.py" "$work/02-editor.ppm"

step "drop $(basename "$wav") from outside onto the samples' drop zone: a new instrument holds it"
quorstation_keys "mark:650,60,260,60 drop:320,101:$wav changed"

step "unfold the transport, click the first row of Track 1, Escape for edit mode, type z x c v"
quorstation_keys "mark:0,40,640,60 click:626,50 changed"
quorstation_keys "click:62,426 Escape mark:40,418,60,70 z x c v changed"

step "double-click the tempo, type 140 and Return"
quorstation_keys "mark:550,66,80,20 dclick:590,76 changed text:140 Return"

step "press Play, two seconds, press it again: the position moves"
quorstation_keys "mark:190,66,60,20 click:21,76 changed wait:2000 click:21,76"
quorstation_shot 03-played

step "add a pattern with the sequence strip's +"
quorstation_keys "mark:85,255,120,35 click:134,272 changed"

step "open EUCLID in the rhythm bar, click Track 2 in the grid, Home, STAMP"
quorstation_keys "mark:0,205,640,100 click:161,220 changed"
quorstation_keys "click:300,560 Home wait:300 mark:280,301,300,20 click:142,311 changed"
quorstation_shot 04-stamped

step "Ctrl+P, type \"phosph\", Return: the theme changes"
quorstation_keys "mark:165,85,400,45 ctrl+p changed text:phosph wait:300 mark:0,0,300,40 Return changed"

step "Ctrl+S and save the song through the chooser"
quorstation_keys "ctrl+s"
quorstation_choose_file "Save the QuorStation song" "$out/first.quor"
quorstation_wait_file 10 "$out/first.quor"

step "Ctrl+P, \"export audio\", Return: the export dialog; Export, then Done"
quorstation_keys "click:300,560 mark:165,85,400,45 ctrl+p changed text:export space text:audio wait:300 mark:210,110,500,450 Return changed"
quorstation_shot 05-export
quorstation_keys "mark:220,190,480,80 click:636,516 changed"
quorstation_wait_file 30 "$out/first.wav"
quorstation_keys "wait:500 mark:210,110,500,450 click:636,516 changed"
quorstation_shot 06-before-quit

step "quit with the window's close button"
"$tool" close QuorStation
quorstation_wait_end 30
for key in filterState audioSetup shouldMuteInput; do
    grep -q "name=\"$key\"" "$settings" || fail "settings file lacks $key"
done
python3 "$here/session_checks.py" session "$settings" > "$work/first-session.txt"

step "start again: the same song, theme and folds, no welcome card"
quorstation_start "$tool"
quorstation_keys "steady:0,40,920,627"
quorstation_shot 07-restarted
changed=$(python3 "$here/session_checks.py" differ "$work/06-before-quit.ppm" "$work/07-restarted.ppm" 0,0,640,330)
echo "changed share of the sections' top: $changed"
awk "BEGIN { exit !($changed <= 0.05) }" || fail "the restarted window looks different"
# A user clicks into a window that has just opened before typing to it: until the window has
# handed its focus on to the grid, a key reaches only the window's frame.
quorstation_keys "click:300,560"

step "Ctrl+P \"new song\", confirm; then Ctrl+P \"open\" and open the saved song"
quorstation_keys "mark:165,85,400,45 ctrl+p changed text:new wait:300 mark:240,250,440,170 Return changed"
quorstation_keys "mark:0,480,640,100 click:600,376 changed"
quorstation_shot 08-new-song
quorstation_keys "mark:165,85,400,45 ctrl+p changed text:open... wait:300 Return"
quorstation_choose_file "Open a QuorStation song" "$out/first.quor"
quorstation_shot_changes 08-new-song 09-opened 40,490,70,70 0.02 || fail "opening the song showed no notes"
"$tool" close QuorStation
quorstation_wait_end 30
python3 "$here/session_checks.py" session "$settings" > "$work/second-session.txt"

step "what the user has: the saved song, the exported audio, the settings"
python3 "$here/session_checks.py" song "$out/first.quor" | tee "$work/song.txt"
python3 "$here/session_checks.py" wav "$out/first.wav" | tee "$work/wav.txt"
for file in "$work/song.txt" "$work/second-session.txt"; do
    [ "$(value 'notes 0.0' < "$file")" = "0:48 1:50 2:52 3:53" ] || fail "$file: typed notes missing"
    [ "$(value bpm < "$file")" = 140 ] || fail "$file: tempo is not 140"
    [ "$(value sequence < "$file")" = "0,1" ] || fail "$file: the added pattern is missing"
    [ "$(value instruments < "$file")" = Front_Center ] || fail "$file: the dropped sound is missing"
    [ "$(value 'notes 0.1' < "$file" | wc -w)" = 5 ] || fail "$file: the stamped rhythm is missing"
done
length=$(value length < "$work/song.txt")
seconds=$(value seconds < "$work/wav.txt")
peak=$(value peak < "$work/wav.txt")
awk "BEGIN { exit !($length <= $seconds && $seconds <= $length + 2.5) }" \
    || fail "the export lasts $seconds s for a song of $length s"
awk "BEGIN { exit !($peak > 0.01) }" || fail "the export is silent"
# The settings file keeps what the user changed: the theme, the unfolded transport and rhythm bar,
# the welcome card switched off; the session after the restart kept them too.
for key in theme=3 transportFolded=0 rhythmFolded=0 welcomeShown=0; do
    for file in "$work/first-session.txt" "$work/second-session.txt"; do
        grep -qx "state.$key" "$file" || { echo "$file: the session does not hold $key"; grep '^state' "$file"; exit 1; }
    done
done
quorstation_keep_shots
echo "QuorStation: a new user's session from the welcome card to the exported song OK"
