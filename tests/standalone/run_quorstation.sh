#!/bin/sh
# Starts QuorStation three times under a virtual X display with a private home folder:
# the first run must show a window of at least 820 x 640 and, when its close button is used,
# leave the settings file with the session; the second run, with the welcome card switched off in
# that session, is photographed and its layout checked; the third must start from the session.
# Usage: tests/standalone/run_quorstation.sh BUILD_DIR [SCREENSHOT.png]
set -eu

build=${1:?build folder}
shot=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_prepare "$build"
# The display first: the sessions below run in command substitutions, whose exit must not stop it.
quorstation_display

run_once() {
    quorstation_session "$app" "$work/xwindow_tool" "" "$1"
}

out=$(run_once "")
echo "$out"
set -- $(echo "$out" | sed -n 's/^window //p')
[ "$1" -ge 820 ] && [ "$2" -ge 640 ] || { echo "window too small: $1 x $2"; exit 1; }

for key in filterState audioSetup shouldMuteInput; do
    grep -q "name=\"$key\"" "$settings" || { echo "settings file lacks $key"; exit 1; }
done

# Without the welcome card the editor's sections show; their outlines give away the layout.
python3 "$here/session_chunk.py" "$settings" set welcomeShown 0
run_once "$work/shot" > /dev/null
python3 "$here/check_layout.py" "$work/shot.ppm"
quorstation_save_shot "$shot"

# The third run must start from the saved session: mark it, run, and find the mark saved again.
python3 "$here/session_chunk.py" "$settings" show | grep -q 'quorBlob=' || echo "note: the chunk holds no song"
python3 "$here/session_chunk.py" "$settings" set theme 3
run_once "" > /dev/null
python3 "$here/session_chunk.py" "$settings" show | grep -q 'theme="3"' || { echo "session not restored"; exit 1; }
echo "QuorStation: window, settings, layout and session restore OK"
