# One QuorStation session under a private virtual X display, for the standalone scripts (sourced).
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
