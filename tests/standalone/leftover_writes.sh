#!/bin/sh
# What an interrupted write of the settings file leaves beside it: the framework's temporary files
# named after it (a quit killed while it wrote the session) and the probe of a failed write. At the
# next start those nothing has written to for a while are removed, and the session is the one the
# settings file holds; a whole one newer than the settings file (the write had only its renaming
# left) takes its place instead; one still being written to (another instance's write) is left.
# Usage: tests/standalone/leftover_writes.sh BUILD_DIR   (needs Xvfb, libxtst-dev)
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
left=$(cd "$folder" && ls -A | grep -v '^QuorStation.settings$' | tr '\n' ' ')
[ "$left" = "QuorStation_temp9c0d1e2f.settings " ] || fail "beside the settings after the start: $left"
[ "$(md5sum < "$settings")" = "$before" ] || fail "a cut-short write took the settings file's place"
! grep -q "QuorStation: " "$work/app.log" || fail "a notice at the start: $(cat "$work/app.log")"
"$tool" close QuorStation
quorstation_wait_end $bound
rm -f "$folder/QuorStation_temp9c0d1e2f.settings"
echo "cut-short writes and the probe removed, the write still running left, the session read"

# A whole write newer than the settings file, cut short before its renaming: it is the session.
cp "$work/session" "$settings"
python3 "$here/session_chunk.py" "$settings" set quantizeGrid 8
mv "$settings" "$folder/QuorStation_temp3f4e5d6c.settings"
cp "$work/session" "$settings"
touch -d '-10 minutes' "$settings"
touch -d '-3 minutes' "$folder/QuorStation_temp3f4e5d6c.settings"
quorstation_start "$tool"
left=$(cd "$folder" && ls -A | grep -v '^QuorStation.settings$' | tr '\n' ' ')
[ -z "$left" ] || fail "beside the settings after the start: $left"
"$tool" close QuorStation
quorstation_wait_end $bound
[ "$(session_value quantizeGrid)" = 8 ] || fail "the whole write did not become the session (quantizeGrid $(session_value quantizeGrid))"
echo "a whole write newer than the settings file became the session"
echo "QuorStation: what an interrupted write leaves is cleared or used at the next start"
