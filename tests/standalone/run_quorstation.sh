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
app=$(find "$build" -type f -name QuorStation -perm -u+x | head -n 1)
[ -n "$app" ] || { echo "QuorStation not built"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O1 -o "$work/xwindow_tool" "$here/xwindow_tool.c" -lX11

export HOME="$work/home"
mkdir -p "$HOME"
settings="$HOME/.config/QuorStation/QuorStation.settings"

run_once() {
    xvfb-run -a -s "-screen 0 1600x1200x24" sh -c '
        tool=$2
        "$tool" atoms QuorStation
        "$1" & pid=$!
        for i in $(seq 1 120); do
            size=$("$tool" size QuorStation 2>/dev/null) && break
            sleep 0.5
        done
        [ -n "${size:-}" ] || { echo "no window"; kill $pid; exit 1; }
        # The window may appear before it takes its size.
        sleep 2
        size=$("$tool" size QuorStation)
        echo "window $size"
        if [ -n "$3" ]; then "$tool" shot "$3.ppm" QuorStation; fi
        "$tool" close QuorStation
        for i in $(seq 1 10); do kill -0 $pid 2>/dev/null || break; sleep 0.5; done
        # Without a window manager the close request may not arrive; a keyboard break quits too.
        kill -INT $pid 2>/dev/null || true
        for i in $(seq 1 60); do kill -0 $pid 2>/dev/null || break; sleep 0.5; done
        wait $pid
    ' run "$app" "$work/xwindow_tool" "$1"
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
if [ -n "$shot" ]; then python3 "$here/ppm_to_png.py" "$work/shot.ppm" "$shot"; echo "screenshot: $shot"; fi

# The third run must start from the saved session: mark it, run, and find the mark saved again.
python3 "$here/session_chunk.py" "$settings" show | grep -q 'quorBlob=' || echo "note: the chunk holds no song"
python3 "$here/session_chunk.py" "$settings" set theme 3
run_once "" > /dev/null
python3 "$here/session_chunk.py" "$settings" show | grep -q 'theme="3"' || { echo "session not restored"; exit 1; }
echo "QuorStation: window, settings, layout and session restore OK"
