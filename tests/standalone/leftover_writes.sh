#!/bin/sh
# What an interrupted write of the settings file leaves beside it: the framework's temporary files
# named after it (a quit killed while it wrote the session) and the probe of a failed write. At the
# next start those nothing has written to for a while are removed, and the session is the one the
# settings file holds; a whole one newer than the settings file (the write had only its renaming
# left; later by the marks the writes carry, whatever the files' times) takes its place instead,
# unless its song would come back without an entry: that one is set
# aside under a name that says so, and the start says so; one still being written to (another
# instance's write) is left.
# Usage: tests/standalone/leftover_writes.sh BUILD_DIR   (needs Xvfb, libxtst-dev)
set -eu

build=${1:?build folder}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_on_desktop "$build"
bound=60
printf 'pcm.!default { type null }\n' > "$HOME/.asoundrc"
fail() { echo "$*"; [ -s "$work/app.log" ] && tail -n 5 "$work/app.log"; exit 1; }
folder=$(dirname "$settings")

# The session to start from holds a typed note; the welcome card is off.
quorstation_first_run
quorstation_start "$tool"
quorstation_keys "click:300,282 Escape z"
"$tool" close QuorStation
quorstation_wait_end $bound
cp "$settings" "$work/session"

# session_value KEY: the value of KEY in the session's state.
session_value() { python3 "$here/session_chunk.py" "$settings" show | python3 -c "import sys, xml.etree.ElementTree as t; print(t.fromstring(sys.stdin.read()).get('$1'))"; }

# Cut-short writes of the session, old enough that no instance writes them any more, and the probe.
half=$(($(stat -c %s "$settings") / 2))
head -c $half "$settings" > "$folder/QuorStation_temp1a2b3c4d.settings"
head -c 100 "$settings" > "$folder/QuorStation_temp5e6f7a8b.settings"
cp "$settings" "$folder/.QuorStation.settings.probe"
touch -d '-3 minutes' "$folder/QuorStation_temp1a2b3c4d.settings" "$folder/QuorStation_temp5e6f7a8b.settings" "$folder/.QuorStation.settings.probe"
# One being written to now, as another instance would.
head -c 100 "$settings" > "$folder/QuorStation_temp9c0d1e2f.settings"
touch -d '-10 minutes' "$settings"
before=$(md5sum < "$settings")
: > "$work/app.log"
quorstation_start "$tool"
# The running program's room for its note of songs not kept is its own, not a leftover.
left=$(cd "$folder" && ls -A | grep -v '^QuorStation.settings$' | grep -v '^QuorStation.settings.not-kept.room-' | tr '\n' ' ')
[ "$left" = "QuorStation_temp9c0d1e2f.settings " ] || fail "beside the settings after the start: $left"
[ "$(md5sum < "$settings")" = "$before" ] || fail "a cut-short write took the settings file's place"
! grep -q "QuorStation: " "$work/app.log" || fail "a notice at the start: $(cat "$work/app.log")"
"$tool" close QuorStation
quorstation_wait_end $bound
rm -f "$folder/QuorStation_temp9c0d1e2f.settings"
echo "cut-short writes and the probe removed, the write still running left, the session read"

