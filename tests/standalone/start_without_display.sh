#!/bin/sh
# QuorStation started where no window can be shown: DISPLAY unset (a start over ssh without a
# forwarded display) and DISPLAY naming a display no server answers. Each start ends within seconds
# with a failure status, by no signal, says why on the error stream and leaves no settings file.
# Usage: tests/standalone/start_without_display.sh BUILD_DIR
set -eu

build=${1:?build folder}
# No window is shown, so neither the window tool nor a display is made.
app=$(find "$build" -type f -name QuorStation -perm -u+x | head -n 1)
[ -n "$app" ] || { echo "QuorStation not built"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
settings="$HOME/.config/QuorStation/QuorStation.settings"
bound=30

# A display number no server of this machine listens on.
free=90
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done

for way in unset missing; do
    : > "$work/app.log"
    case $way in
        unset)   env -u DISPLAY "$app" > "$work/app.log" 2>&1 & ;;
        missing) DISPLAY=:$free "$app" > "$work/app.log" 2>&1 & ;;
    esac
    app_pid=$!
    tries=0
    while kill -0 $app_pid 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -le $((bound * 10)) ] || { kill -KILL $app_pid; echo "$way: still running after $bound s"; exit 1; }
        sleep 0.1
    done
    status=0
    wait $app_pid || status=$?
    [ $status -ne 0 ] || { echo "$way: ended with status 0"; cat "$work/app.log"; exit 1; }
    [ $status -lt 128 ] || { echo "$way: ended by signal $((status - 128))"; cat "$work/app.log"; exit 1; }
    said=$(grep -m1 "^QuorStation: " "$work/app.log" || true)
    echo "$said" | grep -q "display" || { echo "$way: said nothing of the display:"; cat "$work/app.log"; exit 1; }
    [ ! -e "$settings" ] || { echo "$way: a settings file was written"; exit 1; }
    echo "$way: status $status, said: $said"
done

echo "QuorStation: a start without a display says so and ends with a failure status"
