#!/usr/bin/env bash
# velkaro over SDL2 in real X servers (Xvfb): keys and mouse through XTEST
# (xdotool), the screen read back with ImageMagick's import and compared with
# what the program must show (sdl_shotcheck.py).
#
#   sdl_e2e.sh <velkaro binary> <work folder>
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/checks.sh"
e2e_start 2 "<velkaro binary> <work folder>" "$@"
BIN=$(realpath "$1")
CHECK="$HERE/sdl_shotcheck.py"
need_tools "xvfb, xdotool, imagemagick, x11-utils, python3" Xvfb xdotool import xdpyinfo python3

XVFB_PID=
APP_PID=
session_pids APP_PID XVFB_PID

# Xvfb with one screen of the given size, as DISPLAY.
start_x() {
    local display
    xvfb_start "$1" XVFB_PID display "$WORK/xvfb-$1.log" || return 1
    export DISPLAY=$display
}

stop_x() {
    session_end
    unset DISPLAY
}

. "$HERE/shot.sh"

key() { xdotool key --delay 50 "$@"; sleep 0.5; }

# --- 800x600: the program's own size, pixel for pixel ---------------------
if start_x 800x600; then
    touch "$WORK/run/debug.log"
    xdotool mousemove 100 100
    if start_x_app main; then
        pass "starts with a visible window"
        [ -e "$WORK/run/debug.log" ] && pass "debug.log, the user's, left alone" || fail "debug.log deleted"
        shot start start && pass "black screen with three cards and their captions" ||
            fail "start screen (see $WORK/start.ppm)"
        if [ -z "${VELKARO_PRESENTER:-}" ]; then
            # No GPU here: the automatic choice draws into the window's own
            # framebuffer and never loads OpenGL.
            if grep -qE 'libGL|libEGL|swrast|gallium|libLLVM' "/proc/$APP_PID/maps"; then
                fail "the automatic presenter loaded OpenGL under Xvfb"
            else
                pass "the automatic presenter uses no OpenGL under Xvfb"
            fi
        fi
        key b
        shot style1 style 1 800 600 && pass "B: dark red with a white frame, panel shows 800 600" ||
            fail "style 1 at 800x600 (see $WORK/style1.ppm)"
        # A window over part of the picture, then gone: what it covered comes
        # back although the program redraws only what changes.
        if command -v xmessage >/dev/null; then
            xmessage -geometry 300x200+250+150 -bg white "over the picture" &
            cover=$!
            sleep 1
            kill "$cover" 2>/dev/null
            wait "$cover" 2>/dev/null
            sleep 0.5
            shot exposed style 1 800 600 && pass "the picture is whole again after a window covered it" ||
                fail "after a covering window (see $WORK/exposed.ppm)"
        else
            skip "xmessage is not installed (Debian: x11-utils): no covering window"
        fi
        # Keys typed with Alt held, and F10, are system keys: the program leaves them alone.
        key alt+b alt+1
        shot altkeys style 1 800 600 && pass "Alt+B and Alt+1 change neither style nor mode" ||
            fail "Alt+B or Alt+1 acted (see $WORK/altkeys.ppm)"
        key alt+space alt+Escape F10
        alive && pass "Alt+Space, Alt+Esc and F10 leave it running" || fail "ended on Alt+Space, Alt+Esc or F10"
        xdotool mousemove_relative 1 0
        sleep 0.3
        alive && pass "a one-pixel mouse step does not end it" || fail "ended on a one-pixel step"
        key 1
        alive && pass "mode switch to 320x200 makes no mouse jump" || fail "ended on the mode switch"
        shot mode1 style 1 320 200 && pass "key 1: 320x200 fills the 4:3 screen, panel shows 320 200" ||
            fail "320x200 picture (see $WORK/mode1.ppm)"
        xdotool mousemove_relative 1 0
        sleep 0.2
        xdotool mousemove_relative 2 0
        sleep 0.3
        alive && pass "one-pixel steps in 320x200 do not end it" || fail "ended on small steps after the switch"
        xdotool mousemove 600 500
        wait_app 5
        [ "$APP_RC" = 0 ] && pass "a mouse jump ends it with exit code 0" ||
            fail "mouse jump: exit code $APP_RC"
    else
        fail "no window appeared (stderr: $(head -c 300 "$WORK/main.err"))"
    fi

    xdotool mousemove 400 300
    if start_x_app esc; then
        key Escape
        wait_app 5
        [ "$APP_RC" = 0 ] && pass "Esc ends it with exit code 0" || fail "Esc: exit code $APP_RC"
    else
        fail "no window for the Esc run"
    fi

    # Alt+F4 closes the window as Windows' default window procedure does,
    # with no window manager to ask.
    xdotool mousemove 400 300
    if start_x_app altf4; then
        key alt+F4
        wait_app 2
        [ "$APP_RC" = 0 ] && pass "Alt+F4 ends it with exit code 0, no window manager running" ||
            fail "Alt+F4: exit code $APP_RC (124: still running)"
    else
        fail "no window for the Alt+F4 run"
    fi

    # As on most virtual machines: the server offers direct rendering, the
    # OpenGL renderer made for the texture turns out to run on the CPU, and
    # is dropped for the window's own framebuffer.
    if [ -z "${VELKARO_PRESENTER:-}" ]; then
        xdotool mousemove 100 100
        if start_x_app dri VELKARO_DIRECT_RENDERING=1; then
            grep -qE 'libGL|libGLX' "/proc/$APP_PID/maps" && pass "with direct rendering OpenGL is tried first" ||
                fail "with VELKARO_DIRECT_RENDERING=1 OpenGL was never loaded"
            shot dri start && pass "then the framebuffer shows the cards on black" ||
                fail "start screen after the OpenGL renderer was dropped (see $WORK/dri.ppm)"
            key b
            shot dri-style1 style 1 800 600 && pass "and keeps showing what changes: B, panel shows 800 600" ||
                fail "style 1 after the OpenGL renderer was dropped (see $WORK/dri-style1.ppm)"
            key Escape
            wait_app 5
            [ "$APP_RC" = 0 ] || fail "direct rendering run: exit code $APP_RC"
        else
            fail "no window with VELKARO_DIRECT_RENDERING=1 (stderr: $(head -c 300 "$WORK/dri.err"))"
        fi
    fi

    # SIGTERM and a hang-up (the terminal or the session closing) reach the
    # window as WM_CLOSE.
    for sig in TERM HUP; do
        if start_x_app "sig$sig"; then
            kill -"$sig" "$APP_PID"
            wait_app 1
            [ "$APP_RC" = 0 ] && pass "SIG$sig closes the window within 1 s: exit code 0" ||
                fail "SIG$sig: exit code $APP_RC (124: still running after 1 s)"
        else
            fail "no window for the SIG$sig run"
        fi
    done

    # The fatal message: SDL shows its box from a child process and waits for
    # it, pumping nothing. A signal still ends the program within a second,
    # with the status of a display that could not be brought up, and the box
    # goes with it. The box is SDL's window named Velkaro without a class
    # (the program's own, hidden by then, has one).
    box_windows() {
        local w
        for w in $(xwininfo -root -tree 2>/dev/null | awk '/"Velkaro": \(\)/ {print $1}'); do
            xwininfo -id "$w" 2>/dev/null | grep -q IsViewable && echo "$w"
        done
    }
    for sig in TERM HUP; do
        (cd "$WORK/run" && exec env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 VELKARO_FAULT=CreateSurface "$BIN" \
            >"$WORK/box$sig.out" 2>"$WORK/box$sig.err") &
        APP_PID=$!
        for i in $(seq 50); do [ -n "$(box_windows)" ] && break; sleep 0.1; done
        if [ -n "$(box_windows)" ]; then
            kill -"$sig" "$APP_PID"
            wait_app 1
            sleep 0.2
            [ "$APP_RC" = 1 ] && [ -z "$(box_windows)" ] && grep -q 'could not be brought up' "$WORK/box$sig.err" &&
                pass "SIG$sig with the fatal message box up ends it within 1 s with 1, the box gone" ||
                fail "SIG$sig with the message box up: exit code $APP_RC (124: still running after 1 s), boxes: $(box_windows)"
        else
            fail "VELKARO_FAULT=CreateSurface showed no message box (stderr: $(head -c 300 "$WORK/box$sig.err"))"
            wait_app 0
        fi
    done
    stop_x
