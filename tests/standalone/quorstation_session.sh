# What the standalone scripts share (sourced after they set $here): preparing a private home and
# the window tool, and one QuorStation session under a private virtual X display.

# quorstation_prepare BUILD [COMPILER ARGUMENTS]: finds QuorStation in BUILD ($app), makes a work
# folder removed at exit ($work) with a private home and the window tool built in it (extra
# arguments reach the compiler, e.g. for XTest), and names the settings file ($settings).
quorstation_prepare() {
    app=$(find "$1" -type f -name QuorStation -perm -u+x | head -n 1)
    [ -n "$app" ] || { echo "QuorStation not built"; exit 1; }
    shift
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cc -O1 -o "$work/xwindow_tool" "$here/xwindow_tool.c" -lX11 "$@"
    export HOME="$work/home"
    mkdir -p "$HOME"
    settings="$HOME/.config/QuorStation/QuorStation.settings"
}

# quorstation_session APP TOOL KEYS SHOT: starts APP, waits for its window and prints
# "window WIDTH HEIGHT", types KEYS through the X server when not empty (TOOL built with XTest),
# saves a screenshot to SHOT.ppm when SHOT is not empty, then closes the window as a user would.
quorstation_session() {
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
        if [ -n "$3" ]; then "$tool" keys "$3" QuorStation; sleep 1; fi
        if [ -n "$4" ]; then "$tool" shot "$4.ppm" QuorStation; fi
        "$tool" close QuorStation
        for i in $(seq 1 10); do kill -0 $pid 2>/dev/null || break; sleep 0.5; done
        # Without a window manager the close request may not arrive; a keyboard break quits too.
        kill -INT $pid 2>/dev/null || true
        for i in $(seq 1 60); do kill -0 $pid 2>/dev/null || break; sleep 0.5; done
        wait $pid
    ' run "$1" "$2" "$3" "$4"
}
