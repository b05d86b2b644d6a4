#!/bin/sh
# Another program cuts the settings file short in place while QuorStation reads it (a session of
# tens of megabytes): during the start's read, during the read of the session's song beside the
# window, and during the quit's look at the file with that song still to come, each at several
# moments. Every time the program ends by the close of its window, never by a signal.
# QUOR_CUT_DELAYS names the moments of the cut after each read may begin (seconds).
# Usage: tests/standalone/settings_cut_while_read.sh BUILD_DIR   (needs Xvfb, libxtst-dev)
set -eu

build=${1:?build folder}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_measuring "$build"
bound=90
fail() { echo "$*"; [ -s "$work/app.log" ] && tail -n 5 "$work/app.log"; exit 1; }

quorstation_first_run
# The session's song made large: an entry of random bytes (which take as many bytes in the file)
# beside the song's own.
python3 - "$settings" "$here" <<'PY'
import base64, io, os, re, sys, zipfile
sys.path.insert(0, sys.argv[2])
import session_chunk
path = sys.argv[1]
settings = open(path, encoding="utf-8").read()
match = re.search(r'name="filterState" val="([^"]*)"', settings)
xml = session_chunk.settings_chunk_xml(settings)
blob = re.search(r'quorBlob="([^"]*)"', xml)
source = zipfile.ZipFile(io.BytesIO(base64.b64decode(blob.group(1))))
out = io.BytesIO()
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as target:
    for name in source.namelist():
        target.writestr(name, source.read(name))
    target.writestr("samples/padding.bin", os.urandom(48 << 20), zipfile.ZIP_STORED)
xml = xml[:blob.start(1)] + base64.b64encode(out.getvalue()).decode("ascii") + xml[blob.end(1):]
session_chunk.set_chunk(path, settings, match, xml)
PY
big=$work/big.settings
cp "$settings" "$big"
whole=$(stat -c %s "$big")
echo "session of $whole bytes"

# cut: cuts the settings file to half its length in place (the same file: its device and inode
# stay), as a sync tool's write stopped halfway leaves it.
cut() { truncate -s $((whole / 2)) "$settings"; }

# ended WAY: the program ended within the bound, normally.
ended() {
    quorstation_wait_end $bound
    [ "$app_status" -lt 128 ] || fail "$1: the program ended by signal $((app_status - 128))"
    [ "$app_status" -eq 0 ] || fail "$1: the program ended with status $app_status"
    echo "$1: ended normally; said: $(grep -m1 'QuorStation: ' "$work/app.log" || echo nothing)"
}

# shown WAY: waits for the window as quorstation_await_window does; a program that ends first
# fails the script with its status (a signal's number above 128).
shown() {
    tries=0
    until "$tool" size QuorStation > /dev/null 2>&1; do
        if ! kill -0 $app_pid 2>/dev/null; then
            app_status=0
            wait $app_pid || app_status=$?
            fail "$1: the program ended before its window showed, status $app_status"
        fi
        tries=$((tries + 1))
        [ $tries -le 300 ] || fail "$1: no window within a minute"
        sleep 0.2
    done
    quorstation_await_window "$tool" QuorStation $app_pid
}

# fresh: the large session back in place, nothing beside it, the log empty.
fresh() {
    rm -f "$settings".damaged-* "$settings".not-kept "$(dirname "$settings")"/Song\ of\ *
    cp "$big" "$settings"
    : > "$work/app.log"
}

# Each read is met by the cut at a few moments after it may begin, so that some cuts land inside it.
for delay in ${QUOR_CUT_DELAYS:-0.1 0.3 0.6 1 0.05 0.2}; do
    # The start's read of the file.
    fresh
    "$tool" atoms QuorStation
    "$app" >> "$work/app.log" 2>&1 &
    app_pid=$!
    sleep "$delay"
    cut
    shown "start's read, cut after $delay s"
    "$tool" close QuorStation
    ended "start's read, cut after $delay s"

    # The read of the session's song beside the window, let go once the window shows.
    fresh
    printf 'session song' > "$work/hold"
    QUOR_HOLD_WORK_WHILE=$work/hold quorstation_start "$tool"
    rm -f "$work/hold"
    sleep "$delay"
    cut
    sleep 1
    "$tool" close QuorStation
    ended "song's read, cut after $delay s"

    # The quit's look at the file with the session's song still to come (its read held).
    fresh
    printf 'session song' > "$work/hold"
    QUOR_HOLD_WORK_WHILE=$work/hold quorstation_start "$tool"
    "$tool" close QuorStation
    sleep "$delay"
    cut
    ended "quit's look, cut after $delay s"
    rm -f "$work/hold"
done

echo "QuorStation: a settings file cut short while it is read never ends the program"
