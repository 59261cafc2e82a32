#!/usr/bin/env bash
# velkaro natively on Wayland: sway's headless back end with its software
# renderer, run by an ordinary user (sway refuses root; as root this creates
# the user velkaro-e2e when missing). Screens read back with grim, keys typed
# and the mouse moved by wl_input (a virtual keyboard and pointer of ours),
# signals in each state, a protocol error and the compositor killed,
# swayidle starting the program as a screen saver by the README's line, keys
# from wtype's keyboard that comes and goes with each key, and
# pointer streams at a hand's rates. The program as built without the Wayland
# presenter (no wayland-protocols) runs through XWayland, not on SDL's Wayland
# driver. Skipped without sway.
#
#   sway_e2e.sh <velkaro binary> <wl_input binary> <velkaro without the Wayland presenter> <work folder>
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/checks.sh"
e2e_start 4 "<velkaro binary> <wl_input binary> <velkaro without the Wayland presenter> <work folder>" "$@"
CHECK="$HERE/sdl_shotcheck.py"
TEST_USER=velkaro-e2e
need_tools "sway" sway swaymsg
need_tools "grim, swayidle, python3, util-linux" grim swayidle python3 setpriv

SHARED=
SWAY_PID=
APP_PID=
INPUT_PID=
IDLE_PID=
. "$HERE/stop_pid.sh"
cleanup() {
    local pid
    exec 7>&- 8<&- 2>/dev/null
    # What swayidle started, by the PIDs its command wrote down.
    [ -n "$SHARED" ] && for pid in $(cat "$SHARED/run/idle-pids" 2>/dev/null); do stop_pid "$pid"; done
    for pid in $HAND_PID $IDLE_PID $APP_PID $INPUT_PID $SWAY_PID; do stop_pid "$pid"; done
    HAND_PID= IDLE_PID= APP_PID= INPUT_PID= SWAY_PID=
    [ -n "$SHARED" ] && rm -rf "$SHARED"
    SHARED=
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# What the test user runs, reads and writes lives where any user may go,
# whatever folder the build is in (CI's may be under /root).
SHARED=$(mktemp -d /tmp/velkaro-sway.XXXXXX)
chmod 755 "$SHARED"
mkdir -p "$SHARED/bin" "$SHARED/run" "$SHARED/shots" "$SHARED/xdg" "$SHARED/xdg-x"
cp "$1" "$SHARED/bin/velkaro"
cp "$2" "$SHARED/bin/wl_input"
cp "$3" "$SHARED/bin/velkaro-no-wayland"
chmod -R a+rX "$SHARED/bin"
chmod 777 "$SHARED/run" "$SHARED/shots"
chmod 700 "$SHARED/xdg" "$SHARED/xdg-x"
BIN="$SHARED/bin/velkaro"

if [ "$(id -u)" -eq 0 ]; then
    if ! id "$TEST_USER" >/dev/null 2>&1; then
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$TEST_USER" ||
            { fail "cannot create the user $TEST_USER"; exit 1; }
    fi
    chown "$TEST_USER:" "$SHARED/xdg" "$SHARED/xdg-x"
    # setpriv execs, so a background job's PID is the program's own.
    as_user() {
        exec setpriv --reuid="$TEST_USER" --regid="$TEST_USER" --init-groups env -i PATH=/usr/bin:/bin \
            HOME="$SHARED/run" USER="$TEST_USER" XDG_RUNTIME_DIR="$XDG" \
            ${WAYLAND_NAME:+WAYLAND_DISPLAY=$WAYLAND_NAME} ${SWAYSOCK:+SWAYSOCK=$SWAYSOCK} "$@"
    }
else
    as_user() {
        exec env -u DISPLAY -u WAYLAND_DISPLAY -u SWAYSOCK HOME="$SHARED/run" XDG_RUNTIME_DIR="$XDG" \
            ${WAYLAND_NAME:+WAYLAND_DISPLAY=$WAYLAND_NAME} ${SWAYSOCK:+SWAYSOCK=$SWAYSOCK} "$@"
    }
fi

# --- sway, one 1280x800 output ----------------------------------------------
cat >"$SHARED/sway.conf" <<'CONF'
output HEADLESS-1 resolution 1280x800 position 0 0
default_border none
focus_follows_mouse no
CONF
chmod 644 "$SHARED/sway.conf"
# Starts sway with its runtime folder XDG and its log in WORK/<name>.log;
# sway names its sockets there.
start_sway() {
    local i
    WAYLAND_NAME=
    SWAYSOCK=
    (as_user env WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        sway -c "$SHARED/sway.conf" >"$WORK/$1.log" 2>&1) &
    SWAY_PID=$!
    for i in $(seq 100); do
        WAYLAND_NAME=$(cd "$XDG" && ls wayland-? 2>/dev/null | head -1)
        SWAYSOCK=$(ls "$XDG"/sway-ipc.*.sock 2>/dev/null | head -1)
        [ -n "$WAYLAND_NAME" ] && [ -n "$SWAYSOCK" ] && (as_user swaymsg -t get_outputs >/dev/null 2>&1) && break
        kill -0 "$SWAY_PID" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$SWAYSOCK" ] && (as_user swaymsg -t get_outputs >/dev/null 2>&1)
}
XDG=$SHARED/xdg
if ! start_sway sway; then
    fail "sway did not start: $(tail -3 "$WORK/sway.log")"
    exit 1
fi
pass "sway runs headless with the pixman renderer"

# A keyboard and a mouse for the seat, for the whole run but the part with
# wtype's keyboard, which comes and goes with each key: a headless seat has
# neither.
start_input() {
    local reply
    rm -f "$SHARED/input.in" "$SHARED/input.out"
    mkfifo "$SHARED/input.in" "$SHARED/input.out"
    (as_user "$SHARED/bin/wl_input" <"$SHARED/input.in" >"$SHARED/input.out" 2>"$WORK/input.err") &
    INPUT_PID=$!
    exec 7>"$SHARED/input.in"
    exec 8<"$SHARED/input.out"
    read -r -t 5 reply <&8
    [ "$reply" = ok ] || { fail "wl_input made no virtual keyboard and pointer: $(cat "$WORK/input.err")"; exit 1; }
}
start_input

# Sends an input command (see wl_input.cpp) and waits until sway has it.
input() {
    local reply
    echo "$*" >&7
    read -r -t 5 reply <&8 && [ "$reply" = ok ]
}
pointer() { input "$@"; }

# Linux key codes of the keys the test types.
KEY_ESC=1 KEY_1=2 KEY_B=48
key() { input key "$@"; sleep 0.5; }

# Takes a screenshot of the output $2 (all outputs when empty) as $1.ppm in
# WORK and checks it with the rest of the arguments; a picture with cards
# overlapping is taken again, a little later.
shot() {
    local name=$1 output=$2 attempt
    shift 2
    for attempt in 1 2 3 4; do
        (as_user grim ${output:+-o "$output"} -t ppm "$SHARED/shots/$name.ppm") 2>"$WORK/$name.grim"
        cp "$SHARED/shots/$name.ppm" "$WORK/$name.ppm" 2>/dev/null
        if python3 "$CHECK" "$1" "$WORK/$name.ppm" "${@:2}" >"$WORK/$name.txt"; then
            return 0
        fi
        sleep 0.4
    done
    sed 's/^/    /' "$WORK/$name.txt" "$WORK/$name.grim"
    return 1
}

# Whether screenshot $1 (PPM) is black all over.
all_black() {
    python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace():
        pos += 1
    end = pos
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[pos:end])
    pos = end
pixels = data[pos + 1:]
lit = sum(1 for b in pixels if b > 8)
print('%d of %d samples lit' % (lit, len(pixels)))
sys.exit(1 if lit else 0)
PY
}

