# What the standalone scripts share (sourced after they set $here): preparing a private home and
# the window tool, a virtual X display of the script's own, and QuorStation sessions on it.

# quorstation_prepare BUILD [COMPILER ARGUMENTS]: finds QuorStation in BUILD ($app), makes a work
# folder removed at exit ($work) with a private home and the window tool built in it (extra
# arguments reach the compiler, e.g. for XTest), and names the settings file ($settings).
quorstation_prepare() {
    app=$(find "$1" -type f -name QuorStation -perm -u+x | head -n 1)
    [ -n "$app" ] || { echo "QuorStation not built"; exit 1; }
    shift
    quorstation_workspace "$@"
}

# quorstation_measuring BUILD [QUORSTATION]: how the measuring scripts start: quorstation_prepare
# with XTest, QUORSTATION measured instead of BUILD's program when given (another build's, e.g. the
# one before a change), the script's own display, the window tool as $tool and a silent sound card.
quorstation_measuring() {
    quorstation_prepare "$1" -DWITH_XTEST -lXtst
    [ -n "${2:-}" ] && app=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
    quorstation_display
    tool=$work/xwindow_tool
    printf 'pcm.!default { type null }\n' > "$HOME/.asoundrc"
}

# quorstation_workspace [COMPILER ARGUMENTS]: what quorstation_prepare makes, for a script that
# runs another program than QuorStation.
quorstation_workspace() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cc -O1 -o "$work/xwindow_tool" "$here/xwindow_tool.c" -lX11 "$@"
    export HOME="$work/home"
    mkdir -p "$HOME"
    settings="$HOME/.config/QuorStation/QuorStation.settings"
}

# quorstation_session APP TOOL KEYS SHOT: starts APP on the script's display (started on first
# use), waits for its window and prints "window WIDTH HEIGHT", types KEYS through the X server
# when not empty (TOOL built with XTest), saves a screenshot to SHOT.ppm when SHOT is not empty,
# then closes the window as a user would and waits for the program to end.
quorstation_session() {
    [ -n "${xvfb_pid:-}" ] || quorstation_display
    app_before=$app
    app=$1
    quorstation_start "$2"
    app=$app_before
    echo "window $("$2" size QuorStation)"
    if [ -n "$3" ]; then "$2" keys "$3" QuorStation; sleep 1; fi
    if [ -n "$4" ]; then "$2" shot "$4.ppm" QuorStation; fi
    "$2" close QuorStation
    quorstation_wait_end 30
}

# quorstation_await_line FILE PATTERN PID SECONDS MESSAGE LOG: waits until a line of FILE matches
# PATTERN; ends the script with MESSAGE and LOG's text if process PID ends first or SECONDS pass.
quorstation_await_line() {
    tries=0
    until grep -q "$2" "$1"; do
        tries=$((tries + 1))
        if [ $tries -gt $(($4 * 10)) ] || ! kill -0 "$3" 2>/dev/null; then
            echo "$5"; cat "$6"; exit 1
        fi
        sleep 0.1
    done
}

# quorstation_display: starts a virtual X display of this script's own (the server picks a free
# display number itself and reports it, so scripts started side by side cannot collide) that keeps
# its atoms when its last client leaves, as the window-manager atoms made before QuorStation starts
# must stay (see the window tool's "atoms"); exports DISPLAY, and at exit stops the server and a
# QuorStation still running ($app_pid), then removes the work folder. A window manager runs on the
# display as on a user's desktop (openbox, see quorstation_window_manager) unless
# QUOR_WINDOW_MANAGER=none asks for a bare display, as on a machine that has none. Call after
# quorstation_prepare.
quorstation_display() {
    : > "$work/display"
    Xvfb -displayfd 9 -screen 0 1600x1200x24 -nolisten tcp -noreset 9> "$work/display" 2> "$work/xvfb.log" &
    xvfb_pid=$!
    app_pid=
    wm_pid=
    trap 'kill $app_pid $wm_pid $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
    quorstation_await_line "$work/display" '^[0-9][0-9]*$' $xvfb_pid 15 "Xvfb failed to start:" "$work/xvfb.log"
    DISPLAY=":$(head -n 1 "$work/display")"
    export DISPLAY
    [ "${QUOR_WINDOW_MANAGER:-openbox}" = none ] || quorstation_window_manager
}

