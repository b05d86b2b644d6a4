#!/bin/sh
# How long QuorStation takes to show its window when its settings file holds a crafted session
# (100,000 attribute names, 100,000 element names, a million references, a million siblings, a
# value of 100 MB, 300 MB in no chunk form, a decoy of the song's opening before a value of 400 MB)
# and, for comparison, the good session it was made from: the program under
# openbox on a virtual X display, timed from its start to its window's first showing; beside it
# the size of the settings file when it ends and what it said at the start. The machine may be
# shared (its load is printed before and after): run it several times and read the range.
# QUOR_CRAFTED_KINDS names the kinds to measure (all by default).
# QUOR_PROFILE=FILE records the first start with the value of 100 MB with perf into FILE.
# Usage: tests/standalone/measure_crafted_start.sh BUILD_DIR [QUORSTATION] [RUNS]
#        (QUORSTATION: another build's program to measure, e.g. the one before a change)
set -eu

build=${1:?build folder}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_measuring "$build" "${2:-}"
runs=${3:-1}
. "$here/crafted_sessions.sh"

quorstation_first_run
good=$work/good.settings
cp "$settings" "$good"

ms() { echo $(($(date +%s%N) / 1000000)); }

echo "machine load (1, 5, 15 min): $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "session     settings-bytes  window-ms  written-bytes  said"
for kind in ${QUOR_CRAFTED_KINDS:-good names elements references siblings large noform decoy}; do
    run=1
    while [ $run -le "$runs" ]; do
        rm -f "$settings".damaged-*
        cp "$good" "$settings"
        case $kind in
            good) ;;
            noform|decoy) crafted_large_session $kind ;;
            *) crafted_session $kind ;;
        esac
        bytes=$(stat -c %s "$settings")
        : > "$work/app.log"
        "$tool" atoms QuorStation
        started=$(ms)
        if [ $run -eq 1 ] && [ $kind = large ] && [ -n "${QUOR_PROFILE:-}" ]; then
            perf record -e cpu-clock -g -o "$QUOR_PROFILE" -- "$app" >> "$work/app.log" 2>&1 &
        else
            "$app" >> "$work/app.log" 2>&1 &
        fi
        app_pid=$!
        until "$tool" size QuorStation > /dev/null 2>&1; do sleep 0.01; done
        shown=$(($(ms) - started))
        sleep 2
        "$tool" close QuorStation
        quorstation_wait_end 120
        said=$(grep -m1 'QuorStation: ' "$work/app.log" | cut -c 1-90 || true)
        printf '%-11s %14s %10s %14s  %s\n' $kind "$bytes" "$shown" "$(stat -c %s "$settings")" "${said:-(nothing)}"
        run=$((run + 1))
    done
done
echo "machine load (1, 5, 15 min): $(cut -d ' ' -f 1-3 /proc/loadavg)"
