#!/bin/sh
# The session when its file fails. First a home folder on a small filesystem that fills up: a note
# typed and the window closed, the program must stay open and ask (the session cannot be written);
# with room again the same close quits and keeps the note; a termination on the full disk ends the
# program with the failure on its error stream. Then each kind of damaged session file (empty, cut
# in half, a garbled chunk, a broken encoding, a folder in its place): the program starts with a new
# song, keeps the damaged file beside it under a name that says so, says so once, never overwrites
# the damaged bytes, and the next start is clean.
# Usage: tests/standalone/session_failures.sh BUILD_DIR [SHOTS_FOLDER]   (needs Xvfb, libxtst-dev;
# the full disk needs a private mount namespace, which root has: without it that half is skipped)
set -eu

build=${1:?build folder}
shots=${2:-}
here=$(cd "$(dirname "$0")" && pwd)

# The small filesystem is mounted in a mount namespace of this script's own, gone when it ends.
if [ -z "${QUOR_PRIVATE_MOUNTS:-}" ] && unshare -m --propagation private true 2>/dev/null; then
    QUOR_PRIVATE_MOUNTS=1 exec unshare -m --propagation private sh "$0" "$@"
fi

. "$here/quorstation_session.sh"
quorstation_prepare "$build" -DWITH_XTEST -lXtst
quorstation_display
tool=$work/xwindow_tool
bound=60

# A good session to start from: the welcome card switched off for good.
quorstation_first_run
good=$work/good.settings
cp "$settings" "$good"

#============================================================================== a full disk
if [ -n "${QUOR_PRIVATE_MOUNTS:-}" ]; then
    export HOME="$work/small-home"
    mkdir -p "$HOME"
    mount -t tmpfs -o size=2m tmpfs "$HOME"
    settings="$HOME/.config/QuorStation/QuorStation.settings"
    mkdir -p "$(dirname "$settings")"
    cp "$good" "$settings"
    before=$(md5sum < "$settings")

    # fill: takes every free block of the small filesystem.
    fill() { dd if=/dev/zero of="$HOME/filler" bs=4k 2>/dev/null || true; sync; }

    quorstation_start "$tool"
    fill
    quorstation_keys "click:300,282 Escape z"
    "$tool" close QuorStation
    sleep 3
    kill -0 $app_pid 2>/dev/null || { echo "full disk: the program quit without a word"; cat "$work/app.log"; exit 1; }
    quorstation_shot full-disk-question
    # Return answers "Stay open": the program stays.
    quorstation_keys "Return"
    sleep 1
    kill -0 $app_pid 2>/dev/null || { echo "full disk: staying open quit the program"; exit 1; }
    [ "$(md5sum < "$settings")" = "$before" ] || { echo "full disk: the old session file changed"; exit 1; }

    # With room again, the same close quits and keeps the typed note.
    rm -f "$HOME/filler"
    "$tool" close QuorStation
    quorstation_wait_end $bound
    note=$(python3 "$here/session_chunk.py" "$settings" cells 0 1 | cut -d' ' -f1)
    [ "${note%%,*}" = 48 ] || { echo "full disk: after room was made the session holds $note"; exit 1; }
    echo "full disk: the close asked, the program stayed, and with room again it quit with the note kept"

    # A termination cannot ask: the failure is written to the error stream.
    quorstation_start "$tool"
    fill
    quorstation_keys "click:300,282 Escape x"
    : > "$work/app.log"
    kill -TERM $app_pid
    quorstation_wait_end $bound
    grep -q "the session could not be saved: the disk is full" "$work/app.log" \
        || { echo "full disk: a termination said nothing:"; cat "$work/app.log"; exit 1; }
    echo "full disk: a termination reported: $(grep -m1 'could not be saved' "$work/app.log")"
    rm -f "$HOME/filler"
    umount "$HOME"
else
    echo "full disk: skipped (no private mount namespace to mount a small filesystem in)"
fi