# quorstation_on_desktop BUILD: what a script that drives QuorStation's window through the screen
# needs first: quorstation_prepare with XTest, the display with its window manager, and the window
# tool ($tool).
quorstation_on_desktop() {
    quorstation_prepare "$1" -DWITH_XTEST -lXtst
    quorstation_display
    tool=$work/xwindow_tool
}

# quorstation_needs_builtin_chooser: ends the script when the program would show the desktop's own
# file chooser (zenity or kdialog installed), which the scripts do not drive.
quorstation_needs_builtin_chooser() {
    if command -v zenity > /dev/null || command -v kdialog > /dev/null; then
        echo "note: zenity or kdialog is installed, so the program shows their file chooser, which this script does not drive"
        exit 1
    fi
}

# quorstation_window_manager: starts openbox on the display ($wm_pid; its output goes to
# $work/wm.log) with its stock settings and waits, at most 30 s, until it manages the screen.
quorstation_window_manager() {
    command -v openbox > /dev/null || { echo "openbox is not installed (scripts/setup.sh installs it)"; exit 1; }
    openbox --sm-disable > "$work/wm.log" 2>&1 &
    wm_pid=$!
    if ! "$work/xwindow_tool" wm 30; then
        echo "openbox did not start:"; cat "$work/wm.log"; exit 1
    fi
}

# quorstation_chooser_session: what a session that drives the program's own file choosers and
# plays needs: the test sound ($wav), no chooser program that would show in place of the program's
# chooser, a silent sound device (ALSA's null output) in the private home, and "step" lines timed
# from now.
quorstation_chooser_session() {
    wav=$(cd "$here/../../testdata/sounds" 2>/dev/null && pwd)/Front_Center.wav
    [ -f "$wav" ] || { echo "no test sound $wav (run scripts/setup.sh)"; exit 1; }
    quorstation_needs_builtin_chooser
    printf 'pcm.!default { type null }\n' > "$HOME/.asoundrc"
    t0=$(date +%s)
}

# quorstation_sound_card: a sound card that plays in real time and makes no sound, as ALSA's
# default device in the private home ($card_pid). The program's output goes through ALSA's
# converter, as 16-bit stereo at 48 kHz, into a pipe that a reader here empties at that rate in
# pieces of about 5 ms, so that a full pipe holds the program back as a card would. The reader
# keeps the pipe open for writing too, so that opening the device never waits and the pipe never
# ends between sessions. Call after quorstation_display.
quorstation_sound_card() {
    mkfifo "$work/card"
    cat > "$HOME/.asoundrc" <<EOF
pcm.card { type file slave.pcm "null" file "$work/card" format "raw" }
pcm.!default { type plug slave { pcm "card" format S16_LE rate 48000 channels 2 } }
EOF
    quorstation_card_reader
    trap 'kill $card_pid $app_pid $wm_pid $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
}

# quorstation_card_reader: starts the reader of quorstation_sound_card's pipe ($card_pid); a script
# that takes the card away stops it.
quorstation_card_reader() {
    python3 - "$work/card" <<'EOF' &
import os, sys, time
card = os.open(sys.argv[1], os.O_RDWR)
bytes_per_second, piece = 48000 * 4, 960
start, taken = time.monotonic(), 0
while True:
    taken += len(os.read(card, piece))
    ahead = start + taken / bytes_per_second - time.monotonic()
    if ahead > 0:
        time.sleep(ahead)
    elif ahead < -0.5:
        start, taken = time.monotonic(), 0    # nothing came for a while: keep time from now
EOF
    card_pid=$!
}

