#!/bin/sh
# Keys typed into Help stay in Help, whichever way Help was opened: QuorStation under a virtual X
# display, edit mode switched on and a note typed; then Help opened by clicking Menu and its
# "Help..." item, letters, Backspace and Delete typed (into the help search), Escape to close Help
# and a second note; then Help opened from the Menu with the keys (Up, Return), letters and
# Backspace, Escape, and a third note. The saved session must hold exactly the three notes on rows
# 0-2 of the first track: nothing typed into Help reached the grid, and Escape closed Help without
# switching edit mode off underneath.
# Usage: tests/standalone/help_keys.sh BUILD_DIR [SCREENSHOT.png]   (needs libxtst-dev)
set -eu

build=${1:?build folder}
shot=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_prepare "$build" -DWITH_XTEST -lXtst

# The menu opens below the Menu button (865,18) at the window's right edge; its last item,
# "Help...", lies at 870,352. A menu takes no click in the first quarter second it shows (the
# release of the click that opened it), so the click on the item waits until the menu has shown,
# and then that long. The letters wait until Help covers the grid.
menu_area=mark:830,60,80,260
grid_area=mark:100,300,200,100
quorstation_first_run
quorstation_session "$app" "$work/xwindow_tool" \
    "click:300,282 Escape z $menu_area click:865,18 changed wait:300 $grid_area click:870,352 changed q w e r BackSpace Delete Escape x click:865,18 Up Return q w BackSpace Escape c" \
    "${shot:+$work/shot}" > /dev/null
quorstation_save_shot "$shot"

first_track=$(python3 "$here/session_chunk.py" "$settings" cells 0 4 | cut -d' ' -f1 | tr '\n' ' ')
expected="48,1,255,0,0,0,0 50,1,255,0,0,0,0 52,1,255,0,0,0,0 255,0,255,0,0,0,0 "
[ "$first_track" = "$expected" ] || { echo "first track holds: $first_track"; exit 1; }
echo "QuorStation: keys typed into Help opened by mouse or keys left the song alone; Escape closed Help OK"