else
    fail "could not start Xvfb at 800x600"
fi

# --- 1920x1200: a 16:10 screen, so the 4:3 picture gets bars --------------
if start_x 1920x1200; then
    xdotool mousemove 960 600
    if start_x_app wide; then
        key b
        key shift+b
        key KP_1
        shot wide-style2 style 2 800 600 &&
            pass "Shift+B acts as B, keypad 1 does nothing, 800x600 scaled between bars" ||
            fail "style 2 at 800x600 on 1920x1200 (see $WORK/wide-style2.ppm)"
        key 1
        shot wide-mode1 style 2 320 200 && pass "320x200 shown as 4:3 between bars" ||
            fail "320x200 on 1920x1200 (see $WORK/wide-mode1.ppm)"
        key space
        wait_app 5
        [ "$APP_RC" = 0 ] && pass "Space ends it with exit code 0" || fail "Space: exit code $APP_RC"
    else
        fail "no window at 1920x1200 (stderr: $(head -c 300 "$WORK/wide.err"))"
    fi
    stop_x
else
    fail "could not start Xvfb at 1920x1200"
fi

# --- 1200x700: 1024x768 shown smaller than its mode ----------------------
# One screen pixel is more than one mode pixel here; a nudge must still never
# read as a jump, and a jump must still end it.
if start_x 1200x700; then
    xdotool mousemove 300 300
    if start_x_app small; then
        key 7
        alive && pass "key 7 on 1200x700: the switch to 1024x768 makes no mouse jump" ||
            fail "ended on the switch to 1024x768 at 1200x700"
        # A nudge: one step at a time, slower than a frame.
        steps=()
        for i in $(seq 30); do steps+=(mousemove_relative 1 0 sleep 0.05); done
        for i in $(seq 20); do steps+=(mousemove_relative 0 1 sleep 0.05); done
        for i in $(seq 10); do steps+=(mousemove_relative -- -1 0 sleep 0.05); done
        xdotool "${steps[@]}"
        sleep 0.5
        alive && pass "60 one-pixel steps 50 ms apart over 1024x768 on 1200x700 do not end it" ||
            fail "ended during one-pixel steps over 1024x768 on 1200x700"
        xdotool mousemove_relative 12 0
        wait_app 5
        [ "$APP_RC" = 0 ] && pass "then a jump ends it with exit code 0" || fail "jump at 1200x700: exit code $APP_RC"
    else
        fail "no window at 1200x700 (stderr: $(head -c 300 "$WORK/small.err"))"
    fi
    stop_x
