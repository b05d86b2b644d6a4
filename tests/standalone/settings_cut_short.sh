#!/bin/sh
# Another program shortens the settings file in place while QuorStation runs (": > file", an
# editor saving over it): the session's song, which came in from that file, lives only in the
# window now. A session holding a typed note to start from; started again, its song in, the file
# cut short by each way, then the window closed (and once terminated): the program ends normally,
# and the settings file holds the song again, written from the window's.
# Usage: tests/standalone/settings_cut_short.sh BUILD_DIR   (needs Xvfb, libxtst-dev)
set -eu

build=${1:?build folder}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_prepare "$build" -DWITH_XTEST -lXtst
quorstation_display
tool=$work/xwindow_tool
bound=60
printf 'pcm.!default { type null }\n' > "$HOME/.asoundrc"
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

echo "QuorStation: a settings file cut short in place loses neither the program nor the song"
