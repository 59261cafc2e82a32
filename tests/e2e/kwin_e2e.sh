#!/usr/bin/env bash
# velkaro natively on Wayland under KWin, KDE Plasma's compositor, with its
# virtual back end at 125 % and 150 % (1280x800 logical pixels;
# driver_wayland.sh): the protocol log shows one buffer pixel per device
# pixel and a viewport back to the window's logical size on a full-screen
# window; KWin's own screenshot, in device pixels, shows the picture
# pixel-exact, after motion every pixel as the program's own frames, and the
# panel's frame rate near the refresh; keys and the mouse end it (KDE's fake
# input); swayidle starts it by the README's Plasma line. Skipped where
# kwin_wayland is missing or does not start.
#
#   kwin_e2e.sh <velkaro> <wl_input> <velkaro-capture> <work folder>
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/checks.sh"
. "$HERE/driver_wayland.sh"
e2e_start 4 "<velkaro> <wl_input> <velkaro-capture> <work folder>" "$@"
need_tools "kwin-wayland" kwin_wayland
need_tools "dbus, python3, util-linux, imagemagick" dbus-run-session python3 setpriv convert
CAPTURE=$3
wl_setup "$1" "$2"
kwin_setup
SHOTS=1
/usr/bin/python3 -c 'import dbus' 2>/dev/null || SHOTS=
KEY_ESC=1 KEY_B=48
# KWin under load can hand two steps sent 50 ms apart to the program in one
# read, a jump of two pixels by the program's rule.
STEP_GAP=0.2

# The screenshot in device pixels, checked as wl_shot does.
shot() { # <name> <check> [arguments]
    if wl_shot "$1" "" "${@:2}" && [ "$(cat "$WORK/$1.grim")" = "$DEVICE" ]; then
        return 0
    fi
    echo "    screenshot size: $(cat "$WORK/$1.grim")"
    return 1
}

# swayidle by the README's Plasma line (ext-idle-notify), with 2 s for 300:
# starts it after the idle time, input ends it with 0, and the next idle
# period starts it again.
idle_run() {
    idle_wrap
    idle_readme '^ *swayidle .*velkaro.*&$' || { fail "no Plasma swayidle line in the README"; return; }
    (as_user env PATH="$SHARED/wrap:/usr/bin:/bin" "${IDLE_ARGS[@]}" >"$WORK/swayidle.log" 2>&1) &
    IDLE_PID=$!
    if within 100 idle_running 1; then
        pass "swayidle starts it on KWin after 2 s without input"
        sleep 1
        input move 40 0
        within 50 test -s "$SHARED/run/saver-rc"
        [ "$(idle_rc)" = 0 ] && pass "swayidle on KWin: input ends it with 0" ||
            fail "swayidle on KWin: exit code '$(idle_rc)' after input"
        within 100 idle_running 2 && pass "swayidle on KWin: the next idle period starts it again" ||
            fail "swayidle on KWin: not started again ($(cat "$WORK/swayidle.log"))"
    else
        fail "swayidle did not start it on KWin ($(cat "$WORK/swayidle.log") $(cat "$SHARED/run/saver.log" 2>/dev/null))"
    fi
    cp "$SHARED/run/saver.log" "$WORK/saver.log" 2>/dev/null
}

# --- 125 % and 150 %: sharpness, full screen, keys and the mouse ------------
for scale in 1.25:150:1600:1000 1.5:180:1920:1200; do
    IFS=: read -r factor scale120 dw dh <<<"$scale"
    DEVICE="$dw $dh"
    pct=$((scale120 * 100 / 120))
    if ! kwin_start "$factor" || ! wl_input_start "kwin-$factor"; then
        fail "at $pct %: KWin did not start: $(tail -n 3 "$WORK/kwin-$factor.log")"
        session_end
        continue
    fi
    pass "at $pct %: KWin runs with its virtual back end"
    if wl_app_start "main-$pct"; then
        grep -q "presenter wayland on wayland" "$WORK/main-$pct.err" &&
            pass "at $pct %: SDL's Wayland driver and the Wayland presenter" ||
            fail "at $pct %: presenter reported: $(grep -a '^velkaro' "$WORK/main-$pct.err" | head -3)"
        if [ -n "$SHOTS" ]; then
            shot "start-$pct" hosted 0 0 "$dw" "$dh" && pass "at $pct %: the start picture pixel-exact on the ${dw}x${dh} output" ||
                fail "at $pct %: start picture (see $WORK/start-$pct.ppm)"
        fi
        key $KEY_B
        if [ -n "$SHOTS" ]; then
            shot "style1-$pct" style 1 800 600 &&
                pass "at $pct %: B: style 1 with the panel, pixel-exact on the ${dw}x${dh} output" ||
                fail "at $pct %: style 1 (see $WORK/style1-$pct.ppm)"
        fi
        steps_keep "at $pct %" 5 "1 0" "0 1"
        jump_ends "at $pct %" 40
        python3 "$HERE/wayland/scale_check.py" "$WORK/main-$pct.err" "$scale120" 1280 800 "$dw" "$dh" \
            >"$WORK/scale-$pct.txt" &&
            pass "at $pct %: ${dw}x${dh} buffers, viewport to 1280x800, full screen (protocol log)" ||
            { fail "at $pct %: protocol log (see $WORK/scale-$pct.txt)"; sed 's/^/    /' "$WORK/scale-$pct.txt"; }
        python3 "$HERE/wayland/wire_check.py" "$WORK/main-$pct.err" "$dw" "$dh" >"$WORK/wire-$pct.txt" &&
            pass "at $pct %: only what changed reaches KWin, in buffers it does not hold, once a frame" ||
            { fail "at $pct %: what KWin got (see $WORK/wire-$pct.txt)"; sed 's/^/    /' "$WORK/wire-$pct.txt"; }
    else
        fail "at $pct %: no window (stderr: $(grep -a -v '^\[' "$WORK/main-$pct.err" | head -c 300))"
    fi
    # Without its protocol log, which would slow it.
    if WL_DEBUG= wl_app_start "esc-$pct"; then
        if [ -n "$SHOTS" ]; then
            key $KEY_B
            sleep 3
            # KWin's software compositing of the whole output can cost it a
            # core on its own, which then sets the pace: the rate is a figure.
            moved_checks "at $pct %"
        fi
        key $KEY_ESC
        wait_app 5
        [ "$APP_RC" = 0 ] && pass "at $pct %: Esc ends it with exit code 0" || fail "at $pct %: Esc: exit code $APP_RC"
    else
        fail "at $pct %: no window for the Esc run"
    fi
    [ "$pct" = 125 ] && idle_run
    session_end
done
[ -n "$SHOTS" ] || skip "screenshots: python3-dbus is not installed"

finish
