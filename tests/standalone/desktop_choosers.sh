#!/bin/sh
# QuorStation on a desktop with a window manager, as users run it: each file chooser takes a path
# typed at once (no click on its list first) and does with it what was asked; the export chooser's
# folder box moves to a folder on Return and the chooser stays in front; the window keeps its
# smallest size, at 100 % and at 200 % zoom. The keys go through the X server to whatever window
# the window manager and the program gave the focus.
# Usage: tests/standalone/desktop_choosers.sh BUILD_DIR [SCREENSHOT_FOLDER]   (needs libxtst-dev)
set -eu

build=${1:?build folder}
shots=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_on_desktop "$build"
quorstation_chooser_session
out=$work/out
mkdir -p "$out/mixes"

fail() { echo "$*"; quorstation_shot failed 2> /dev/null || true; quorstation_keep_shots; exit 1; }
size() { "$tool" size QuorStation; }

# wait_size W H: waits at most 30 s until the window is W x H.
wait_size() {
    tries=0
    until [ "$(size)" = "$1 $2" ]; do
        tries=$((tries + 1))
        [ $tries -le 150 ] || fail "the window is $(size), not $1 x $2"
        sleep 0.2
    done
}

# shrink_to W H SMALLEST_W SMALLEST_H: asks the window manager for W x H, as a drag of the frame
# would; the window must stay at its smallest size.
shrink_to() {
    "$tool" resize "$1" "$2" QuorStation
    sleep 1
    wait_size "$3" "$4"
    "$tool" keys "steady:0,0,$3,$4" QuorStation
    [ "$(size)" = "$3 $4" ] || fail "asked for $1 x $2: the window is $(size), its smallest is $3 x $4"
    echo "asked for $1 x $2: the window is $(size | tr ' ' x)"
}

quorstation_first_run
step "start: the window manager gives QuorStation the keys"
quorstation_start "$tool"
quorstation_keys "steady:0,40,920,627"
echo "window $(size)"

step "Ctrl+P \"import sample\", Return; type the sound's path into the chooser, Return"
quorstation_keys "mark:165,85,400,45 ctrl+p changed text:import space text:sample wait:300 Return"
quorstation_keys "mark:650,60,260,200"
quorstation_choose_file "Import sample(s)" "$wav"
quorstation_keys "changed"
quorstation_shot 01-imported

step "Ctrl+S: type a path into the song chooser, Return: the song is saved there"
quorstation_keys "ctrl+s"
quorstation_choose_file "Save the QuorStation song" "$out/typed.quor"
quorstation_wait_file 10 "$out/typed.quor"

step "export: Browse, a folder typed into the folder box and Return, then a name typed and edited"
quorstation_keys "mark:165,85,400,45 ctrl+p changed text:export space text:audio wait:300 mark:210,110,500,450 Return changed"
quorstation_shot 02-export
quorstation_keys "click:636,459"
"$tool" wait 30 "Export audio to" > /dev/null || fail "no export chooser"
quorstation_keys "steady:0,0,300,200 click:250,46 ctrl+a text:$out/mixes Return wait:500 steady:0,0,600,500" "Export audio to"
"$tool" shot "$work/03-folder.ppm" "Export audio to" && echo 03-folder >> "$work/shots.list"
front=$("$tool" at "Export audio to")
[ "$front" = "Export audio to" ] || fail "after Return in the folder box the screen shows \"$front\" where the chooser is"
# A click on the main window while the chooser blocks it leaves the chooser in front, with the keys.
quorstation_keys "click:20,300 wait:500" QuorStation
front=$("$tool" at "Export audio to")
[ "$front" = "Export audio to" ] || fail "after a click on the main window the screen shows \"$front\" where the chooser is"
quorstation_keys "text:ake.wa Home text:t End text:x BackSpace text:v Return" "Export audio to"
"$tool" gone 30 "Export audio to" || fail "the export chooser stayed open"
quorstation_keys "wait:500 mark:220,190,480,80 click:636,516 changed"
quorstation_wait_file 30 "$out/mixes/take.wav"
quorstation_keys "wait:500 mark:210,110,500,450 click:636,516 changed"

step "the window keeps its smallest size: at 100 % and, zoomed in to 200 %, at its larger smallest size"
shrink_to 600 400 820 647
quorstation_shot 04-smallest-100
quorstation_keys "mark:0,300,820,300 ctrl+wheel:400,500,20 changed"
wait_size 820 718
echo "at 200 %: the window grew to $(size | tr ' ' x)"
shrink_to 600 400 820 718
quorstation_shot 05-smallest-200

"$tool" close QuorStation
quorstation_wait_end 30
python3 "$here/session_checks.py" song "$out/typed.quor" > "$work/song.txt"
grep -qx "instruments=Front_Center" "$work/song.txt" || fail "the saved song lacks the imported sound: $(grep instruments "$work/song.txt")"
python3 "$here/session_checks.py" session "$settings" | grep -x "state.userZoomPercent=200" > /dev/null \
    || fail "the session does not keep the zoom of 200 %"
quorstation_keep_shots
echo "QuorStation under a window manager: typed paths in the sample, song and export choosers, the chooser in front, the smallest window OK"
