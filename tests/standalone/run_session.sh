#!/bin/sh
# Runs one scripted QuorStation session (the script and its arguments), and once more when it fails.
# The sessions feed the program synthetic keys and clicks through a virtual X server; on a heavily
# loaded machine a click now and then does not reach the window (seen about once in a hundred runs:
# half a minute later the window still shows nothing of it). A fault of the program fails both runs;
# both runs' output is kept.
# Usage: tests/standalone/run_session.sh SCRIPT [ARGUMENTS]...
script=${1:?script}
shift
sh "$script" "$@" && exit 0
echo "== the session failed (above); it runs once more"
exec sh "$script" "$@"
