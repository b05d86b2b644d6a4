#!/bin/sh
# What quitting with a big changed song costs a QuorStation user: the program under openbox on a
# virtual X display, its session's song never saved and holding two 298-second stereo recordings
# and a note (make_state_chunk --two-recordings), a note typed into it once it is in. Three quits:
# its window closed; a termination (SIGTERM, as a logout sends it); and two windows, the second, a
# note typed into it too, closed first so that its session stands in the settings file when the
# first is closed. Each is timed from the request to the first whole copy of the song on disk (the settings
# file put in place, or a song file beside the session, whichever comes first) and to the end of
# the process; while it quits, Down and Up are pressed to the window in turn (the window tool's
# "answers"). The machine may be shared (its load is printed before and after): run it several
# times and read the range.
# Usage: tests/standalone/measure_big_quit.sh BUILD_DIR [QUORSTATION] [RUNS]
#        (QUORSTATION: another build's program to measure, e.g. the one before a change; RUNS: how
#        many times each quit is measured, 1 by default)
set -eu

build=${1:?build folder}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_measuring "$build" "${2:-}"
runs=${3:-1}
chunk_tool=$(find "$build" -type f -name make_state_chunk -perm -u+x | head -n 1)
[ -n "$chunk_tool" ] || { echo "make_state_chunk not built"; exit 1; }

grid=40,420,560,150
ms() { echo $(($(date +%s%N) / 1000000)); }

# work_beside PID: whether the program PID runs work beside its window (a read or a write).
work_beside() { grep -qs "^Background load" /proc/"$1"/task/*/comm; }

# song_in PID: waits until the program PID has run no work beside its window for two seconds (the
# session's song is in), at most five minutes.
song_in() {
    quiet=0 tries=0
    while [ $quiet -lt 40 ]; do
        tries=$((tries + 1))
        [ $tries -le 6000 ] || { echo "the session's song did not come in"; exit 1; }
        if work_beside "$1"; then quiet=0; else quiet=$((quiet + 1)); fi
        sleep 0.05
    done
}

# watch_copy START_MS: in the background, writes to $work/copy the milliseconds from START_MS until
# a whole copy of the song stands on disk: the settings file replaced by a new one, or a song file
# beside the session that holds bytes (both are put in place whole, by a renaming).
watch_copy() {
    python3 - "$settings" "$1" > "$work/copy" <<'EOF' &
import glob, os, sys, time
settings, start = sys.argv[1], int(sys.argv[2])
folder = os.path.dirname(settings)
before = os.stat(settings).st_ino
while time.time() * 1000 - start < 600000:
    try:
        if os.stat(settings).st_ino != before:
            print("%d ms (the settings file)" % (time.time() * 1000 - start))
            break
    except FileNotFoundError:
        pass
    beside = [f for f in glob.glob(os.path.join(folder, "Song of * beside the session*.quor")) if os.path.getsize(f) > 0]
    if beside:
        print("%d ms (a song file beside the session)" % (time.time() * 1000 - start))
        break
    time.sleep(0.005)
EOF
    watch_pid=$!
}

# quit_timed HOW TITLE: quits the program $app_pid of window TITLE (HOW: close or term) while the
# keys are timed, and prints the time to the first whole copy and to its end.
quit_timed() {
    from=$(ms)
    watch_copy "$from"
    if [ "$1" = close ]; then "$tool" close "$2"; else kill -TERM $app_pid; fi
    # The keys are timed beside: a key pressed as the window went waits out the tool's patience.
    "$tool" answers 600 "$grid" "$2" > "$work/answers" 2> /dev/null &
    answers_pid=$!
    while kill -0 $app_pid 2>/dev/null; do sleep 0.01; done
    ended=$(($(ms) - from))
    wait $app_pid || true
    wait $answers_pid || true
    answers=$(cat "$work/answers")
    app_pid=
    sleep 0.2
    kill $watch_pid 2> /dev/null || true
    wait $watch_pid 2> /dev/null || true
    echo "  first whole copy after $(cat "$work/copy"); ended after $ended ms; keys while quitting: $answers"
}

# fresh: the settings file as the song's session left it, nothing kept beside it.
fresh() {
    cp "$work/start.settings" "$settings"
    rm -f "$(dirname "$settings")"/Song\ of\ *beside\ the\ session*.quor "$settings".not-kept*
}

echo "machine load (1, 5, 15 min): $(cut -d ' ' -f 1-3 /proc/loadavg); program $app"
"$chunk_tool" --two-recordings "$work/song.text"
quorstation_first_run
# The session's value spliced in as it is: decoding and encoding it here would take minutes.
python3 - "$settings" "$work/song.text" <<'EOF'
import re, sys
settings = open(sys.argv[1], encoding="utf-8").read()
match = re.search(r'name="filterState" val="([^"]*)"', settings)
value = open(sys.argv[2], encoding="ascii").read()
open(sys.argv[1], "w", encoding="utf-8").write(settings[:match.start(1)] + value + settings[match.end(1):])
EOF
cp "$settings" "$work/start.settings"
echo "settings file with the song: $(($(stat -c %s "$settings") / 1048576)) MB"

run=1
while [ $run -le "$runs" ]; do
    echo "run $run, one window closed:"
    fresh
    quorstation_start "$tool"
    song_in $app_pid
    quorstation_keys "click:300,282 Escape z steady:0,40,920,600"
    quit_timed close QuorStation
    echo "  the session's settings file: $(($(stat -c %s "$settings") / 1048576)) MB"

    echo "run $run, one window, a termination:"
    fresh
    quorstation_start "$tool"
    song_in $app_pid
    quorstation_keys "click:300,282 Escape z steady:0,40,920,600"
    quit_timed term QuorStation

    echo "run $run, two windows, the second closed first:"
    fresh
    quorstation_start "$tool"
    first=$app_pid
    song_in $first
    quorstation_keys "click:300,282 Escape z steady:0,40,920,600" "QuorStation#$first"
    "$app" >> "$work/app.log" 2>&1 &
    second=$!
    quorstation_await_window "$tool" "QuorStation#$second" $second
    song_in $second
    quorstation_keys "click:300,282 Escape x steady:0,40,920,600" "QuorStation#$second"
    "$tool" close "QuorStation#$second"
    while kill -0 $second 2>/dev/null; do sleep 0.05; done
    wait $second || true
    app_pid=$first
    "$tool" focus "QuorStation#$first" 2> /dev/null || true
    quit_timed close "QuorStation#$first"
    for kept in "$(dirname "$settings")"/Song\ of\ *beside\ the\ session*.quor; do
        [ -f "$kept" ] && echo "  kept beside the session: $(($(stat -c %s "$kept") / 1048576)) MB"
    done
    run=$((run + 1))
done
echo "machine load (1, 5, 15 min): $(cut -d ' ' -f 1-3 /proc/loadavg)"