# later_write HOW: a whole write of the session cut short before its renaming, settled, is the
# session at the next start: newer than the settings file by its time (HOW "newer"), or by its mark
# only, the settings file touched since by a backup or a sync tool (HOW "touched"): the marks the
# writes carry, not the files' times, say which is the later write.
later_write() {
    cp "$work/session" "$settings"
    python3 "$here/session_chunk.py" "$settings" set quantizeGrid 8
    if [ $1 = touched ]; then
        python3 - "$settings" <<'LATER'
import re, sys
path = sys.argv[1]
text = open(path, encoding="utf-8").read()
text, made = re.subn(r'(name="writtenBy" val="[^" ]+ )(\d+)"', lambda m: "%s%d\"" % (m.group(1), int(m.group(2)) + 60000), text, count=1)
assert made == 1, "the settings file holds no mark"
open(path, "w", encoding="utf-8").write(text)
LATER
    fi
    mv "$settings" "$folder/QuorStation_temp3f4e5d6c.settings"
    cp "$work/session" "$settings"
    if [ $1 = touched ]; then touch "$settings"; else touch -d '-10 minutes' "$settings"; fi
    touch -d '-3 minutes' "$folder/QuorStation_temp3f4e5d6c.settings"
    quorstation_start "$tool"
    left=$(cd "$folder" && ls -A | grep -v '^QuorStation.settings$' | grep -v '^QuorStation.settings.not-kept.room-' | tr '\n' ' ')
    [ -z "$left" ] || fail "$1: beside the settings after the start: $left"
    "$tool" close QuorStation
    quorstation_wait_end $bound
    [ "$(session_value quantizeGrid)" = 8 ] || fail "$1: the whole write did not become the session (quantizeGrid $(session_value quantizeGrid))"
    echo "$1: a whole later write became the session"
}
later_write newer
later_write touched

