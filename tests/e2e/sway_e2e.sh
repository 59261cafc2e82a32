#!/usr/bin/env bash
# velkaro natively on Wayland under sway (driver_wayland.sh): the start
# picture, keys and the mouse, every pixel after motion against the
# program's own frames, the panel's frame rate, an inactive program's share
# of a core, pointer streams at a hand's rates, what reaches the compositor,
# two outputs, an output at 150 %, signals in each state, a protocol error
# and the compositor killed, swayidle starting it by the README's line, keys
# from wtype's keyboard that comes and goes with each key, and the build
# without the Wayland presenter through XWayland. Skipped without sway.
#
#   sway_e2e.sh <velkaro> <wl_input> <velkaro without the Wayland presenter> <velkaro-capture> <work folder>
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/checks.sh"
. "$HERE/driver_wayland.sh"
e2e_start 5 "<velkaro> <wl_input> <velkaro without the Wayland presenter> <velkaro-capture> <work folder>" "$@"
need_tools "sway" sway swaymsg
need_tools "grim, swayidle, python3, util-linux, imagemagick" grim swayidle python3 setpriv convert
CAPTURE=$4
wl_setup "$1" "$2"
cp "$3" "$SHARED/bin/velkaro-no-wayland"
KEY_ESC=1 KEY_1=2 KEY_B=48
sway_start sway || { fail "sway did not start: $(tail -n 3 "$WORK/sway.log")"; exit 1; }
pass "sway runs headless with the pixman renderer"
wl_input_start sway || exit 1
sway_do() { (as_user swaymsg "$@") >/dev/null; }

# --- the start picture, keys and the mouse ------------------------------------
# The pointer over picture pixel (100, 100) of 800x600, which 320x200 has
# too: a switch to a mode smaller than the pointer's pixel ends the program,
# as it did on the original display.
input to 240 140 1280 800
if wl_app_start main; then
    pass "starts with a window on the output"
    grep -q "presenter wayland on wayland" "$WORK/main.err" &&
        pass "the automatic choice is SDL's Wayland driver and the Wayland presenter" ||
        fail "presenter reported: $(cat "$WORK/main.err")"
    wl_shot start HEADLESS-1 start && pass "the start picture fills the 1280x800 output" ||
        fail "start picture (see $WORK/start.ppm)"
    key $KEY_B
    wl_shot style1 HEADLESS-1 style 1 800 600 && pass "B: style 1 with the panel showing 800 600" ||
        fail "style 1 (see $WORK/style1.ppm)"
    sleep 3
    moved_checks "sway" 45
    steps_keep "800x600" 10 "1 0" "0 1" "-1 -1"
    key $KEY_1
    alive && pass "the switch to 320x200 makes no mouse jump" || fail "ended on the mode switch"
    wl_shot mode1 HEADLESS-1 style 1 320 200 && pass "key 1: 320x200 at 4:3, panel shows 320 200" ||
        fail "320x200 picture (see $WORK/mode1.ppm)"
    steps_keep "after the switch to 320x200" 20 "1 0" "0 -1"
    jump_ends "320x200" 40
else
    fail "no window appeared (stderr: $(head -c 300 "$WORK/main.err"))"
fi

# Another workspace in front: it has lost the focus and gets no frame callbacks.
workspace_2() {
    sway_do workspace 2
    sleep 0.5
    (as_user swaymsg -t get_workspaces -r) | python3 -c '
import json, sys
sys.exit(0 if any(w["name"] == "2" and w["focused"] for w in json.load(sys.stdin)) else 1)'
}
if wl_app_start share; then
    inactive_share "sway" workspace_2
    sway_do workspace 1
    wl_app_stop
else
    fail "no window for the inactive run"
fi

# --- the pointer at the rates hands make ----------------------------------------
hand_start() { input to 200 400 1280 800 && wl_app_start "$1"; }
hand_stop() { wl_app_stop; }
pointer_stream() { input stream "$@"; }
hand_rates "sway" 200 50000 40 pointer_stream

# What reaches the compositor, from the client's own protocol log: two
# buffers or more and never one the compositor holds, small damage, commits
# paced by frame callbacks.
if wl_app_start wire WAYLAND_DEBUG=1; then
    sleep 3
    wl_app_stop
    python3 "$HERE/wayland/wire_check.py" "$WORK/wire.err" 1280 800 >"$WORK/wire.txt" &&
        pass "only what changed reaches the compositor, in buffers it does not hold, once a frame" ||
        { fail "what the compositor got (see $WORK/wire.txt)"; sed 's/^/    /' "$WORK/wire.txt"; }
else
    fail "no window for the protocol run"
fi

if wl_app_start esc; then
    key $KEY_ESC
    wait_app 5
    [ "$APP_RC" = 0 ] && pass "Esc ends it with exit code 0" || fail "Esc: exit code $APP_RC"
else
    fail "no window for the Esc run"
fi