# step TEXT: says which step of the session begins, with the seconds since it started.
step() { echo "== $(($(date +%s) - t0)) s: $*"; }

# quorstation_start TOOL: starts $app on the display ($app_pid; its output goes to
# $work/app.log) and waits, at most a minute, until its window holds one size of at least
# 820 x 640 on three looks in a row.
quorstation_start() {
    "$1" atoms QuorStation
    "$app" >> "$work/app.log" 2>&1 &
    app_pid=$!
    quorstation_await_window "$1" QuorStation $app_pid
}

# quorstation_await_window TOOL TITLE PID: waits, at most a minute, until the window TITLE (of the
# QuorStation PID, which must not end meanwhile) holds one size of at least 820 x 640 on three looks
# in a row.
quorstation_await_window() {
    tries=0 steady=0 last=
    while [ $steady -lt 3 ]; do
        tries=$((tries + 1))
        [ $tries -le 300 ] || { echo "QuorStation showed no steady window within a minute"; exit 1; }
        kill -0 $3 2>/dev/null || { echo "QuorStation ended while starting:"; cat "$work/app.log"; exit 1; }
        sleep 0.2
        size=$("$1" size "$2" 2>/dev/null) || continue
        if [ "$size" = "$last" ] && [ "${size% *}" -ge 820 ] && [ "${size#* }" -ge 640 ]; then
            steady=$((steady + 1))
        else
            steady=0
        fi
        last=$size
    done
}

# quorstation_wait_end SECONDS: waits at most SECONDS for QuorStation ($app_pid) to end, then sets
# $app_status to its exit status and $app_ms to the milliseconds it took; fails when it is still
# running by then.
quorstation_wait_end() {
    started=$(date +%s%N)
    tries=0
    while kill -0 $app_pid 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -le $(($1 * 20)) ] || { echo "QuorStation still running $1 s after the request to quit"; exit 1; }
        sleep 0.05
    done
    app_status=0
    wait $app_pid || app_status=$?
    app_ms=$((($(date +%s%N) - started) / 1000000))
    app_pid=
}

