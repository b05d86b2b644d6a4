#!/bin/sh
# Help as a new user meets it: QuorStation under a virtual X display, Menu -> Help... (the last
# item of the menu), a search typed in the help pane ("click the strip"), then its settings link
# followed into the Settings tab; the screenshot shows where the link landed. The window opens at
# 920 x 667, which the click positions assume.
# Usage: tests/standalone/help_tour.sh BUILD_DIR SCREENSHOT.png   (needs libxtst-dev)
set -eu

build=${1:?build folder}
shot=${2:?screenshot file}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/quorstation_session.sh"
quorstation_prepare "$build" -DWITH_XTEST -lXtst

quorstation_first_run

keys="click:865,18 Up Return click:300,167 c l i c k space t h e space s t r i p click:420,403"
quorstation_session "$app" "$work/xwindow_tool" "$keys" "$work/shot" > /dev/null
python3 "$here/ppm_to_png.py" "$work/shot.ppm" "$shot"
echo "screenshot: $shot (Settings -> Samples, \"Click the strip to audition\" in view)"
