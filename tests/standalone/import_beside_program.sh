#!/bin/sh
# QuorStation beside another program on a desktop with a window manager (openbox): a long module
# import whose card comes while the other program has the keys. The musician imports a big module
# (192 MB of samples) through Import module..., and while "Loading big.xm" shows clicks into the
# other program and types there; the card comes later and waits: the other program keeps the focus
# and every key, a Return typed there included (which the card would take for Import). Back in
# QuorStation with Alt+Tab, the card has the keys: Escape closes it. Back with a click on the grid
# (the card's backdrop), as a click-to-focus desktop has it: the click only brings the musician back
# and the card stays; a second click there closes it. The song is left as it was.
# Usage: tests/standalone/import_beside_program.sh BUILD_DIR [SCREENSHOT_FOLDER] [ROUNDS]
#        (needs libxtst-dev; ROUNDS imports in a row, 3 when not given: back with Alt+Tab in the
#        odd ones, with a click in the even ones)
set -eu

build=${1:?build folder}
shots=${2:-}
rounds=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_on_desktop "$build"
"$tool" norepeat
quorstation_chooser_session
other="Other program"
typed=$work/typed.txt
: > "$typed"
chooser="Import a module (.xm / .mod / .s3m / .it) or instrument (.xi)"
big=$work/big.xm
python3 "$here/big_module.py" "$big" 192
# The read of the module waits before it starts while this file exists (QUOR_HOLD_WORK_WHILE),
# its pill up, however fast the machine: the musician is in the other program before it goes on.
hold=$work/hold-work
export QUOR_HOLD_WORK_WHILE="$hold"
# Where the import card shows over the grid: its lower half, where nothing else shows while the
# module is read (the load's pill lies below, a tooltip of the grid's columns above).
card=210,415,500,110

fail() { echo "$*"; quorstation_shot failed 2> /dev/null || true; quorstation_keep_shots; exit 1; }

# card_shows NAME: takes the screenshot NAME; whether the card's place differs from "before".
card_shows() {
    "$tool" shot "$work/$1.ppm" QuorStation || fail "no screenshot $1"
    share=$(python3 "$here/session_checks.py" differ "$work/before.ppm" "$work/$1.ppm" "$card")
    awk "BEGIN { exit !($share > 0.3) }"
}

quorstation_first_run
step "start QuorStation and the other program beside it"
quorstation_start "$tool"
quorstation_keys "steady:0,40,920,627"
quorstation_beside "$other" "$typed"

round=1
while [ $round -le "$rounds" ]; do
    step "round $round: Import module... big.xm; while it loads, a click into the other program and keys typed there"
    quorstation_keys "click:300,282"
    quorstation_wait_focus QuorStation
    "$tool" shot "$work/before.ppm" QuorStation || fail "no screenshot"
    quorstation_keys "mark:165,85,400,45 ctrl+p changed text:import space text:module wait:300 Return"
    "$tool" wait 60 "$chooser" > /dev/null || fail "Import module... showed no chooser"
    : > "$hold"
    quorstation_keys "steady:0,0,300,200 text:$big Return" "$chooser"
    "$tool" gone 30 "$chooser" || fail "the chooser stayed open"
    # While the module is read, a click into the other program and keys typed there; then the read
    # goes on, and the keys with it, one at a time, until the card has come and for 2.5 s after, a
    # Return among them.
    quorstation_keys "click:160,120" "$other"
    quorstation_wait_focus "$other"
    before=$(cat "$typed")
    quorstation_keys "text:abc" "$other"
    ! card_shows "$round-early" || fail "the import card came while the read was held"
    rm "$hold"
    released=$(date +%s%N)
    sent=abc
    waited=0
    until card_shows "$round-card"; do
        waited=$((waited + 1))
        [ $waited -le 300 ] || fail "no import card after $waited keys"
        quorstation_keys "a" "$other"
        sent="${sent}a"
    done
    came=$(date +%s%N)
    echo "$round-card" >> "$work/shots.list"
    quorstation_keys "q w Return e r wait:2500 t" "$other"
    sent=$(printf '%sqw\rert' "$sent")
    [ "$("$tool" focused)" = "$other" ] || fail "the import card came and took the keys: they are with \"$("$tool" focused)\""
    given=$(cat "$typed" | cut -c $((${#before} + 1))-)
    [ "$given" = "$sent" ] || fail "the other program was given \"$given\" of \"$sent\""
    echo "the card came $(((came - released) / 1000000)) ms after the read went on, $waited keys later: the other program keeps the focus and every key"

    if [ $((round % 2)) = 1 ]; then
        step "Alt+Tab back to QuorStation: the card has the keys, Escape closes it"
        quorstation_keys "alt+Tab wait:500" "$other"
        quorstation_wait_focus QuorStation
        quorstation_keys "wait:300 Escape wait:500"
        closing="Escape after Alt+Tab back"
    else
        step "a click on the grid beside the card back to QuorStation: the card stays; a second click there closes it"
        quorstation_keys "click:100,282"
        quorstation_wait_focus QuorStation
        sleep 1
        card_shows "$round-back" || fail "the click that brought the musician back closed the import card unread"
        echo "$round-back" >> "$work/shots.list"
        quorstation_keys "click:100,282 wait:500"
        closing="a second click on the grid"
    fi
    tries=0
    while card_shows "$round-closed"; do
        tries=$((tries + 1))
        [ $tries -le 20 ] || fail "$closing left the import card open"
        sleep 0.5
    done
    echo "$round-closed" >> "$work/shots.list"
    round=$((round + 1))
done

quorstation_beside_end "$other"
quorstation_keep_shots
"$tool" close QuorStation
quorstation_wait_end 60
song=$(python3 "$here/session_checks.py" session "$settings")
echo "$song" | grep -q '^instruments=.*big' && fail "a key meant for the other program imported the module"
echo "$song" | grep -q '^notes ' && fail "keys meant for the other program reached the song: $(echo "$song" | grep '^notes ')"
echo "QuorStation beside another program: the import card waited, and the keys went where they were aimed"