# quorstation_first_run [KEY VALUE]...: a first session that only opens and closes the program (the
# welcome card shows), then the session chunk set as its user left it: the welcome card off at
# start-up and each KEY of the state at VALUE. Needs the window tool built with XTest.
quorstation_first_run() {
    quorstation_session "$app" "$work/xwindow_tool" "" "" > /dev/null
    python3 "$here/session_chunk.py" "$settings" set welcomeShown 0
    while [ $# -ge 2 ]; do
        python3 "$here/session_chunk.py" "$settings" set "$1" "$2"
        shift 2
    done
}

# quorstation_keys STEPS [TITLE]: types and clicks STEPS into the window (QuorStation's by default);
# fails with the tool's message when a drop is refused or an awaited change does not come.
quorstation_keys() {
    if ! "$work/xwindow_tool" keys "$1" "${2:-QuorStation}"; then
        echo "step failed: $1"
        [ -s "$work/app.log" ] && { echo "the program's last output:"; tail -n 5 "$work/app.log"; }
        quorstation_shot failed
        quorstation_keep_shots
        exit 1
    fi
}

# quorstation_beside TITLE FILE: another program beside QuorStation (its window, of that title, right
# of QuorStation's), which writes every key typed into it to FILE ($other_pid, ended at exit); waits
# at most 30 s for its window.
quorstation_beside() {
    "$work/xwindow_tool" beside "$2" 1275,100 "$1" &
    other_pid=$!
    trap 'kill $other_pid $app_pid $wm_pid $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
    "$work/xwindow_tool" wait 30 "$1" > /dev/null || { echo "the other program showed no window"; exit 1; }
}

# quorstation_beside_end TITLE: closes the other program's window and waits for it to end.
quorstation_beside_end() {
    "$work/xwindow_tool" close "$1"
    wait $other_pid 2> /dev/null || true
    other_pid=
}

# quorstation_wait_focus TITLE: waits at most 30 s until the window of that title holds the keyboard
# focus; else ends the script saying whose window holds it, with a screenshot (kept when asked).
quorstation_wait_focus() {
    tries=0
    until [ "$("$work/xwindow_tool" focused)" = "$1" ]; do
        tries=$((tries + 1))
        if [ $tries -gt 150 ]; then
            echo "the keys are with \"$("$work/xwindow_tool" focused)\", not \"$1\""
            quorstation_shot failed 2> /dev/null || true
            quorstation_keep_shots
            exit 1
        fi
        sleep 0.2
    done
}

# quorstation_shot NAME: a screenshot of QuorStation's window as $work/NAME.ppm; when the script
# keeps pictures ($shots), quorstation_keep_shots later writes it as $shots/NAME.png.
quorstation_shot() {
    "$work/xwindow_tool" shot "$work/$1.ppm" QuorStation || { echo "no screenshot $1"; exit 1; }
    echo "$1" >> "$work/shots.list"
}

# quorstation_keep_shots: writes the screenshots taken so far into $shots as PNG files, in one go.
quorstation_keep_shots() {
    [ -n "${shots:-}" ] && [ -s "$work/shots.list" ] || return 0
    mkdir -p "$shots"
    set -- $(sort -u "$work/shots.list" | while read -r name; do echo "$work/$name.ppm $shots/$name.png"; done)
    python3 "$here/ppm_to_png.py" "$@"
    sort -u "$work/shots.list" | while read -r name; do echo "screenshot: $shots/$name.png"; done
    : > "$work/shots.list"
}

# quorstation_save_shot PNG: writes the session's screenshot ($work/shot.ppm) as PNG when one
# was asked for (PNG not empty).
quorstation_save_shot() {
    [ -n "$1" ] || return 0
    python3 "$here/ppm_to_png.py" "$work/shot.ppm" "$1"
    echo "screenshot: $1"
}

# quorstation_choose_file TITLE PATH: answers the file chooser of that title (the program's own,
# where the system has no chooser program) as a user would: once it shows, types the full path
# (its file-name box holds the keys from the start, no click first) and Return, which chooses it.
quorstation_choose_file() {
    # Generous: under the sanitizers a loaded machine takes tens of seconds to build a chooser.
    "$work/xwindow_tool" wait 90 "$1" > /dev/null || { echo "no chooser \"$1\""; exit 1; }
    quorstation_keys "steady:0,0,300,200 text:$2 Return" "$1"
    "$work/xwindow_tool" gone 90 "$1" || { echo "the chooser \"$1\" stayed open"; quorstation_keep_shots; exit 1; }
    # A window manager hands the main window the focus back; without one, the script does, as a
    # user's click would. The user's next key comes once the editor has settled.
    "$work/xwindow_tool" wm 0 2> /dev/null || "$work/xwindow_tool" focus QuorStation
    quorstation_keys "steady:0,40,920,600"
}

# quorstation_wait_file SECONDS PATH: waits at most SECONDS for PATH to exist and stop growing.
quorstation_wait_file() {
    tries=0 last=-1
    while :; do
        size=$(stat -c %s "$2" 2>/dev/null || echo -1)
        [ "$size" -gt 0 ] && [ "$size" = "$last" ] && return 0
        tries=$((tries + 1))
        [ $tries -le $(($1 * 5)) ] || { echo "no file $2 after $1 s"; exit 1; }
        last=$size
        sleep 0.2
    done
}

# quorstation_shot_changes BEFORE NAME X,Y,W,H SHARE: takes screenshots NAME until the rectangle
# differs from the screenshot BEFORE in more than SHARE (0..1) of its pixels, for at most 30 s;
# returns 1 when it never does.
quorstation_shot_changes() {
    tries=0
    while :; do
        "$work/xwindow_tool" shot "$work/$2.ppm" QuorStation || return 1
        share=$(python3 "$here/session_checks.py" differ "$work/$1.ppm" "$work/$2.ppm" "$3")
        awk "BEGIN { exit !($share > $4) }" && break
        tries=$((tries + 1))
        [ $tries -le 60 ] || { echo "changed share $share"; return 1; }
        sleep 0.5
    done
    echo "$2" >> "$work/shots.list"
}

# quorstation_long_sounds FOLDER: twenty minutes of stereo sound at 44.1 kHz in a few megabytes
# each, as FOLDER/long.ogg (Ogg Vorbis, about 2 MB), long.mp3 (MP3 at 32 kb/s, about 5 MB) and
# long.flac (about 15 MB): two tones that sound for 0.4 s of every second. The Ogg Vorbis and MP3
# files are one encoded half minute joined end to end forty times (the encoders would take minutes
# for the whole on a loaded machine; MP3 written without its length tag for that). Needs oggenc,
# lame and flac (scripts/setup.sh installs them).
quorstation_long_sounds() {
    for encoder in oggenc lame flac; do
        command -v $encoder > /dev/null || { echo "$encoder is not installed (scripts/setup.sh installs it)"; exit 1; }
    done
    mkdir -p "$1"
    tone() {
        python3 - "$1" <<'TONE'
import math, struct, sys
seconds, rate = int(sys.argv[1]), 44100
second = bytearray()
for i in range(rate):
    on = i < rate * 4 // 10
    second += struct.pack('<hh', int(on * 8000 * math.sin(2 * math.pi * 220 * i / rate)),
                          int(on * 8000 * math.sin(2 * math.pi * 330 * i / rate)))
data = bytes(second) * seconds
out = sys.stdout.buffer
out.write(b'RIFF' + struct.pack('<I', 36 + len(data)) + b'WAVEfmt ')
out.write(struct.pack('<IHHIIHH', 16, 1, 2, rate, rate * 4, 4, 16) + b'data' + struct.pack('<I', len(data)))
out.write(data)
TONE
    }
    tone 30 > "$1/half-minute.wav"
    oggenc -Q -q -1 -o "$1/half-minute.ogg" "$1/half-minute.wav"
    lame --quiet -t -b 32 "$1/half-minute.wav" "$1/half-minute.mp3"
    for kind in ogg mp3; do
        for _ in $(seq 40); do cat "$1/half-minute.$kind"; done > "$1/long.$kind"
        rm "$1/half-minute.$kind"
    done
    rm "$1/half-minute.wav"
    tone 1200 | flac -s -f -5 -o "$1/long.flac" -
}

# quorstation_work_thread: QuorStation's thread ($app_pid) that runs a read or write beside the
# window, as /proc/PID/task/TID, once one runs (looked for at most 30 s); fails when none shows.
quorstation_work_thread() {
    tries=0
    until task=$(grep -lx "Background load" /proc/$app_pid/task/*/comm 2>/dev/null); do
        tries=$((tries + 1))
        [ $tries -le 3000 ] || return 1
        sleep 0.01
    done
    echo "${task%/comm}" | head -n 1
}

# quorstation_kill: the QuorStation running ($app_pid), if any, killed: what it held goes with
# it, its session unwritten.
quorstation_kill() {
    if [ -n "${app_pid:-}" ]; then
        kill -KILL $app_pid
        wait $app_pid 2>/dev/null || true
        app_pid=
    fi
}

# quorstation_restart: the QuorStation running killed (quorstation_kill), a new one started
# (quorstation_start with the window tool) and its grid given the keys.
quorstation_restart() {
    quorstation_kill
    quorstation_start "$work/xwindow_tool"
    quorstation_keys "steady:0,40,920,600 click:300,282 Escape"
}