# --- two outputs: the picture on one, black on the other ----------------------
sway_do create_output
sway_do output HEADLESS-2 resolution 1024x768 position 1280 0
sway_do focus output HEADLESS-1
input to 640 400 2304 800
if wl_app_start two; then
    wl_shot two-first HEADLESS-1 start && pass "two outputs: the start picture on the first" ||
        fail "two outputs: first output (see $WORK/two-first.ppm)"
    wl_shoot two-second HEADLESS-2
    python3 "$HERE/wayland/frame_check.py" black "$WORK/two-second.ppm" >"$WORK/two-second.txt" &&
        pass "two outputs: the second is black" ||
        fail "two outputs: second output not black ($(cat "$WORK/two-second.txt"), see $WORK/two-second.ppm)"
    # Over to the second output: steps there do not end it, a jump does.
    input to 1800 400 2304 800
    steps_keep "two outputs, on the black one" 10 "1 0" "0 1"
    jump_ends "two outputs, on the black one" 40
else
    fail "no window with two outputs (stderr: $(head -c 300 "$WORK/two.err"))"
fi
sway_do output HEADLESS-2 unplug 2>/dev/null

# --- an output at 150 % ---------------------------------------------------------
# 1920x1200 device pixels, 1280x800 logical ones: pointer steps are logical
# pixels. (Pixel-exact pictures at such scales need the fractional-scale
# protocol, which sway 1.7 does not offer: it scales the picture itself.)
sway_do output HEADLESS-1 resolution 1920x1200 scale 1.5
input to 160 93 1280 800
if wl_app_start scaled; then
    wl_shot scaled HEADLESS-1 start && pass "at 150 %: the start picture fills the 1920x1200 output" ||
        fail "at 150 %: start picture (see $WORK/scaled.ppm)"
    steps_keep "at 150 %" 20 "1 0" "0 1"
    jump_ends "at 150 %" 30
else
    fail "no window at 150 % (stderr: $(head -c 300 "$WORK/scaled.err"))"
fi
sway_do output HEADLESS-1 resolution 1280x800 scale 1

# --- signals: while it draws, while it is inactive, while the compositor hangs ----
# The compositor stopped (SIGSTOP) answers nothing: whatever waits for it
# waits on. Each signal ends it within a second with 0.
input to 640 400 1280 800
for state in drawing inactive hung; do
    for sig in TERM HUP; do
        if ! wl_app_start "sig-$state-$sig"; then
            fail "no window for the SIG$sig run while $state"
            continue
        fi
        case $state in
        inactive) workspace_2 || fail "$state: workspace 2 did not take the focus" ;;
        hung) kill -STOP "$SERVER_PID" && sleep 0.5 ;;
        esac
        kill -"$sig" "$APP_PID"
        wait_app 1
        [ "$state" = hung ] && kill -CONT "$SERVER_PID"
        [ "$APP_RC" = 0 ] && pass "SIG$sig while $state ends it within 1 s with 0" ||
            fail "SIG$sig while $state: exit code $APP_RC (124: still running after 1 s)"
        sway_do workspace 1
    done
done

# A line about the lost display, and 0, within a second.
ends_as_lost() { # <what> <name>
    wait_app 1
    [ "$APP_RC" = 0 ] && grep -q 'connection to the Wayland display was lost' "$WORK/$2.err" &&
        pass "$1 ends it within 1 s as a lost display does: a line, and 0" ||
        fail "$1: exit code $APP_RC (124: still running after 1 s), stderr: $(tail -c 300 "$WORK/$2.err")"
}

# --- a protocol error on the connection --------------------------------------------
# The presenter's fault switch sends a request the compositor refuses, two
# seconds in; the compositor answers with an error and closes the connection,
# with frame events of the presenter's own queue still waiting.
if wl_app_start fault VELKARO_FAULT=WaylandRequest; then
    if within 50 grep -q 'VELKARO_FAULT' "$WORK/fault.err"; then
        ends_as_lost "a protocol error" fault
    else
        fail "the fault switch sent nothing (stderr: $(tail -c 300 "$WORK/fault.err"))"
    fi
else
    fail "no window for the protocol-error run"
fi

# --- swayidle: the screen saver of a Wayland desktop ---------------------------
# The README's line, with 2 s for 300, and a later timeout (a lock, in the
# README) that must still run while the program does.
input to 640 400 1280 800
idle_wrap
if idle_readme '^ *exec swayidle '; then
    (as_user env PATH="$SHARED/wrap:/usr/bin:/bin" "${IDLE_ARGS[@]}" timeout 5 "touch $SHARED/run/locked" \
        >"$WORK/swayidle.log" 2>&1) &
    IDLE_PID=$!
    if within 100 idle_running 1; then
        pass "swayidle starts it after 2 s without input"
        wl_shot idle1 HEADLESS-1 start && pass "swayidle: the start picture full screen" ||
            fail "swayidle: picture (see $WORK/idle1.ppm)"
        within 60 test -e "$SHARED/run/locked" && idle_running 1 &&
            pass "the later timeout (5 s) runs its command while it runs" ||
            fail "the later timeout did not run while it ran ($(cat "$WORK/swayidle.log"))"
        # A nudge too small to end it is input for swayidle: the idle period
        # that follows must not start a second one.
        input move 1 0
        sleep 3.5
        [ "$(idle_count)" = 1 ] && idle_running 1 && pass "a nudge and another idle period: still one, the first" ||
            fail "after a nudge and 3.5 s: $(idle_count) started ($(cat "$SHARED/run/saver.log" 2>/dev/null))"
        input move 1 0 && input move 40 0
        within 50 test -s "$SHARED/run/saver-rc"
        [ "$(idle_rc)" = 0 ] && pass "swayidle: input ends it with exit code 0" ||
            fail "swayidle: exit code '$(idle_rc)' after input"
        within 100 idle_running 2 && pass "the next idle period starts it again" ||
            fail "not started again after the next idle period ($(cat "$WORK/swayidle.log"))"
        wl_shot idle2 HEADLESS-1 start && pass "swayidle: the start picture again" ||
            fail "swayidle: second picture (see $WORK/idle2.ppm)"
    else
        fail "swayidle did not start it ($(cat "$WORK/swayidle.log") $(cat "$SHARED/run/saver.log" 2>/dev/null))"
    fi
