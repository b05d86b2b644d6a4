#!/bin/sh
# The session when its file fails. First a home folder on a small filesystem that fills up: a note
# typed and the window closed, the program must stay open and ask (the session cannot be written),
# writing nothing through a link of the user's named as its probe;
# with room again the same close quits and keeps the note; a termination on the full disk ends the
# program with the failure on its error stream; a logout of two windows on the full disk loses
# both songs, and the next start names both. Then each kind of damaged session file (empty, cut
# in half, a garbled chunk, a broken encoding, a folder in its place, a link to a file cut in half):
# the program starts with a new song, keeps the damaged file beside it under a name that says so,
# says so once, never overwrites the damaged bytes, keeps a link a link, and the next start is clean.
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
quorstation_on_desktop "$build"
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
    # A link of the user's where the probe of the failed write would go is never written through.
    : > "$work/probe-target"
    ln -s "$work/probe-target" "$(dirname "$settings")/.QuorStation.settings.probe"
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
    [ ! -s "$work/probe-target" ] || { echo "full disk: the failed write's probe was written through a link"; exit 1; }
    rm "$(dirname "$settings")/.QuorStation.settings.probe"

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

    # A logout with two windows on the full disk: neither session nor song can be written, and the
    # next start names both songs that were lost.
    rm -f "$settings".not-kept*
    quorstation_start "$tool"
    quorstation_keys "click:300,282 Escape c"
    first=$app_pid
    "$app" >> "$work/app.log" 2>&1 &
    app_pid=$!
    quorstation_await_window "$tool" "QuorStation#$app_pid" $app_pid
    quorstation_keys "click:300,282 Escape v" "QuorStation#$app_pid"
    fill
    : > "$work/app.log"
    kill -TERM $first $app_pid
    quorstation_wait_end $bound
    app_pid=$first
    quorstation_wait_end $bound
    rm -f "$HOME/filler"
    : > "$work/app.log"
    quorstation_start "$tool"
    lost=$(grep "^QuorStation: " "$work/app.log" | grep -o "The song of the last session could not be kept" | wc -l)
    [ "$lost" -eq 2 ] || { echo "full disk: the start after a logout of two windows named $lost lost songs, not 2:"; cat "$work/app.log"; exit 1; }
    "$tool" close QuorStation
    quorstation_wait_end $bound
    echo "full disk: a logout of two windows lost both songs and the next start named both"
    umount "$HOME"
else
    echo "full disk: skipped (no private mount namespace to mount a small filesystem in)"
fi

#============================================================================== damaged sessions
. "$here/crafted_sessions.sh"

# damage KIND: turns the settings file (a copy of the good one) into that kind of damage.
damage() {
    case $1 in
        empty)   : > "$settings" ;;
        half)    head -c $(($(stat -c %s "$good") / 2)) "$good" > "$settings" ;;
        garbled) crafted_chunk 'b"VC2!" + (40).to_bytes(4, "little") + b"<?xml version=\"1.0\"?> <QUORNOTE_ST\x01\x02" + bytes(9)' ;;
        base64)  sed -i 's/name="filterState" val="[^"]*"/name="filterState" val="12.@@@@ not the encoding"/' "$settings" ;;
        folder)  rm -f "$settings"; mkdir -p "$settings/inside" ;;
        # Kept in a folder of the user's dotfiles, the settings file a link to it.
        linked)  mkdir -p "$HOME/dotfiles"; head -c $(($(stat -c %s "$good") / 2)) "$good" > "$HOME/dotfiles/QuorStation.settings"
                 rm -f "$settings"; ln -s "$HOME/dotfiles/QuorStation.settings" "$settings" ;;
        chunk-entity) crafted_session entity ;;
        chunk-deep)   crafted_session deep ;;
        chunk-names)      crafted_session names ;;
        chunk-elements)   crafted_session elements ;;
        chunk-references) crafted_session references ;;
        chunk-siblings)   crafted_session siblings ;;
        chunk-large)      crafted_session large ;;
        file-entity)  python3 -c "import sys; open(sys.argv[1], 'wb').write(($crafted_entity).replace(b'QUORNOTE_STATE', b'PROPERTIES'))" "$settings" ;;
        file-deep)    python3 -c "import sys; open(sys.argv[1], 'wb').write(($crafted_deep).replace(b'QUORNOTE_STATE', b'PROPERTIES'))" "$settings" ;;
        # The framework parses the audio device's setup from its value again when it starts.
        value-entity) sed -i 's|</PROPERTIES>|  <VALUE name="audioSetup" val="\&lt;!DOCTYPE x [\&lt;!ENTITY a \&quot;\&amp;\&amp;a;\&quot;\&gt; ]\&gt;\&lt;DEVICESETUP v=\&quot;\&amp;a;\&quot;/\&gt;"/>\n</PROPERTIES>|' "$settings" ;;
    esac
}

for kind in empty half garbled base64 folder linked chunk-entity chunk-deep chunk-names chunk-elements chunk-references \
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
    # A session the processor would refuse is told apart from the file before the framework's
    # reader parses it (whole, twice: a quarter of a minute for the value of 100 MB).
    case $kind in
        chunk-*) echo "$notice" | grep -q "could not be read (its session is damaged)" \
                     || { echo "$kind: the framework read the file before the session was refused: $notice"; exit 1; } ;;
    esac

    "$tool" close QuorStation
    quorstation_wait_end $bound
    if [ -d "$copy" ]; then copy_sum=folder; else copy_sum=$(md5sum < "$copy"); fi
    [ "$copy_sum" = "$damaged_sum" ] || { echo "$kind: the kept copy is not the damaged file"; exit 1; }
    python3 "$here/session_chunk.py" "$settings" show > /dev/null \
        || { echo "$kind: the session written at quit does not read"; exit 1; }
    [ "$(stat -c %s "$settings")" -lt 1048576 ] || { echo "$kind: the session written at quit holds $(stat -c %s "$settings") bytes"; exit 1; }
    [ $kind != linked ] || [ -L "$settings" ] || { echo "$kind: the link became a file of its own"; exit 1; }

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
