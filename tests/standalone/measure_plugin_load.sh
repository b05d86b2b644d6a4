#!/bin/sh
# What keeping the QuorNote plug-in's editor open in a DAW costs: the real VST3 plug-in in a small
# host of the tests (vst3_load_host) under a virtual X display with a window manager and a silent
# sound device that plays in real time, a tracker module as its song, the view following as a new
# user has it. Each run plays the song from the host's transport for SECONDS (after a few to
# settle), stops it, waits, then leaves it at rest for SECONDS, and prints for both the host
# process's CPU time as a share of one core and its wake-ups per second, as measure_load.sh does
# for QuorStation. Each run does so twice: with the plug-in's editor open in the host's window,
# and with the window empty, which is what the host and the plug-in's sound cost without the
# editor. The last lines give the medians of both, and the plug-in's own share.
# By thread: "main" is the host's message thread, where the plug-in's editor runs too; the host's
# other threads are named "host:..."; the rest are the plug-in's own (those of its copy of the
# framework that have a name too long for /proc carry the program's, "vst3_load_host").
# Usage: tests/standalone/measure_plugin_load.sh BUILD_DIR [RUNS] [SECONDS] [MODULE]
set -eu

build=${1:?build folder}
runs=${2:-3}
seconds=${3:-20}
here=$(cd "$(dirname "$0")" && pwd)
module=${4:-$here/../../testdata/modules/menu.xm}
. "$here/quorstation_session.sh"

host=$(find "$build" -type f -name vst3_load_host -perm -u+x | head -n 1)
chunk_tool=$(find "$build" -type f -name make_state_chunk -perm -u+x | head -n 1)
bundle=$(find "$build" -type d -name QuorNote.vst3 | head -n 1)
[ -n "$host" ] && [ -n "$chunk_tool" ] && [ -n "$bundle" ] || { echo "vst3_load_host, make_state_chunk or QuorNote.vst3 not built"; exit 1; }

quorstation_workspace
quorstation_display
quorstation_sound_card
"$chunk_tool" --module "$module" "$work/module.chunk"

# host_start [--no-editor]: starts the host ($app_pid, so that the exit trap ends it) with its
# commands coming through a pipe held open on descriptor 3, and waits at most a minute for it to
# be ready.
mkfifo "$work/commands"
exec 3<> "$work/commands"
host_start() {
    : > "$work/host.log"
    "$host" "$bundle" "$work/module.chunk" "$@" <&3 >> "$work/host.log" 2>&1 &
    app_pid=$!
    quorstation_await_line "$work/host.log" '^ready$' $app_pid 60 "the host did not get ready:" "$work/host.log"
    [ $run -gt 1 ] || grep '^device' "$work/host.log"
}

# host_quit: asks the host to end and waits for it, at most 30 s.
host_quit() {
    echo quit >&3
    tries=0
    while kill -0 $app_pid 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -le 300 ] || { echo "the host still runs 30 s after it was asked to end"; exit 1; }
        sleep 0.1
    done
    wait $app_pid || { echo "the host failed:"; cat "$work/host.log"; exit 1; }
    app_pid=
}

# measure WHAT [HOST OPTION]: one session of the host ("editor" or "none" open in its window);
# prints its lines and keeps the figures.
measure() {
    host_start $2
    sleep 3
    echo play >&3
    sleep 3
    playing=$(python3 "$here/process_load.py" "$app_pid" "$seconds")
    echo stop >&3
    sleep 5
    resting=$(python3 "$here/process_load.py" "$app_pid" "$seconds")
    host_quit
    echo "$run $(printf '%-7s' "$1")  playing: $(echo "$playing" | head -n 1)   at rest: $(echo "$resting" | head -n 1)"
    echo "     threads (wake-ups/s voluntary+involuntary,CPU%), playing: $(echo "$playing" | tail -n 1)"
    echo "     threads (wake-ups/s voluntary+involuntary,CPU%), at rest: $(echo "$resting" | tail -n 1)"
    keep "$1" playing "$playing"
    keep "$1" resting "$resting"
}

# keep WINDOW STATE SAMPLE: writes a sample's figures to the list the medians are taken from.
keep() { echo "$1 $2 $(echo "$3" | head -n 1 | cut -d ' ' -f 1-3) $(echo "$3" | tail -n 1)" >> "$work/figures"; }

echo "machine load (1, 5, 15 min): $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "run window  playing: CPU% wakeups/s involuntary/s   at rest: CPU% wakeups/s involuntary/s"
run=1
while [ $run -le "$runs" ]; do
    measure editor ""
    measure none --no-editor
    run=$((run + 1))
done
echo "machine load (1, 5, 15 min): $(cut -d ' ' -f 1-3 /proc/loadavg)"

# The medians of the runs: the whole process, its main thread (the host's message thread, where
# the editor runs), the host's other threads and the plug-in's own; then what the plug-in costs,
# its own threads and what its editor adds to the main thread over the host alone. Wake-ups here
# are voluntary and involuntary switches together, as each thread's are printed.
python3 - "$work/figures" <<'EOF'
import re, statistics, sys
figures = {}
for line in open(sys.argv[1]):
    window, state, cpu, voluntary, involuntary, threads = line.split(" ", 5)
    groups = {"process": [float(cpu), float(voluntary) + float(involuntary)], "main": [0.0, 0.0], "host": [0.0, 0.0],
              "plug-in": [0.0, 0.0]}
    for name, v, i, c in re.findall(r"(\S.*?):(\d+)\+(\d+),(\d+\.\d)%(?=\s|$)", threads):
        group = groups["main" if name == "main" else "host" if name.startswith("host:") else "plug-in"]
        group[0] += float(c)
        group[1] += float(v) + float(i)
    for group, values in groups.items():
        figures.setdefault((window, group, state), []).append(values)
def median(window, group):
    return [statistics.median(v[i] for v in figures[(window, group, state)]) for state in ("playing", "resting") for i in (0, 1)]
print("median                     playing: CPU%  wake-ups/s  at rest: CPU%  wake-ups/s (voluntary + involuntary)")
rows = [("%s, %s" % (window, group), median(window, group))
        for window in ("editor", "none") for group in ("process", "main", "host", "plug-in")]
rows.append(("editor - none, process", [a - b for a, b in zip(median("editor", "process"), median("none", "process"))]))
for window in ("editor", "none"):
    rows.append(("the plug-in, " + window, [p + m - h for p, m, h in zip(median(window, "plug-in"), median(window, "main"), median("none", "main"))]))
for name, values in rows:
    print("%-26s %14.2f %10.0f %14.2f %10.0f" % (name, *values))
EOF