#============================================================================== damaged sessions
# chunk BYTES: puts a state chunk (a Python bytes expression, in which vc2(text) is the framework's
# form around a text) into the settings file in place of the session's.
chunk() {
    python3 -c '
import re, sys
sys.path.insert(0, sys.argv[2])
import session_chunk
def vc2(text):
    return b"VC2!" + len(text).to_bytes(4, "little") + text
path = sys.argv[1]
text = open(path, encoding="utf-8").read()
chunk = eval(sys.argv[3])
text = re.sub(r"name=\"filterState\" val=\"[^\"]*\"", lambda m: "name=\"filterState\" val=\"%s\"" % session_chunk.encode(chunk), text)
open(path, "w", encoding="utf-8").write(text)' "$settings" "$here" "$1"
}

# Texts the framework's XML parser never comes back from: an entity that refers to itself, and
# elements nested 40,000 deep.
entity='b"<!DOCTYPE x [<!ENTITY a \"&&a;\"> ]><QUORNOTE_STATE v=\"&a;\"/>"'
deep='b"<QUORNOTE_STATE>" + b"<a>" * 40000'

# Texts whose size and shape alone stall the parser for minutes or fill every later session: 100,000
# distinct attribute names, 100,000 distinct element names, a value of a million references, a
# million siblings.
names='b"<QUORNOTE_STATE" + b"".join(b" a%d=\"\"" % i for i in range(100000)) + b"/>"'
elements='b"<QUORNOTE_STATE>" + b"".join(b"<e%d/>" % i for i in range(100000)) + b"</QUORNOTE_STATE>"'
references='b"<QUORNOTE_STATE v=\"" + b"&lt;" * 1000000 + b"\"/>"'
siblings='b"<QUORNOTE_STATE>" + b"<a/>" * 1000000 + b"</QUORNOTE_STATE>"'
# Beside the good session's own settings and song, a value of 100 MB: only the song may be that large.
large='session_chunk.settings_chunk_xml(text).encode("utf-8").replace(b"<QUORNOTE_STATE ", b"<QUORNOTE_STATE junk=\"" + b"x" * (100 << 20) + b"\" ", 1)'

# damage KIND: turns the settings file (a copy of the good one) into that kind of damage.
damage() {
    case $1 in
        empty)   : > "$settings" ;;
        half)    head -c $(($(stat -c %s "$good") / 2)) "$good" > "$settings" ;;
        garbled) chunk 'b"VC2!" + (40).to_bytes(4, "little") + b"<?xml version=\"1.0\"?> <QUORNOTE_ST\x01\x02" + bytes(9)' ;;
        base64)  sed -i 's/name="filterState" val="[^"]*"/name="filterState" val="12.@@@@ not the encoding"/' "$settings" ;;
        folder)  rm -f "$settings"; mkdir -p "$settings/inside" ;;
        chunk-entity) chunk "vc2($entity)" ;;
        chunk-deep)   chunk "vc2($deep)" ;;
        chunk-names)      chunk "vc2($names)" ;;
        chunk-elements)   chunk "vc2($elements)" ;;
        chunk-references) chunk "vc2($references)" ;;
        chunk-siblings)   chunk "vc2($siblings)" ;;
        chunk-large)      chunk "vc2($large)" ;;
        file-entity)  python3 -c "import sys; open(sys.argv[1], 'wb').write(($entity).replace(b'QUORNOTE_STATE', b'PROPERTIES'))" "$settings" ;;
        file-deep)    python3 -c "import sys; open(sys.argv[1], 'wb').write(($deep).replace(b'QUORNOTE_STATE', b'PROPERTIES'))" "$settings" ;;
        # The framework parses the audio device's setup from its value again when it starts.
        value-entity) sed -i 's|</PROPERTIES>|  <VALUE name="audioSetup" val="\&lt;!DOCTYPE x [\&lt;!ENTITY a \&quot;\&amp;\&amp;a;\&quot;\&gt; ]\&gt;\&lt;DEVICESETUP v=\&quot;\&amp;a;\&quot;/\&gt;"/>\n</PROPERTIES>|' "$settings" ;;
    esac
}