else
    fail "could not start Xvfb at 1200x700"
fi

# --- the X server goes away under it -----------------------------------------
if start_x 800x600; then
    xdotool mousemove 100 100
    if start_x_app lost; then
        stop_pid "$XVFB_PID"
        XVFB_PID=
        wait_app 2
        [ "$APP_RC" = 0 ] && pass "the X server ending ends it within 2 s with exit code 0" ||
            fail "X server gone: exit code $APP_RC (124: still running after 2 s)"
    else
        fail "no window for the lost-display run"
    fi
    stop_x
else
    fail "could not start Xvfb for the lost-display run"
fi

# --- no display ------------------------------------------------------------
(cd "$WORK/run" && exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 timeout 20 "$BIN" \
    >"$WORK/nodisplay.out" 2>"$WORK/nodisplay.err")
rc=$?
[ "$rc" = 1 ] && pass "without a display it exits with code 1" || fail "without a display: exit code $rc"
if grep -q 'DirectDrawCreate' "$WORK/nodisplay.err" && grep -q 'Программа прервана' "$WORK/nodisplay.err" &&
    grep -q '^velkaro: the display could not be brought up' "$WORK/nodisplay.err"; then
    pass "without a display the message names DirectDrawCreate on stderr, with a line in English"
else
    fail "stderr without a display: $(head -c 300 "$WORK/nodisplay.err")"
fi

finish
