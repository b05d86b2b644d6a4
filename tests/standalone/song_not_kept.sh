#!/bin/sh
# A song the session cannot hold is never dropped without a word. A session holding a typed note
# to start from; then, with the session's limit made small for the test (QUOR_SESSION_SONG_LIMIT:
# the song file's own limits need a song of gigabytes to pass), a note typed and the window closed:
# the program stays open and asks, Return stays, and the settings file is as the earlier session
# left it. Closed again and "Quit anyway" chosen, the program ends, the settings file is still the
# earlier session's, the song is in a song file beside it (a song file's own limits hold it), and
# the next start says what it could not restore, names that file and has the earlier song; closed
# before it was read, the start after says it again.
# Last, a termination with such a song: no one can answer, the program ends, says why on its error
# stream and leaves the earlier session.
# Usage: tests/standalone/song_not_kept.sh BUILD_DIR [SHOTS_FOLDER]   (needs Xvfb, libxtst-dev)
set -eu

build=${1:?build folder}
shots=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_on_desktop "$build"
bound=60
printf 'pcm.!default { type null }\n' > "$HOME/.asoundrc"
fail() { echo "$*"; [ -s "$work/app.log" ] && tail -n 5 "$work/app.log"; quorstation_keep_shots; exit 1; }

# first_notes: the first two rows' notes of the session's song, as "row0 row1".
first_notes() {
    python3 "$here/session_chunk.py" "$settings" cells 0 2 | cut -d' ' -f1 | cut -d, -f1 | tr '\n' ' ' | sed 's/ $//'
}

# The earlier session: a note typed on the first row.
quorstation_first_run
quorstation_start "$tool"
quorstation_keys "click:300,282 Escape z"
"$tool" close QuorStation
quorstation_wait_end $bound
earlier=$(first_notes)
[ "${earlier%% *}" = 48 ] || fail "the earlier session holds notes $earlier"
before=$(md5sum < "$settings")

export QUOR_SESSION_SONG_LIMIT=1
quorstation_start "$tool"
quorstation_keys "click:300,282 Escape x c"
"$tool" close QuorStation
sleep 3
kill -0 $app_pid 2>/dev/null || fail "the program quit without a word with a song the session cannot hold"
quorstation_shot song-not-kept-question
# Return answers "Stay open".
quorstation_keys "Return"
sleep 1
kill -0 $app_pid 2>/dev/null || fail "staying open quit the program"
[ "$(md5sum < "$settings")" = "$before" ] || fail "the earlier session changed while the program stayed"

# Closed again: Tab takes the keys to "Quit anyway", Return chooses it.
"$tool" close QuorStation
sleep 3
kill -0 $app_pid 2>/dev/null || fail "the second close quit without asking"
quorstation_keys "Tab Return"
quorstation_wait_end $bound
[ "$app_status" -eq 0 ] || fail "the program ended with status $app_status"
[ "$(md5sum < "$settings")" = "$before" ] || fail "quitting knowingly changed the earlier session"
# A song file can hold what the session (its limit made small) could not: the song is kept in one.
beside=$(find "$(dirname "$settings")" -name "Song of * beside the session*.quor")
[ "$(python3 "$here/session_checks.py" song "$beside" | sed -n 's/^notes 0\.[0-9]*=//p')" = "0:50 1:52" ] \
    || fail "the song was not kept beside the session ($beside)"
echo "asked, stayed, then quit knowingly: the earlier session is as it was, the song kept beside it"

# The next start says what it could not restore, and holds the earlier song.
unset QUOR_SESSION_SONG_LIMIT
: > "$work/app.log"
quorstation_start "$tool"
sleep 1
quorstation_shot next-start
notice=$(grep -m1 "QuorStation: " "$work/app.log" || true)
echo "$notice" | grep -q "could not be kept" || fail "the next start said nothing of the song not kept: $notice"
echo "$notice" | grep -qF "it is kept as $beside" || fail "the next start did not name the song kept beside the session: $notice"
rm -f "$beside"
"$tool" close QuorStation
quorstation_wait_end $bound
[ "$(first_notes)" = "$earlier" ] || fail "the session after the next start holds notes $(first_notes), not $earlier"
# Closed a moment after it showed, before it could be read: the start after says it again. Read
# there (a click once it shows, beside its card should it open in one), it is not said at the start
# after that.
: > "$work/app.log"
quorstation_start "$tool"
again=$(grep -m1 "QuorStation: " "$work/app.log" || true)
echo "$again" | grep -qF "it is kept as $beside" || fail "the notice closed unread was not said again at the next start: $again"
quorstation_keys "wait:1500 click:100,282 wait:500"
"$tool" close QuorStation
quorstation_wait_end $bound
: > "$work/app.log"
quorstation_start "$tool"
"$tool" close QuorStation
quorstation_wait_end $bound
! grep -q "could not be kept" "$work/app.log" || fail "the notice came again at a start after it was read"
echo "the next start said: $notice"

# A termination cannot ask: the earlier session stays and the error stream says why.
before=$(md5sum < "$settings")
export QUOR_SESSION_SONG_LIMIT=1
: > "$work/app.log"
quorstation_start "$tool"
quorstation_keys "click:300,282 Escape v"
kill -TERM $app_pid
quorstation_wait_end $bound
grep -q "the song was not kept in the session" "$work/app.log" || fail "a termination said nothing"
[ "$(md5sum < "$settings")" = "$before" ] || fail "a termination changed the earlier session"
echo "a termination kept the earlier session and said: $(grep -m1 'not kept' "$work/app.log")"

quorstation_keep_shots
echo "QuorStation: a song the session cannot hold is never dropped silently"