# Starts the program in the run folder with its output in files named $1,
# and waits until its window covers the first output. SDL_VIDEODRIVER is not
# set: the program takes Wayland by itself.
start_app() {
    local name=$1
    (cd "$SHARED/run" && as_user env VELKARO_PRESENTER_REPORT=1 "${@:2}" "$BIN" \
        >"$WORK/$name.out" 2>"$WORK/$name.err") &
    APP_PID=$!
    wait_shown sway_has_app
}
sway_has_app() { (as_user swaymsg -t get_tree) 2>/dev/null | grep -q '"app_id": "velkaro"'; }

# Moves the pointer by one pixel $2 times along ($1), a nudge: one step at a
# time, slower than a frame.
steps() {
    local i
    for i in $(seq "$2"); do
        pointer move $1 || return 1
        sleep 0.05
    done
    return 0
}

# --- the start picture, keys and the mouse ------------------------------------
# The pointer over picture pixel (100, 100) of 800x600, which 320x200 has
# too: a switch to a mode smaller than the pointer's pixel ends the program,
# as it did on the original display.
pointer to 240 140 1280 800
if start_app main; then
    pass "starts with a window on the output"
    grep -q "presenter wayland on wayland" "$WORK/main.err" &&
        pass "the automatic choice is SDL's Wayland driver and the Wayland presenter" ||
        fail "presenter reported: $(cat "$WORK/main.err")"
    shot start HEADLESS-1 start && pass "the start picture fills the 1280x800 output" ||
        fail "start picture (see $WORK/start.ppm)"
    key $KEY_B
    shot style1 HEADLESS-1 style 1 800 600 && pass "B: style 1 with the panel showing 800 600" ||
        fail "style 1 (see $WORK/style1.ppm)"
    steps "1 0" 10 && steps "0 1" 10 && steps "-1 -1" 10 || fail "wl_input stopped answering"
    sleep 0.3
    alive && pass "30 one-pixel pointer steps 50 ms apart do not end it" || fail "ended on one-pixel steps"
    key $KEY_1
    alive && pass "the switch to 320x200 makes no mouse jump" || fail "ended on the mode switch"
    shot mode1 HEADLESS-1 style 1 320 200 && pass "key 1: 320x200 at 4:3, panel shows 320 200" ||
        fail "320x200 picture (see $WORK/mode1.ppm)"
    steps "1 0" 20 && steps "0 -1" 20
    sleep 0.3
    alive && pass "one-pixel steps after the switch do not end it" || fail "ended on steps after the switch"
    pointer move 40 0
    wait_app 5
    [ "$APP_RC" = 0 ] && pass "a 40-pixel pointer jump ends it with exit code 0" ||
        fail "pointer jump: exit code $APP_RC"