#============================================================================== names alike
# What only looks like a leftover, or like the note a quit leaves, is neither used, removed nor
# read, and a leftover whose song lacks an entry is not used: one row of the table a start. Each
# puts one thing beside the settings file (the typed session, older), starts the program and
# checks that the start showed its window, left the settings file as it was, and left the thing
# (and what a link names), removed it, or set it aside; and that it said nothing, or, for a thing
# set aside, where it is and why.
#   ROW               beside the settings file                                    after the start
#   temp-link         a link named as the framework's temporary, to a whole, newer kept, unused
#                     settings file
#   temp-not-base64   a whole, newer temporary whose song's text is no Base64     removed, unused
#   temp-no-song      a whole, newer temporary whose song is cut short             removed, unused
#   temp-lacks-entry  a whole, newer temporary whose song lacks its pattern's      set aside, told
#                     entry
#   users-file        a file of the user's whose name starts as theirs do         kept
#   probe-link        a link named as the probe of a failed write                  kept
#   note-pipe         a pipe named as the note a quit leaves                       kept, unread
#   note-zero         a link named as the note, to /dev/zero                       kept, unread
#   note-not-ours     a 6.7 KB file of the user's named as the note                kept, unread
cp "$work/session" "$work/newer.settings"
python3 "$here/session_chunk.py" "$work/newer.settings" set quantizeGrid 8
echo "the user's own notes" > "$work/users"
# with_song FILE MAKE: FILE's session with its song's text s replaced by the Python expression MAKE.
with_song() {
    python3 - "$here" "$1" "$2" <<'SONG'
import base64, io, re, sys, zipfile
sys.path.insert(0, sys.argv[1])
import session_chunk
path, make = sys.argv[2], sys.argv[3]
xml = session_chunk.settings_chunk_xml(open(path, encoding="utf-8").read())
song = re.search(r' quorBlob="([^"]*)"', xml).group(1)
assert song, "the session holds no song's text"
def without(text, entry):
    """The song file of that Base64 text without one of its entries, in Base64."""
    old, new = zipfile.ZipFile(io.BytesIO(base64.b64decode(text))), io.BytesIO()
    assert entry in old.namelist(), "the song has no entry %s: %s" % (entry, old.namelist())
    with zipfile.ZipFile(new, "w", zipfile.ZIP_DEFLATED) as out:
        for info in old.infolist():
            if info.filename != entry:
                out.writestr(info, old.read(info))
    return base64.b64encode(new.getvalue()).decode("ascii")
data = xml.replace(song, eval(make, {"s": song, "without": without}), 1).encode("utf-8")
open(path + ".chunk", "wb").write(b"VC2!" + len(data).to_bytes(4, "little") + data + b"\0")
SONG
    python3 "$here/session_chunk.py" "$1" put "$1.chunk"
    rm -f "$1.chunk"
}
for row in temp-link temp-not-base64 temp-no-song temp-lacks-entry users-file probe-link note-pipe note-zero note-not-ours; do
    cp "$work/session" "$settings"
    touch -d '-10 minutes' "$settings"
    before=$(md5sum < "$settings")
    kept=yes
    case $row in
        temp-link)       thing=$folder/QuorStation_temp1a2b3c4d.settings; ln -s "$work/newer.settings" "$thing" ;;
        temp-not-base64) thing=$folder/QuorStation_temp2b3c4d5e.settings; cp "$work/session" "$thing"
                         with_song "$thing" '"*" * len(s)'; kept=no ;;
        temp-no-song)    thing=$folder/QuorStation_temp3c4d5e6f.settings; cp "$work/session" "$thing"
                         with_song "$thing" 's[: len(s) // 8 * 4]'; kept=no ;;
        temp-lacks-entry) thing=$folder/QuorStation_temp4d5e6f7a.settings; cp "$work/newer.settings" "$thing"
                         with_song "$thing" 'without(s, "patterns/0000.bin")'; kept=aside ;;
        users-file)      thing=$folder/QuorStation_temp-my-notes.settings; cp "$work/users" "$thing" ;;
        probe-link)      thing=$folder/.QuorStation.settings.probe; ln -s "$work/users" "$thing" ;;
        note-pipe)       thing=$folder/QuorStation.settings.not-kept; mkfifo "$thing" ;;
        note-zero)       thing=$folder/QuorStation.settings.not-kept; ln -s /dev/zero "$thing" ;;
        note-not-ours)   thing=$folder/QuorStation.settings.not-kept
                         python3 -c 'import sys; sys.stdout.write("my own notes on the session\n" * 250)' > "$thing" ;;
    esac
    touch -h -d '-3 minutes' "$thing" "$work/newer.settings" "$work/users"
    named=$(md5sum < "$work/newer.settings")$(md5sum < "$work/users")
    # Only a regular file's bytes are read: a pipe would wait, a device never end.
    content=none
    if [ -f "$thing" ] && [ ! -L "$thing" ]; then content=$(md5sum < "$thing"); fi
    : > "$work/app.log"
    quorstation_start "$tool"
    case $kept in
        yes)   [ -e "$thing" ] || [ -L "$thing" ] || fail "$row: the start removed it"
               [ "$content" = none ] || [ "$(md5sum < "$thing")" = "$content" ] || fail "$row: the start changed it" ;;
        no)    [ ! -e "$thing" ] || fail "$row: the start left it" ;;
        aside) [ ! -e "$thing" ] || fail "$row: the start left it under its name"
               aside=$(find "$folder" -name "QuorStation.settings.unfinished-*")
               [ -n "$aside" ] && [ "$(md5sum < "$aside")" = "$content" ] || fail "$row: it was not set aside as it was"
               notice=$(grep -m1 "QuorStation: " "$work/app.log" || true)
               echo "$notice" | grep -qF "kept as $aside: its song would open without patterns/0000.bin" \
                   || fail "$row: the start did not say where it is and why: $notice"
               rm -f "$aside" ;;
    esac
    [ "$(md5sum < "$settings")" = "$before" ] || fail "$row: it took the settings file's place"
    [ "$(md5sum < "$work/newer.settings")$(md5sum < "$work/users")" = "$named" ] || fail "$row: what its link names changed"
    [ $kept = aside ] || ! grep -q "QuorStation: " "$work/app.log" || fail "$row: a notice at the start: $(cat "$work/app.log")"
    "$tool" close QuorStation
    quorstation_wait_end $bound
    [ "$(session_value quantizeGrid)" != 8 ] || fail "$row: the session became the newer file's"
    rm -f "$thing"
    case $kept in
        yes)   echo "$row: left as it was, the session the settings file's" ;;
        no)    echo "$row: removed, the session the settings file's" ;;
        aside) echo "$row: set aside, the session the settings file's; the start said: $notice" ;;
    esac
done
echo "QuorStation: what an interrupted write leaves is cleared or used at the next start, and nothing else"
