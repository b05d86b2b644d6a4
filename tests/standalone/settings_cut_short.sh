#!/bin/sh
# Another program shortens the settings file in place while QuorStation runs (": > file", an
# editor saving over it): the session's song, which came in from that file, lives only in the
# window now. A session holding a typed note to start from; started again, its song in, the file
# cut short by each way, then the window closed (and once terminated): the program ends normally,
# and the settings file holds the song again, written from the window's. Cut short while the
# session's song is still to come, that song is gone: the next start says so.
# Usage: tests/standalone/settings_cut_short.sh BUILD_DIR   (needs Xvfb, libxtst-dev)
set -eu

build=${1:?build folder}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
# The measuring scripts' start: the window tool with XTest ($tool), a display, a silent sound card.
quorstation_measuring "$build"
bound=60
fail() { echo "$*"; [ -s "$work/app.log" ] && tail -n 5 "$work/app.log"; exit 1; }

# first_note: the first row's note of the session's song.
first_note() {
    python3 "$here/session_chunk.py" "$settings" cells 0 1 | cut -d' ' -f1 | cut -d, -f1
}

quorstation_first_run
quorstation_start "$tool"
quorstation_keys "click:300,282 Escape z"
"$tool" close QuorStation
quorstation_wait_end $bound
[ "$(first_note)" = 48 ] || fail "the first session holds note $(first_note)"
cp "$settings" "$work/session"

for way in "emptied close" "rewritten close" "emptied terminate"; do
    cp "$work/session" "$settings"
    : > "$work/app.log"
    quorstation_start "$tool"
    # The session's song (a few kilobytes) comes in beside the window.
    sleep 3
    # Both write into the file that is there: its device and inode stay, its length drops.
    case $way in
        emptied*) : > "$settings" ;;
        rewritten*) printf '<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n  <VALUE name="shouldMuteInput" val="1"/>\n</PROPERTIES>\n' > "$settings" ;;
    esac
    case $way in
        *close) "$tool" close QuorStation ;;
        *terminate) kill -TERM $app_pid ;;
    esac
    quorstation_wait_end $bound
    [ "$app_status" -eq 0 ] || fail "$way: the program ended with status $app_status"
    note=$(first_note 2>/dev/null || true)
    [ "$note" = 48 ] || fail "$way: the settings file holds note '$note', not the window's song"
    echo "$way: the program ended normally and the session holds the window's song again"
done

# The session's song still to come (its read held), the file emptied: that song is gone with the
# file. The close ends normally, and the next start says what was lost and why.
cp "$work/session" "$settings"
: > "$work/app.log"
printf 'session song' > "$work/hold"
QUOR_HOLD_WORK_WHILE=$work/hold quorstation_start "$tool"
: > "$settings"
"$tool" close QuorStation
quorstation_wait_end $bound
[ "$app_status" -eq 0 ] || fail "song to come: the program ended with status $app_status"
rm -f "$work/hold"
: > "$work/app.log"
quorstation_start "$tool"
"$tool" close QuorStation
quorstation_wait_end $bound
notice=$(grep -m1 "QuorStation: " "$work/app.log" || true)
echo "$notice" | grep -q "could not be kept (another program cut the settings file short)" \
    || fail "song to come: the next start did not say why the session's song was lost: $notice"
echo "song to come: the program ended normally and the next start said: $notice"

echo "QuorStation: a settings file cut short in place loses neither the program nor the song"