else
    fail "no window appeared (stderr: $(head -c 300 "$WORK/main.err"))"
fi

# --- the pointer at the rates hands make ----------------------------------------
# Streams from the virtual pointer end it, slow steps do not (checks.sh).
hand_start() {
    pointer to 200 400 1280 800
    start_app "$1"
}
hand_stop() {
    [ -n "$APP_PID" ] && stop_pid "$APP_PID"
    APP_PID=
}
pointer_stream() { input stream "$@"; }
hand_rates "sway" 200 50000 40 pointer_stream

# What reaches the compositor, from the client's own protocol log: two
# buffers or more and never one the compositor holds, small damage, commits
# paced by frame callbacks.
if start_app wire WAYLAND_DEBUG=1; then
    sleep 3
    stop_pid "$APP_PID"
    APP_PID=
    python3 "$HERE/wayland/wire_check.py" "$WORK/wire.err" 1280 800 >"$WORK/wire.txt" &&
        pass "only what changed reaches the compositor, in buffers it does not hold, once a frame" ||
        { fail "what the compositor got (see $WORK/wire.txt)"; sed 's/^/    /' "$WORK/wire.txt"; }
else
    fail "no window for the protocol run"
fi

if start_app esc; then
    key $KEY_ESC
    wait_app 5
    [ "$APP_RC" = 0 ] && pass "Esc ends it with exit code 0" || fail "Esc: exit code $APP_RC"
else
    fail "no window for the Esc run"
fi

# --- two outputs: the picture on one, black on the other ----------------------
(as_user swaymsg create_output) >/dev/null
(as_user swaymsg output HEADLESS-2 resolution 1024x768 position 1280 0) >/dev/null
(as_user swaymsg focus output HEADLESS-1) >/dev/null
pointer to 640 400 2304 800
if start_app two; then
    shot two-first HEADLESS-1 start && pass "two outputs: the start picture on the first" ||
        fail "two outputs: first output (see $WORK/two-first.ppm)"
    (as_user grim -o HEADLESS-2 -t ppm "$SHARED/shots/two-second.ppm")
    cp "$SHARED/shots/two-second.ppm" "$WORK/two-second.ppm"
    all_black "$WORK/two-second.ppm" >"$WORK/two-second.txt" && pass "two outputs: the second is black" ||
        fail "two outputs: second output not black ($(cat "$WORK/two-second.txt"), see $WORK/two-second.ppm)"
    # Over to the second output: steps there do not end it, a jump does.
    pointer to 1800 400 2304 800
    steps "1 0" 10 && steps "0 1" 10
    sleep 0.3
    alive && pass "two outputs: one-pixel steps on the black output do not end it" ||
        fail "two outputs: ended on one-pixel steps on the black output"
    pointer move 40 0
    wait_app 5
    [ "$APP_RC" = 0 ] && pass "two outputs: a jump on the black output ends it with 0" ||
        fail "two outputs: exit code $APP_RC after a jump on the black output"
