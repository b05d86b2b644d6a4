#!/bin/sh
# Every ordinary way of quitting QuorStation keeps the session. For each way (the window's close
# request as a window manager sends it, the quit key Alt+F4, a keyboard break SIGINT, a termination
# SIGTERM, the hang-up SIGHUP of a terminal closed at a logout) a fresh home folder: the first run closes the welcome card for good, types three notes
# and steps the record quantize with Ctrl+Q (which must not quit), then quits that way; the second
# run must start from that session, steps the quantize once more and quits the same way again.
# Each time the program must end by itself, promptly, and leave a settings file that parses and
# holds the session. Last, a burst of terminations while it shuts down must not cut it short.
# Usage: tests/standalone/quit_ways.sh BUILD_DIR   (needs Xvfb and libxtst-dev)
set -eu

build=${1:?build folder}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_on_desktop "$build"
# A generous bound: the test machine may be running many other tests at once.
bound=60

# The welcome card's "Don't show again" and "Close" at the window's opening size; closing the card
# leaves the keyboard with the grid, where Escape starts editing. Without the card a click on the
# grid's column labels gives it the keyboard.
first_keys="click:575,610 click:760,610 Escape z x c ctrl+q"
next_keys="click:300,282 ctrl+q"

# quit_by WAY: asks the running QuorStation to quit that way.
quit_by() {
    case $1 in
        close) "$tool" close QuorStation ;;
        key)   "$tool" keys "alt+F4" QuorStation ;;
        int)   kill -INT $app_pid ;;
        term)  kill -TERM $app_pid ;;
        hup)   kill -HUP $app_pid ;;
    esac
}

# check_ended WAY: the program ended by itself, in time, with success.
check_ended() {
    quorstation_wait_end $bound
    [ "$app_status" -eq 0 ] || { echo "$1: QuorStation ended with status $app_status"; exit 1; }
    echo "$1: ended with status 0 after $app_ms ms"
}

# check_session WAY QUANTIZE: the settings file parses and holds the framework's three keys, the
# mark of the run that wrote it, and the session: the welcome card switched off, the record quantize given and the three notes on the
# first track; nothing else is left in its folder (a write cut short leaves its temporary file).
check_session() {
    problem=$(python3 -B - "$here" "$settings" "$2" <<'CHECK'
import os, sys, xml.etree.ElementTree as tree
here, path, quantize = sys.argv[1:4]
sys.path.insert(0, here)
import session_chunk
try:
    keys = sorted(v.get("name") for v in tree.parse(path).getroot().iter("VALUE"))
except tree.ParseError as error:
    sys.exit("the settings file does not parse: %s" % error)
if keys != ["audioSetup", "filterState", "shouldMuteInput", "writtenBy"]:
    sys.exit("the settings file holds %s" % keys)
xml = session_chunk.settings_chunk_xml(open(path, encoding="utf-8").read())
state = tree.fromstring(xml)
for key, value in (("welcomeShown", "0"), ("quantizeGrid", quantize)):
    if state.get(key) != value:
        sys.exit("the session holds %s=%s, not %s" % (key, state.get(key), value))
notes = [row[0][0] for row in session_chunk.pattern_rows(xml, 0, 3)]
if notes != [48, 50, 52]:
    sys.exit("the first track holds notes %s" % notes)
others = sorted(set(os.listdir(os.path.dirname(path))) - {os.path.basename(path)})
if others:
    sys.exit("files left beside the settings: %s" % others)
CHECK
) || { echo "$1: $problem"; exit 1; }
}

for way in close key int term hup; do
    export HOME="$work/home-$way"
    settings="$HOME/.config/QuorStation/QuorStation.settings"
    mkdir -p "$HOME"

    quorstation_start "$tool"
    "$tool" keys "$first_keys" QuorStation
    kill -0 $app_pid 2>/dev/null && "$tool" size QuorStation > /dev/null \
        || { echo "$way: Ctrl+Q closed the program"; exit 1; }
    quit_by $way
    check_ended "$way"
    check_session "$way" 2

    quorstation_start "$tool"
    "$tool" keys "$next_keys" QuorStation
    quit_by $way
    check_ended "$way, restored"
    check_session "$way, restored" 4
done

# Terminations arriving all through the shutdown, as an impatient logout sends them, are
# swallowed: the program finishes writing the settings and ends by itself. They come every 0.2 ms
# from the first one until the process has ended (it stays a zombie until this shell reaps it).
export HOME="$work/home-burst"
settings="$HOME/.config/QuorStation/QuorStation.settings"
mkdir -p "$HOME"
quorstation_start "$tool"
"$tool" keys "$first_keys" QuorStation
sent=$(python3 -c 'import os, signal, sys, time
pid, sent, deadline = int(sys.argv[1]), 0, time.monotonic() + '$bound'
def running():
    try:
        return open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False
while running() and time.monotonic() < deadline:
    os.kill(pid, signal.SIGTERM)
    sent += 1
    time.sleep(0.0002)
print(sent)' $app_pid)
check_ended "$sent terminations"
check_session "$sent terminations" 2

echo "QuorStation: the session survives the close request, Alt+F4, SIGINT, SIGTERM, SIGHUP and repeated SIGTERM"
