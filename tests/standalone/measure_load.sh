#!/bin/sh
# What keeping QuorStation open costs: the program under a virtual X display with a silent sound
# device (ALSA's null output), a tracker module as its song, the view following as a new user has
# it. Each run plays the module for SECONDS (after a few to settle), stops it, waits, then leaves
# the program at rest for SECONDS; for both it prints the process's CPU time as a share of one
# core and its wake-ups per second (voluntary context switches of all its threads, from /proc),
# with the involuntary switches beside them. The machine may be shared: run it several times and
# read the range.
# Usage: tests/standalone/measure_load.sh BUILD_DIR [RUNS] [SECONDS] [MODULE]
#        (needs libxtst-dev and the make_state_chunk tool of the tests)
set -eu

build=${1:?build folder}
runs=${2:-3}
seconds=${3:-20}
here=$(cd "$(dirname "$0")" && pwd)
module=${4:-$here/../../testdata/modules/menu.xm}
. "$here/quorstation_session.sh"
quorstation_prepare "$build" -DWITH_XTEST -lXtst
quorstation_display

# The sound card: the program's output goes through ALSA's converter, as 16-bit stereo at 48 kHz,
# into a pipe that a reader here empties at that rate in pieces of about 5 ms, so that a full pipe
# holds the program back as a card would. The reader keeps the pipe open for writing too, so that
# opening the device never waits and the pipe never ends between sessions.
mkfifo "$work/card"
cat > "$HOME/.asoundrc" <<EOF
pcm.card { type file slave.pcm "null" file "$work/card" format "raw" }
pcm.!default { type plug slave { pcm "card" format S16_LE rate 48000 channels 2 } }
EOF
python3 - "$work/card" <<'EOF' &
import os, sys, time
card = os.open(sys.argv[1], os.O_RDWR)
bytes_per_second, piece = 48000 * 4, 960
start, taken = time.monotonic(), 0
while True:
    taken += len(os.read(card, piece))
    ahead = start + taken / bytes_per_second - time.monotonic()
    if ahead > 0:
        time.sleep(ahead)
    elif ahead < -0.5:
        start, taken = time.monotonic(), 0    # nothing came for a while: keep time from now
EOF
card_pid=$!
trap 'kill $card_pid $app_pid $wm_pid $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT

chunk_tool=$(find "$build" -type f -name make_state_chunk -perm -u+x | head -n 1)
[ -n "$chunk_tool" ] || { echo "make_state_chunk not built"; exit 1; }
"$chunk_tool" --module "$module" "$work/module.chunk"

# The first session only makes the settings file; the module's song replaces its chunk, with the
# welcome card off as its user left it.
quorstation_first_run
python3 "$here/session_chunk.py" "$settings" put "$work/module.chunk"
python3 "$here/session_chunk.py" "$settings" set welcomeShown 0
python3 "$here/session_chunk.py" "$settings" set lastSeenVersion 0.3.1

# sample PID SECONDS: prints "CPU% WAKEUPS/s INVOLUNTARY/s" over SECONDS, and on a second line
# the wake-ups per second of each thread by name.
sample() {
    python3 - "$1" "$2" <<'EOF'
import glob, sys, time
pid, seconds = sys.argv[1], float(sys.argv[2])

def totals():
    tasks = {}
    for task in glob.glob("/proc/%s/task/*" % pid):
        try:
            cpu = int(open(task + "/schedstat").read().split()[0])
            name = open(task + "/comm").read().strip()
            fields = dict(line.split(":", 1) for line in open(task + "/status"))
            tasks[task] = (name, cpu, int(fields["voluntary_ctxt_switches"]), int(fields["nonvoluntary_ctxt_switches"]))
        except (FileNotFoundError, ProcessLookupError):
            pass    # a thread that ended meanwhile
    return tasks

before = totals()
start = time.monotonic()
time.sleep(seconds)
after = totals()
elapsed = time.monotonic() - start
cpu = vol = invol = 0
threads = {}
for task, (name, c, v, i) in after.items():
    _, c0, v0, i0 = before.get(task, (name, 0, 0, 0))
    cpu, vol, invol = cpu + c - c0, vol + v - v0, invol + i - i0
    threads[name] = threads.get(name, 0) + (v - v0) / elapsed
print("%.2f %.0f %.0f" % (100.0 * cpu / 1e9 / elapsed, vol / elapsed, invol / elapsed))
print("        " + " ".join("%s:%.0f" % kv for kv in sorted(threads.items(), key=lambda kv: -kv[1]) if kv[1] >= 1))
EOF
}

echo "run  playing: CPU% wakeups/s involuntary/s   at rest: CPU% wakeups/s involuntary/s"
run=1
while [ $run -le "$runs" ]; do
    quorstation_start "$work/xwindow_tool"
    # A click on the grid gives it the keys; Space plays the song from its start.
    quorstation_keys "click:300,300 Escape space"
    sleep 3
    playing=$(sample "$app_pid" "$seconds")
    quorstation_keys "space"
    sleep 5
    resting=$(sample "$app_pid" "$seconds")
    echo "$run    playing: $(echo "$playing" | head -n 1)   at rest: $(echo "$resting" | head -n 1)"
    echo "     wake-ups by thread, playing: $(echo "$playing" | tail -n 1)"
    echo "     wake-ups by thread, at rest: $(echo "$resting" | tail -n 1)"
    "$work/xwindow_tool" close QuorStation
    quorstation_wait_end 30
    run=$((run + 1))
done
