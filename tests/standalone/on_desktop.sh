#!/bin/sh
# Runs a command (the tests of real windows) on a virtual X display of its own under a window
# manager, as a user's desktop runs the program: openbox, or a bare display with
# QUOR_WINDOW_MANAGER=none. Its exit status is the command's.
# Usage: tests/standalone/on_desktop.sh COMMAND [ARGUMENTS]...
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O1 -o "$work/xwindow_tool" "$here/xwindow_tool.c" -lX11
quorstation_display
status=0
"$@" || status=$?
exit $status
