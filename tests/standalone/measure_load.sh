#!/bin/sh
# What keeping QuorStation open costs: the program under a virtual X display with a silent sound
# device (ALSA's null output), a tracker module as its song, the view following as a new user has
# it. Each run plays the module for SECONDS (after a few to settle), stops it, waits, then leaves
# the program at rest for SECONDS; for both it prints the process's CPU time as a share of one
# core and its wake-ups per second (voluntary context switches of all its threads, from /proc),
# with the involuntary switches beside them, then each thread's wake-ups and CPU share. The
# machine may be shared (its load is printed before and after): run it several times and read the
# range. QUOR_PROFILE=FILE records the first run's playing with perf into FILE.
# Usage: tests/standalone/measure_load.sh BUILD_DIR [RUNS] [SECONDS] [MODULE] [WIDTHxHEIGHT] [ZOOM]
#        (needs libxtst-dev and the make_state_chunk tool of the tests; the window keeps the size
#        it opens at unless a size is asked ("" for none), which it is given as a user's drag of its
#        corner; ZOOM is the user zoom in percent, 50 to 200, stored as the user left it, and with it
#        the click that gives the grid the keys goes near the window's bottom, where the grid is at
#        every zoom)
set -eu

build=${1:?build folder}
runs=${2:-3}
seconds=${3:-20}
here=$(cd "$(dirname "$0")" && pwd)
module=${4:-$here/../../testdata/modules/menu.xm}
window_size=${5:-}
zoom=${6:-}
. "$here/quorstation_session.sh"
quorstation_prepare "$build" -DWITH_XTEST -lXtst
quorstation_display

quorstation_sound_card

chunk_tool=$(find "$build" -type f -name make_state_chunk -perm -u+x | head -n 1)
[ -n "$chunk_tool" ] || { echo "make_state_chunk not built"; exit 1; }
"$chunk_tool" --module "$module" "$work/module.chunk"

# The first session only makes the settings file; the module's song replaces its chunk, with the
# welcome card off as its user left it.
quorstation_first_run
python3 "$here/session_chunk.py" "$settings" put "$work/module.chunk"
python3 "$here/session_chunk.py" "$settings" set welcomeShown 0
python3 "$here/session_chunk.py" "$settings" set lastSeenVersion 0.3.1
[ -z "$zoom" ] || python3 "$here/session_chunk.py" "$settings" set userZoomPercent "$zoom"

# sample PID SECONDS: the process's load over SECONDS (see process_load.py).
sample() { python3 "$here/process_load.py" "$1" "$2"; }

echo "machine load (1, 5, 15 min): $(cut -d ' ' -f 1-3 /proc/loadavg)${zoom:+, zoom $zoom %}"
echo "run  playing: CPU% wakeups/s involuntary/s   at rest: CPU% wakeups/s involuntary/s"
run=1
while [ $run -le "$runs" ]; do
    quorstation_start "$work/xwindow_tool"
    if [ -n "$window_size" ]; then
        "$work/xwindow_tool" resize "${window_size%x*}" "${window_size#*x}" QuorStation
        sleep 1
    fi
    size=$("$work/xwindow_tool" size QuorStation)
    echo "     window: $size"
    # A click on the grid gives it the keys; Space plays the song from its start.
    click=300,300
    [ -z "$zoom" ] || click=300,$((${size#* } - 120))
    quorstation_keys "click:$click Escape space"
    sleep 3
    if [ $run -eq 1 ] && [ -n "${QUOR_PROFILE:-}" ]; then
        perf record -e cpu-clock -g -o "$QUOR_PROFILE" -p "$app_pid" -- sleep "$seconds" > /dev/null 2>&1 &
    fi
    playing=$(sample "$app_pid" "$seconds")
    quorstation_keys "space"
    sleep 5
    resting=$(sample "$app_pid" "$seconds")
    echo "$run    playing: $(echo "$playing" | head -n 1)   at rest: $(echo "$resting" | head -n 1)"
    echo "     threads (wake-ups/s voluntary+involuntary,CPU%), playing: $(echo "$playing" | tail -n 1)"
    echo "     threads (wake-ups/s voluntary+involuntary,CPU%), at rest: $(echo "$resting" | tail -n 1)"
    "$work/xwindow_tool" close QuorStation
    quorstation_wait_end 30
    run=$((run + 1))
done
echo "machine load (1, 5, 15 min): $(cut -d ' ' -f 1-3 /proc/loadavg)"