else
    fail "no window with two outputs (stderr: $(head -c 300 "$WORK/two.err"))"
fi
(as_user swaymsg output HEADLESS-2 unplug) >/dev/null 2>&1

# --- an output at 150 % ---------------------------------------------------------
# 1920x1200 device pixels, 1280x800 logical ones: pointer steps are logical
# pixels. (Pixel-exact pictures at such scales need the fractional-scale
# protocol, which sway 1.7 does not offer: it scales the picture itself.)
(as_user swaymsg output HEADLESS-1 resolution 1920x1200 scale 1.5) >/dev/null
pointer to 160 93 1280 800
if start_app scaled; then
    shot scaled HEADLESS-1 start && pass "at 150 %: the start picture fills the 1920x1200 output" ||
        fail "at 150 %: start picture (see $WORK/scaled.ppm)"
    steps "1 0" 20 && steps "0 1" 20
    sleep 0.3
    alive && pass "at 150 %: 40 one-pixel pointer steps 50 ms apart do not end it" || fail "at 150 %: ended on one-pixel steps"
    pointer move 30 0
    wait_app 5
    [ "$APP_RC" = 0 ] && pass "at 150 %: a pointer jump ends it with exit code 0" ||
        fail "at 150 %: exit code $APP_RC after a jump"
else
    fail "no window at 150 % (stderr: $(head -c 300 "$WORK/scaled.err"))"
fi
(as_user swaymsg output HEADLESS-1 resolution 1280x800 scale 1) >/dev/null

# --- signals: while it draws, while it is inactive, while the compositor hangs ----
# Inactive: another workspace in front, so it has lost the focus and gets no
# frame callbacks. The compositor stopped (SIGSTOP) answers nothing: whatever
# waits for it waits on. Each signal ends it within a second with 0.
pointer to 640 400 1280 800
for state in drawing inactive hung; do
    for sig in TERM HUP; do
        if start_app "sig-$state-$sig"; then
            case $state in
            inactive)
                (as_user swaymsg workspace 2) >/dev/null
                sleep 0.5
                (as_user swaymsg -t get_workspaces -r) | python3 -c '
import json, sys
sys.exit(0 if any(w["name"] == "2" and w["focused"] for w in json.load(sys.stdin)) else 1)' ||
                    fail "$state: workspace 2 did not take the focus" ;;
            hung)
                kill -STOP "$SWAY_PID"
                sleep 0.5 ;;
            esac
            kill -"$sig" "$APP_PID"
            wait_app 1
            [ "$state" = hung ] && kill -CONT "$SWAY_PID"
            [ "$APP_RC" = 0 ] && pass "SIG$sig while $state ends it within 1 s with 0" ||
                fail "SIG$sig while $state: exit code $APP_RC (124: still running after 1 s)"
            (as_user swaymsg workspace 1) >/dev/null
        else
            fail "no window for the SIG$sig run while $state"
        fi
    done
done

# --- a protocol error on the connection --------------------------------------------
# The presenter's fault switch sends a request the compositor refuses, two
# seconds in; the compositor answers with an error and closes the connection,
# with frame events of the presenter's own queue still waiting.
if start_app fault VELKARO_FAULT=WaylandRequest; then
    for i in $(seq 50); do grep -q 'VELKARO_FAULT' "$WORK/fault.err" && break; sleep 0.1; done
    if grep -q 'VELKARO_FAULT' "$WORK/fault.err"; then
        wait_app 1
        [ "$APP_RC" = 0 ] && grep -q 'connection to the Wayland display was lost' "$WORK/fault.err" &&
            pass "a protocol error ends it within 1 s as a lost display does: a line, and 0" ||
            fail "protocol error: exit code $APP_RC (124: still running after 1 s), stderr: $(tail -c 300 "$WORK/fault.err")"
    else
        fail "the fault switch sent nothing (stderr: $(tail -c 300 "$WORK/fault.err"))"
    fi
