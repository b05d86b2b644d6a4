#!/bin/sh
# QuorStation beside another program on a desktop with a window manager (openbox), keys and clicks
# through the X server, as a musician switches between programs. Alt+Tab away and back: the window
# manager takes Alt's release, yet a typed key is read without Alt (x does not cut the selected
# notes; Down moves the cursor; note keys write notes). A chooser cancelled, a menu dismissed by a
# click into the other program, Help chosen from the menu, then a click into the other program:
# it keeps the focus and its keys, and the song is left as it was; as after a menu dismissed and at
# once Alt+Tab.
# Usage: tests/standalone/keys_beside_program.sh BUILD_DIR [SCREENSHOT_FOLDER]   (needs libxtst-dev)
set -eu

build=${1:?build folder}
shots=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_on_desktop "$build"
"$tool" norepeat
printf 'pcm.!default { type null }\n' > "$HOME/.asoundrc"
t0=$(date +%s)
other="Other program"
typed=$work/typed.txt
: > "$typed"

fail() { echo "$*"; quorstation_shot failed 2> /dev/null || true; quorstation_keep_shots; exit 1; }

# start_beside: QuorStation and the other program beside it (its window right of QuorStation's),
# then a click on the grid's first row of Track 1 gives QuorStation the keys.
start_beside() {
    quorstation_start "$tool"
    quorstation_keys "steady:0,40,920,627"
    quorstation_beside "$other" "$typed"
    quorstation_keys "click:300,282"
    quorstation_wait_focus QuorStation
}

# quit_and_read: closes both and sets $notes to the first track's notes the session kept.
quit_and_read() {
    quorstation_beside_end "$other"
    quorstation_shot before-quit
    quorstation_keep_shots
    "$tool" close QuorStation
    quorstation_wait_end 30
    notes=$(python3 "$here/session_checks.py" session "$settings" | sed -n 's/^notes 0\.0=//p')
}

# other_keeps_keys WHAT TEXT: within half a second of WHAT, a click into the other program, and once
# it has the keys TEXT typed there; 2.5 s later it still holds the keys, and it has all of them.
other_keeps_keys() {
    before=$(cat "$typed")
    quorstation_keys "click:160,120" "$other"
    quorstation_wait_focus "$other"
    quorstation_keys "text:$2" "$other"
    sleep 2.5
    other_kept_keys "$1" "$before" "$2"
}

# other_kept_keys WHAT BEFORE TEXT: the other program holds the keys, and what it was given since it
# held BEFORE is TEXT.
other_kept_keys() {
    [ "$("$tool" focused)" = "$other" ] || fail "$1, then a click into the other program: the keys went to \"$("$tool" focused)\""
    given=$(cat "$typed" | cut -c $((${#2} + 1))-)
    [ "$given" = "$3" ] || fail "$1: the other program was given \"$given\" of \"$3\""
    echo "$1: the other program keeps the focus and its keys"
}

quorstation_first_run

step "Alt+Tab away and back with rows 000-003 selected, EDIT off: x cuts nothing"
start_beside
quorstation_keys "mark:40,400,200,70 Escape z x c v changed Escape Up Up Up Up shift+Down shift+Down shift+Down"
# The hand leaves the mouse resting beside QuorStation's window: no pointer event over the window
# tells it the modifiers again.
quorstation_keys "hover:160,120" "$other"
quorstation_keys "alt+Tab wait:500"
quorstation_wait_focus "$other"
quorstation_keys "alt+Tab wait:500" "$other"
quorstation_wait_focus QuorStation
quorstation_keys "x wait:500"
quorstation_shot 01-after-alt-tab-x

step "EDIT on, Alt+Tab away and back: Down moves the cursor and q w e r write notes"
# Escape takes the selection away, the next one turns EDIT on.
quorstation_keys "Escape Escape alt+Tab wait:500"
quorstation_wait_focus "$other"
quorstation_keys "alt+Tab wait:500" "$other"
quorstation_wait_focus QuorStation
quorstation_keys "Down Down Down Down Down q w e r wait:500"
quorstation_shot 02-after-alt-tab-notes
[ -z "$(cat "$typed")" ] || fail "the other program was given \"$(cat "$typed")\""
quit_and_read
[ "$notes" = "0:48 1:50 2:52 3:53 8:60 9:62 10:64 11:65" ] || fail "after Alt+Tab the first track holds $notes"
echo "after Alt+Tab away and back: nothing cut, the notes typed landed as notes"

step "EDIT on; Menu, Open..., Escape: a click into the other program keeps it the keys"
# A new session, with the new song's empty pattern and EDIT off.
rm -f "$settings"
quorstation_first_run
start_beside
# The menu's items by keys, as the window keeps them while its menu is open: Down four times
# reaches Open..., Up once Help... (the last).
menu="mark:0,0,920,200 click:867,19 changed wait:400"
quorstation_keys "Escape $menu Down Down Down Down Return"
"$tool" wait 60 "Open a QuorStation song" > /dev/null || fail "Open... showed no chooser"
quorstation_keys "steady:0,0,300,200 Escape" "Open a QuorStation song"
"$tool" gone 30 "Open a QuorStation song" || fail "Escape left the chooser open"
other_keeps_keys "a chooser cancelled" qwer

step "the menu opened, then dismissed by a click into the other program"
quorstation_keys "click:300,282"
quorstation_wait_focus QuorStation
quorstation_keys "$menu"
other_keeps_keys "the menu dismissed by a click into the other program" asdf

step "Help chosen from the menu, then a click into the other program"
quorstation_keys "click:300,282"
quorstation_wait_focus QuorStation
quorstation_keys "$menu Up Return wait:300"
other_keeps_keys "Help chosen from the menu" zxcv

step "the menu dismissed with Escape, then at once Alt+Tab to the other program"
quorstation_keys "click:300,282"
quorstation_wait_focus QuorStation
quorstation_keys "$menu Escape alt+Tab wait:300"
quorstation_wait_focus "$other"
before=$(cat "$typed")
quorstation_keys "text:uiop wait:2500" "$other"
other_kept_keys "the menu dismissed and Alt+Tab" "$before" uiop

quit_and_read
[ -z "$notes" ] || fail "keys meant for the other program reached the song: the first track holds $notes"
quorstation_keep_shots
echo "QuorStation beside another program: the keys went where they were aimed"
