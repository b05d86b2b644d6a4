#!/bin/sh
# A settings file that is no file: a link to a device (/dev/zero, which never ends) and a pipe under
# its name. Each start reads nothing of it, copies and moves nothing, says so, and the program runs
# until it is asked to end; the link and the pipe stay as they were.
# Usage: tests/standalone/settings_not_a_file.sh BUILD_DIR   (needs Xvfb, libxtst-dev)
set -eu

build=${1:?build folder}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_measuring "$build"
bound=60
fail() { echo "$*"; [ -s "$work/app.log" ] && tail -n 5 "$work/app.log"; exit 1; }
# A copy without end stops at 100 MB (the program then ends by a signal) instead of filling the disk.
ulimit -f 204800

folder=$(dirname "$settings")
for kind in device pipe; do
    rm -rf "$folder"
    mkdir -p "$folder"
    case $kind in
        device) ln -s /dev/zero "$settings" ;;
        pipe)   mkfifo "$settings" ;;
    esac
    : > "$work/app.log"
    quorstation_start "$tool"
    sleep 1
    kill -0 $app_pid 2>/dev/null || fail "$kind: the program ended"
    # The running program's room for its note of songs not kept is its own.
    left=$(cd "$folder" && ls -A | grep -v '^QuorStation.settings$' | grep -v '^QuorStation.settings.not-kept.room-' | tr '\n' ' ' || true)
    [ -z "$left" ] || fail "$kind: beside the settings file: $left"
    notice=$(grep -m1 "QuorStation: " "$work/app.log" || true)
    echo "$notice" | grep -q "it is a $kind, not a file" || fail "$kind: the start did not say what the settings file is: $notice"
    echo "$notice" | grep -q "left where it is" || fail "$kind: the start did not say the file is left: $notice"
    kill -TERM $app_pid
    quorstation_wait_end $bound
    [ "$app_status" -lt 128 ] || fail "$kind: the program ended by signal $((app_status - 128))"
    case $kind in
        device) [ "$(readlink "$settings")" = /dev/zero ] || fail "device: the link does not name /dev/zero any more" ;;
        pipe)   [ -p "$settings" ] || fail "pipe: the pipe is gone" ;;
    esac
    [ -c /dev/zero ] || fail "device: /dev/zero is no device any more"
    echo "$kind: nothing copied or moved, the program ran and said: $notice"
done

echo "QuorStation: a settings file that is no file stays where it is, and the start says so"