else
    fail "no window for the protocol-error run"
fi

# --- swayidle: the screen saver of a Wayland desktop ---------------------------
# The README's line, with 2 s for 300, and a later timeout (a lock, in the
# README) that must still run while the program does. `velkaro` on its PATH
# is a wrapper that keeps the program's PIDs and exit codes.
pointer to 640 400 1280 800
mkdir -p "$SHARED/wrap"
cat >"$SHARED/wrap/velkaro" <<WRAP
#!/bin/sh
cd "$SHARED/run"
"$BIN" >>"$SHARED/run/saver.log" 2>&1 &
echo \$! >>"$SHARED/run/idle-pids"
wait \$!
echo \$? >>"$SHARED/run/saver-rc"
WRAP
chmod 755 "$SHARED/wrap" "$SHARED/wrap/velkaro"
readme_line=$(grep -m1 '^ *exec swayidle ' "$HERE/../../README.md")
eval "set -- ${readme_line#*exec }"
idle_args=()
for arg; do [ "$arg" = 300 ] && arg=2; idle_args+=("$arg"); done
saver_count() { cat "$SHARED/run/idle-pids" 2>/dev/null | wc -l; }
saver_running() { [ "$(saver_count)" -ge "$1" ] && kill -0 "$(tail -1 "$SHARED/run/idle-pids")" 2>/dev/null; }
if [ "${idle_args[0]:-}" = swayidle ] && [ "${#idle_args[@]}" -gt 3 ]; then
    note "the README's line: ${idle_args[*]}"
    (as_user env PATH="$SHARED/wrap:/usr/bin:/bin" "${idle_args[@]}" timeout 5 "touch $SHARED/run/locked" \
        >"$WORK/swayidle.log" 2>&1) &
    IDLE_PID=$!
    for i in $(seq 100); do saver_running 1 && break; sleep 0.1; done
    if saver_running 1; then
        pass "swayidle starts it after 2 s without input"
        shot idle1 HEADLESS-1 start && pass "swayidle: the start picture full screen" ||
            fail "swayidle: picture (see $WORK/idle1.ppm)"
        for i in $(seq 60); do [ -e "$SHARED/run/locked" ] && break; sleep 0.1; done
        [ -e "$SHARED/run/locked" ] && saver_running 1 &&
            pass "the later timeout (5 s) runs its command while it runs" ||
            fail "the later timeout did not run while it ran ($(cat "$WORK/swayidle.log"))"
        # A nudge too small to end it is input for swayidle: the idle period
        # that follows must not start a second one.
        pointer move 1 0
        sleep 3.5
        [ "$(saver_count)" = 1 ] && saver_running 1 && pass "a nudge and another idle period: still one, the first" ||
            fail "after a nudge and 3.5 s: $(saver_count) started ($(cat "$SHARED/run/saver.log" 2>/dev/null))"
        pointer move 1 0 && pointer move 40 0
        for i in $(seq 50); do [ -s "$SHARED/run/saver-rc" ] && break; sleep 0.1; done
        [ "$(head -1 "$SHARED/run/saver-rc" 2>/dev/null)" = 0 ] && pass "swayidle: input ends it with exit code 0" ||
            fail "swayidle: exit code '$(cat "$SHARED/run/saver-rc" 2>/dev/null)' after input"
        for i in $(seq 100); do saver_running 2 && break; sleep 0.1; done
        saver_running 2 && pass "the next idle period starts it again" ||
            fail "not started again after the next idle period ($(cat "$WORK/swayidle.log"))"
        shot idle2 HEADLESS-1 start && pass "swayidle: the start picture again" ||
            fail "swayidle: second picture (see $WORK/idle2.ppm)"
    else
        fail "swayidle did not start it ($(cat "$WORK/swayidle.log") $(cat "$SHARED/run/saver.log" 2>/dev/null))"
    fi
else
    fail "no swayidle line in the README ('$readme_line')"
fi
cp "$SHARED/run/saver.log" "$WORK/saver.log" 2>/dev/null
stop_pid "$IDLE_PID"
IDLE_PID=
for pid in $(cat "$SHARED/run/idle-pids" 2>/dev/null); do stop_pid "$pid"; done

