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

# quorstation_display: starts a virtual X display of this script's own (the server picks a free
# display number itself and reports it, so scripts started side by side cannot collide) that keeps
# its atoms when its last client leaves, as the window-manager atoms made before QuorStation starts
# must stay (see the window tool's "atoms"); exports DISPLAY, and at exit stops the server and a
# QuorStation still running ($app_pid), then removes the work folder. Call after
# quorstation_prepare.
quorstation_display() {
    : > "$work/display"
    Xvfb -displayfd 9 -screen 0 1600x1200x24 -nolisten tcp -noreset 9> "$work/display" 2> "$work/xvfb.log" &
    xvfb_pid=$!
    app_pid=
    trap 'kill $app_pid $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
    tries=0
    until grep -q '^[0-9][0-9]*$' "$work/display"; do
        tries=$((tries + 1))
        if [ $tries -gt 150 ] || ! kill -0 $xvfb_pid 2>/dev/null; then
            echo "Xvfb failed to start:"; cat "$work/xvfb.log"; exit 1
        fi
        sleep 0.1
    done
    DISPLAY=":$(head -n 1 "$work/display")"
    export DISPLAY
}

# quorstation_start TOOL: starts $app on the display ($app_pid; its output goes to
# $work/app.log) and waits, at most a minute, until its window holds one size of at least
# 820 x 640 on three looks in a row.
quorstation_start() {
    "$1" atoms QuorStation
    "$app" >> "$work/app.log" 2>&1 &
    app_pid=$!
    tries=0 steady=0 last=
    while [ $steady -lt 3 ]; do
        tries=$((tries + 1))
        [ $tries -le 300 ] || { echo "QuorStation showed no steady window within a minute"; exit 1; }
        kill -0 $app_pid 2>/dev/null || { echo "QuorStation ended while starting:"; cat "$work/app.log"; exit 1; }
        sleep 0.2
        size=$("$1" size QuorStation 2>/dev/null) || continue
        if [ "$size" = "$last" ] && [ "${size% *}" -ge 820 ] && [ "${size#* }" -ge 640 ]; then
            steady=$((steady + 1))
        else
            steady=0
        fi
        last=$size
    done
}

# quorstation_wait_end SECONDS: waits at most SECONDS for QuorStation ($app_pid) to end, then sets
# $app_status to its exit status and $app_ms to the milliseconds it took; fails when it is still
# running by then.
quorstation_wait_end() {
    started=$(date +%s%N)
    tries=0
    while kill -0 $app_pid 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -le $(($1 * 20)) ] || { echo "QuorStation still running $1 s after the request to quit"; exit 1; }
        sleep 0.05
    done
    app_status=0
    wait $app_pid || app_status=$?
    app_ms=$((($(date +%s%N) - started) / 1000000))
    app_pid=
}
