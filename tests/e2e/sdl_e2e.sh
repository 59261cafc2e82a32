#!/usr/bin/env bash
# velkaro over SDL2 in real X servers (Xvfb): keys and mouse through XTEST,
# the screen read back and compared with what the program must show and with
# the capture tool's frames; the frame rate read from the panel; signals,
# the fatal message, a display that goes away and none at all.
#
#   sdl_e2e.sh <velkaro binary> <velkaro-capture binary> <work folder>
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/checks.sh"
. "$HERE/driver_x.sh"
e2e_paths "<velkaro binary> <velkaro-capture binary> <work folder>" BIN CAPTURE -- "$@"
need_tools "xvfb, xdotool, imagemagick, x11-utils, python3" Xvfb xdotool import xdpyinfo python3

# Cards moved a few hundred frames in: the screen is the capture's frame of
# the total the panel shows, and the panel counts at the display's pace (the
# program paces itself to 60 Hz; 45 or less is a fraction of it, unless the
# machine leaves it too little CPU: then it runs about as much as a busy
# loop beside it).
motion_checks() { # <name> <label> <style> <capture key...>
    local name=$1 label=$2
    shift 2
    if matches_capture "$name" "$@"; then
        pass "$label: the capture's frame $SHOT_TOTAL outside the cards, after motion"
    else
        fail "$label: not the capture's frame ${SHOT_TOTAL:-(panel unread)}: $(cat "$WORK/$name.txt" 2>/dev/null)" \
            "(see $WORK/$name.ppm)"
    fi
    if [ -n "$SHOT_RATE" ] && [ "$SHOT_RATE" -gt 45 ] && [ "$SHOT_RATE" -le 75 ]; then
        pass "$label: the panel counts $SHOT_RATE frames a second"
    elif [ -z "$SHOT_RATE" ] || [ "$SHOT_RATE" -gt 75 ] || ! share_beside_busy "$APP_PID" 2; then
        fail "$label: the panel counts ${SHOT_RATE:-(unread)} frames a second, not about 60"
    elif awk -v r="$SHARE_RATIO" 'BEGIN { exit !(r < 0.5) }'; then
        # Slow while it sleeps most of the time: the pacing waits too long.
        fail "$label: the panel counts $SHOT_RATE frames a second, not about 60, with $SHARE_RATIO of a busy" \
            "loop's CPU time"
    else
        skip "$label: $SHOT_RATE frames a second, short of CPU on this machine ($SHARE_RATIO of a busy loop's" \
            "CPU time)"
    fi
}

# The panel's total at 800x600, shown pixel for pixel.
total_now() {
    grab "$1" && panel_of "$WORK/$1.ppm" 800 600 | awk '{ print $2 }'
}

# --- 800x600: the program's own size, pixel for pixel ---------------------
if x_start 800x600; then
    touch "$WORK/run/debug.log"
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
            stop_pid "$cover"
            sleep 0.5
            shot exposed style 1 800 600 && pass "the picture is whole again after a window covered it" ||
                fail "after a covering window (see $WORK/exposed.ppm)"
        else
            skip "xmessage is not installed (Debian: x11-utils): no covering window"
        fi
        sleep 2
        motion_checks motion "800x600" 1 b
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
        expect_end 0 5 "a mouse jump ends it"
    else
        fail "no window appeared (stderr: $(head -c 300 "$WORK/main.err"))"
    fi

    # Each way out by a key, the window manager's Alt+F4 done by the
    # program itself as Windows' default window procedure does, with no
    # window manager to ask.
    for run in Escape:5 alt+F4:2; do
        xdotool mousemove 400 300
        if start_x_app "key-${run%:*}"; then
            key "${run%:*}"
            expect_end 0 "${run#*:}" "${run%:*}, no window manager running, ends it"
        else
            fail "no window for the ${run%:*} run"
        fi
    done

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
            expect_end 0 1 "SIG$sig closes the window within 1 s"
        else
            fail "no window for the SIG$sig run"
        fi
    done

    # Started under nohup, the hang-up it was told to ignore stays ignored:
    # the program goes on drawing, and Esc still ends it.
    if start_x_app nohup -- nohup @; then
        key b
        before=$(total_now nohup-before)
        kill -HUP "$APP_PID"
        sleep 1
        after=$(total_now nohup-after)
        if alive && [ -n "$before" ] && [ -n "$after" ] && [ "$after" -gt "$before" ]; then
            pass "under nohup SIGHUP leaves it running and drawing (totals $before, then $after)"
        else
            fail "under nohup, after SIGHUP: running $(alive && echo yes || echo no), totals ${before:-unread}," \
                "${after:-unread} (see $WORK/nohup-*.ppm)"
        fi
        if alive; then
            key Escape
            expect_end 0 5 "under nohup, after SIGHUP, Esc ends it"
        fi
    else
        fail "no window under nohup (stderr: $(head -c 300 "$WORK/nohup.err"))"
    fi

    # The fatal message: SDL shows its box from a child process and waits for
    # it, pumping nothing. A signal still ends the program within a second,
    # with the status of a display that could not be brought up, and the box
    # goes with it.
    for sig in TERM HUP; do
        (cd "$WORK/run" && exec env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 VELKARO_FAULT=CreateSurface "$BIN" \
            >"$WORK/box$sig.out" 2>"$WORK/box$sig.err") &
        APP_PID=$!
        if poll 5 box_up; then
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
    x_stop
fi

# --- 1920x1200: a 16:10 screen, so the 4:3 picture gets bars --------------
if x_start 1920x1200; then
    xdotool mousemove 960 600
    if start_x_app wide; then
        key b
        key shift+b
        key KP_1
        shot wide-style2 style 2 800 600 &&
            pass "Shift+B acts as B, keypad 1 does nothing, 800x600 scaled between bars" ||
            fail "style 2 at 800x600 on 1920x1200 (see $WORK/wide-style2.ppm)"
        sleep 2
        motion_checks wide-motion "800x600 on 1920x1200" 2 b b
        key 1
        shot wide-mode1 style 2 320 200 && pass "320x200 shown as 4:3 between bars" ||
            fail "320x200 on 1920x1200 (see $WORK/wide-mode1.ppm)"
        key space
        expect_end 0 5 "Space ends it"
    else
        fail "no window at 1920x1200 (stderr: $(head -c 300 "$WORK/wide.err"))"
    fi
    x_stop
fi

# --- 1200x700: 800x600 at 7:6, 1024x768 shown smaller than its mode -------
# One screen pixel is more than one mode pixel here; a nudge must still never
# read as a jump, and a jump must still end it.
if x_start 1200x700; then
    xdotool mousemove 300 300
    if start_x_app small; then
        key b
        sleep 3
        motion_checks small-motion "800x600 on 1200x700" 1 b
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
        expect_end 0 5 "then a jump ends it"
    else
        fail "no window at 1200x700 (stderr: $(head -c 300 "$WORK/small.err"))"
    fi
    x_stop
fi

# --- the X server goes away under it -----------------------------------------
if x_start 800x600; then
    if start_x_app lost; then
        stop_pid "$XVFB_PID"
        XVFB_PID=
        expect_end 0 2 "the X server ending ends it within 2 s"
    else
        fail "no window for the lost-display run"
    fi
    x_stop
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