for kind in empty half garbled base64 folder chunk-entity chunk-deep chunk-names chunk-elements chunk-references \
            chunk-siblings chunk-large file-entity file-deep value-entity; do
    export HOME="$work/home-$kind"
    settings="$HOME/.config/QuorStation/QuorStation.settings"
    mkdir -p "$(dirname "$settings")"
    cp "$good" "$settings"
    damage $kind
    if [ -d "$settings" ]; then damaged_sum=folder; else damaged_sum=$(md5sum < "$settings"); fi

    : > "$work/app.log"
    quorstation_start "$tool"
    sleep 1
    quorstation_shot "damaged-$kind"
    copies=$(ls -d "$settings".damaged-* 2>/dev/null | wc -l)
    [ "$copies" -eq 1 ] || { echo "$kind: $copies copies of the damaged file after the start"; exit 1; }
    copy=$(ls -d "$settings".damaged-*)
    notices=$(grep -c "QuorStation: " "$work/app.log" || true)
    [ "$notices" -eq 1 ] || { echo "$kind: $notices notices at the start:"; cat "$work/app.log"; exit 1; }
    grep -q "$copy" "$work/app.log" || { echo "$kind: the notice does not name the copy:"; cat "$work/app.log"; exit 1; }
    notice=$(grep -m1 'QuorStation: ' "$work/app.log")

    "$tool" close QuorStation
    quorstation_wait_end $bound
    if [ -d "$copy" ]; then copy_sum=folder; else copy_sum=$(md5sum < "$copy"); fi
    [ "$copy_sum" = "$damaged_sum" ] || { echo "$kind: the kept copy is not the damaged file"; exit 1; }
    python3 "$here/session_chunk.py" "$settings" show > /dev/null \
        || { echo "$kind: the session written at quit does not read"; exit 1; }
    [ "$(stat -c %s "$settings")" -lt 1048576 ] || { echo "$kind: the session written at quit holds $(stat -c %s "$settings") bytes"; exit 1; }

    # The next start is clean: no new copy, no notice.
    : > "$work/app.log"
    quorstation_start "$tool"
    "$tool" close QuorStation
    quorstation_wait_end $bound
    [ "$(ls -d "$settings".damaged-* | wc -l)" -eq 1 ] || { echo "$kind: another copy at the next start"; exit 1; }
    ! grep -q "QuorStation: " "$work/app.log" || { echo "$kind: a notice at the next start:"; cat "$work/app.log"; exit 1; }
    echo "$kind: kept as $(basename "$copy"), told once: $notice"
done

#============================================================================== what a session holds besides
# A value of a megabyte that no build writes, beside the good session's own: the session is read,
# and the value is not written back at quit.
export HOME="$work/home-unknown-value"
settings="$HOME/.config/QuorStation/QuorStation.settings"
mkdir -p "$(dirname "$settings")"
cp "$good" "$settings"
python3 -c "import sys; p = sys.argv[1]; t = open(p).read(); open(p, 'w').write(t.replace('</PROPERTIES>', '  <VALUE name=\"junk\" val=\"' + 'x' * (1 << 20) + '\"/>\n</PROPERTIES>'))" "$settings"
: > "$work/app.log"
quorstation_start "$tool"
"$tool" close QuorStation
quorstation_wait_end $bound
! grep -q "QuorStation: " "$work/app.log" || { echo "unknown value: a notice at the start:"; cat "$work/app.log"; exit 1; }
! grep -q 'name="junk"' "$settings" || { echo "unknown value: it was written back"; exit 1; }
[ "$(stat -c %s "$settings")" -lt 1048576 ] || { echo "unknown value: the session written at quit holds $(stat -c %s "$settings") bytes"; exit 1; }
echo "unknown value: read past and left out of the session written at quit"

quorstation_keep_shots
echo "QuorStation: a session that cannot be written is never lost silently, and a damaged one is kept and reported"