else
    fail "no swayidle line in the README"
fi
cp "$SHARED/run/saver.log" "$WORK/saver.log" 2>/dev/null
idle_stop

# --- a keyboard that comes and goes with each key: wtype -------------------------
# The seat without a keyboard of its own: wtype makes one for each key, and
# the window hears of it with its key already held, or as it is let go, a
# few milliseconds before it goes (SDL 2.26 lost such keys, and crashed in
# libxkbcommon on them).
if command -v wtype >/dev/null 2>&1; then
    wl_input_stop
    if wl_app_start wtype; then
        (as_user wtype b) 2>"$WORK/wtype.err"
        wl_shot wtype-b HEADLESS-1 style 1 800 600 && pass "wtype b: style 1 with the panel showing 800 600" ||
            fail "wtype b: style 1 (see $WORK/wtype-b.ppm; $(tail -c 200 "$WORK/wtype.err"))"
        (as_user wtype -k Escape) 2>>"$WORK/wtype.err"
        wait_app 5
        [ "$APP_RC" = 0 ] && pass "wtype -k Escape ends it with exit code 0" ||
            fail "wtype -k Escape: exit code $APP_RC (124: still running after 5 s; $(tail -c 300 "$WORK/wtype.err"))"
    else
        fail "no window for the wtype run"
    fi
    wl_input_start wtype-after
else
    skip "wtype is not installed (Debian: wtype): keyboards that come and go are not tried"
fi

# --- the compositor goes away under it -------------------------------------------
input to 640 400 1280 800
if wl_app_start lost; then
    wl_input_stop
    kill -KILL "$SERVER_PID"
    wait "$SERVER_PID" 2>/dev/null
    SERVER_PID=
    ends_as_lost "the compositor killed" lost
else
    fail "no window for the lost-compositor run"
fi

# --- a build without the Wayland presenter: XWayland ---------------------------------
# SDL's Wayland renderer would cost a core where XWayland costs a few
# percent. In a sway of its own: the X server it starts stays with it, and
# sway's own X display comes from a command it runs.
XDG=$SHARED/xdg-x
XDISPLAY=
if sway_start sway-x; then
    sway_do exec "echo \$DISPLAY >$SHARED/run/x-display"
    within 50 test -s "$SHARED/run/x-display"
    XDISPLAY=$(cat "$SHARED/run/x-display" 2>/dev/null)
else
    fail "a second sway did not start: $(tail -n 3 "$WORK/sway-x.log")"
fi
xwayland_shown() { (as_user swaymsg -t get_tree) 2>/dev/null | grep -q '"shell": "xwayland"'; }
if [ -z "$XDISPLAY" ]; then
    skip "sway runs no XWayland here: the build without the Wayland presenter is not tried"
else
    (cd "$SHARED/run" && as_user env DISPLAY="$XDISPLAY" VELKARO_PRESENTER_REPORT=1 "$SHARED/bin/velkaro-no-wayland" \
        >"$WORK/xwayland.out" 2>"$WORK/xwayland.err") &
    APP_PID=$!
    wait_shown xwayland_shown
    tree=$(as_user swaymsg -t get_tree 2>/dev/null)
    echo "$tree" | grep -q '"shell": "xwayland"' && ! echo "$tree" | grep -q '"app_id": "velkaro"' &&
        pass "without the Wayland presenter its window is an XWayland one, on sway's X display $XDISPLAY" ||
        fail "no XWayland window (stderr: $(head -c 300 "$WORK/xwayland.err"))"
    grep -Eq "presenter (texture|surface) on x11 \(built without the Wayland presenter" "$WORK/xwayland.err" &&
        pass "its report says: $(grep presenter "$WORK/xwayland.err")" ||
        fail "presenter reported: $(cat "$WORK/xwayland.err")"
    wl_shot xwayland HEADLESS-1 start && pass "through XWayland the start picture fills the output" ||
        fail "XWayland start picture (see $WORK/xwayland.ppm)"
    alive && pass "it runs until ended" || fail "it ended by itself"
    wl_app_stop
fi

finish