# --- a keyboard that comes and goes with each key: wtype -------------------------
# The seat without a keyboard of its own: wtype makes one for each key, and
# the window hears of it with its key already held, or as it is let go, a
# few milliseconds before it goes (SDL 2.26 lost such keys, and crashed in
# libxkbcommon on them).
if command -v wtype >/dev/null 2>&1; then
    exec 7>&- 8<&-
    stop_pid "$INPUT_PID"
    INPUT_PID=
    if start_app wtype; then
        (as_user wtype b) 2>"$WORK/wtype.err"
        shot wtype-b HEADLESS-1 style 1 800 600 && pass "wtype b: style 1 with the panel showing 800 600" ||
            fail "wtype b: style 1 (see $WORK/wtype-b.ppm; $(tail -c 200 "$WORK/wtype.err"))"
        (as_user wtype -k Escape) 2>>"$WORK/wtype.err"
        wait_app 5
        [ "$APP_RC" = 0 ] && pass "wtype -k Escape ends it with exit code 0" ||
            fail "wtype -k Escape: exit code $APP_RC (124: still running after 5 s; $(tail -c 300 "$WORK/wtype.err"))"
    else
        fail "no window for the wtype run"
    fi
    start_input
else
    skip "wtype is not installed (Debian: wtype): keyboards that come and go are not tried"
fi

# --- the compositor goes away under it -------------------------------------------
pointer to 640 400 1280 800
if start_app lost; then
    exec 7>&- 8<&-
    stop_pid "$INPUT_PID"
    INPUT_PID=
    kill -KILL "$SWAY_PID"
    wait "$SWAY_PID" 2>/dev/null
    SWAY_PID=
    wait_app 1
    [ "$APP_RC" = 0 ] && grep -q 'connection to the Wayland display was lost' "$WORK/lost.err" &&
        pass "the compositor killed ends it within 1 s as a lost display does: a line, and 0" ||
        fail "compositor gone: exit code $APP_RC (124: still running after 1 s), stderr: $(tail -c 300 "$WORK/lost.err")"
else
    fail "no window for the lost-compositor run"
fi

# --- a build without the Wayland presenter: XWayland ---------------------------------
# SDL's Wayland renderer would cost a core where XWayland costs a few
# percent. In a sway of its own: the X server it starts stays with it, and
# sway's own X display comes from a command it runs.
XDG=$SHARED/xdg-x
if ! start_sway sway-x; then
    fail "a second sway did not start: $(tail -3 "$WORK/sway-x.log")"
else
    (as_user swaymsg exec "echo \$DISPLAY >$SHARED/run/x-display") >/dev/null
    for i in $(seq 50); do
        [ -s "$SHARED/run/x-display" ] && break
        sleep 0.1
    done
    XDISPLAY=$(cat "$SHARED/run/x-display" 2>/dev/null)
fi
if [ -z "${XDISPLAY:-}" ]; then
    skip "sway runs no XWayland here: the build without the Wayland presenter is not tried"
else
    (cd "$SHARED/run" && as_user env DISPLAY="$XDISPLAY" VELKARO_PRESENTER_REPORT=1 "$SHARED/bin/velkaro-no-wayland" \
        >"$WORK/xwayland.out" 2>"$WORK/xwayland.err") &
    APP_PID=$!
    for i in $(seq 100); do
        (as_user swaymsg -t get_tree) 2>/dev/null | grep -q '"shell": "xwayland"' && break
        alive || break
        sleep 0.1
    done
    sleep 1
    tree=$(as_user swaymsg -t get_tree 2>/dev/null)
    echo "$tree" | grep -q '"shell": "xwayland"' && ! echo "$tree" | grep -q '"app_id": "velkaro"' &&
        pass "without the Wayland presenter its window is an XWayland one, on sway's X display $XDISPLAY" ||
        fail "no XWayland window (stderr: $(head -c 300 "$WORK/xwayland.err"))"
    grep -Eq "presenter (texture|surface) on x11 \(built without the Wayland presenter" "$WORK/xwayland.err" &&
        pass "its report says: $(grep presenter "$WORK/xwayland.err")" ||
        fail "presenter reported: $(cat "$WORK/xwayland.err")"
    shot xwayland HEADLESS-1 start && pass "through XWayland the start picture fills the output" ||
        fail "XWayland start picture (see $WORK/xwayland.ppm)"
    alive && pass "it runs until ended" || fail "it ended by itself"
    stop_pid "$APP_PID"
    APP_PID=
fi

finish
