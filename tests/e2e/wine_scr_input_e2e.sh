#!/usr/bin/env bash
# The screen saver at a size people have, and its preview's quiet ends,
# under Wine in a private Xvfb server and prefix:
#   wine_scr_input_e2e.sh <velkaro.scr> <work folder>
# /s on a 1200x700 screen in mode 1024x768 (key 7), the picture shown
# smaller than its mode: 300 one-pixel mouse steps do not end it, a jump
# does (0). The preview in the probe's own window: its host sending it
# WM_CLOSE ends it (0), and a host of zero size ends it at once (0); neither
# shows a message box.
# Prints PASS/FAIL lines; exits 1 on any failure, 77 when a tool is missing.
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/checks.sh"
source "$HERE/driver_wine.sh"
wine_arguments "<velkaro.scr> <work folder>" xvfb "Xvfb" "$@"
need_files "$PROBE"

SW=1200 SH=700
wine_session_start ${SW}x${SH}x24
set_virtual_desktop off

# A message box of the program's is a dialog window captioned Velkaro.
no_box() { # <label>
    if winedbg --command "info wnd" 2>/dev/null | awk '$2 == "#32770"' | grep -q .; then
        fail "$1: a message box is up"
    else
        pass "$1: no message box"
    fi
}

# Steps of one screen pixel across the 933x700 picture of 1024x768 (at x 133):
# 150 right, then 150 down, 100 ms apart: Windows merges the moves that come
# between two reads of the queue into one message, as it would a fast hand.
one_pixel_walk() { # <label>
    local i dx step=0
    for dx in "1 0" "0 1"; do
        for i in $(seq 1 15); do
            local moves=()
            for _ in $(seq 1 10); do moves+=(mousemove_relative -- $dx sleep 0.1); done
            xdotool "${moves[@]}"
            step=$((step + 10))
            if ! still_running; then
                fail "$1: ended within one-pixel steps $((step - 9)) to $step"
                return
            fi
        done
    done
    sleep 1
    if still_running; then pass "$1: 300 one-pixel steps do not end it"; else fail "$1: ended after 300 one-pixel steps"; fi
}

xdotool mousemove 300 200
start_program "$WORK/s-1024.log" "$SCR" /s
if window=$(wait_window '^Velkaro$' 60) && [ "$(window_size "$window")" = ${SW}x${SH} ]; then
    sleep 1
    xdotool key 7
    sleep 2
    one_pixel_walk "/s, 1024x768 on ${SW}x${SH}"
    xdotool mousemove 900 600
    expect_exit_zero "/s, 1024x768 on ${SW}x${SH}: a mouse jump" 10
else
    fail "/s: no ${SW}x${SH} window named Velkaro within a minute (log: $WORK/s-1024.log)"
fi
stop_program

# The probe hosts the preview in a window of its own and, after 4 s, sends
# the preview WM_CLOSE; the host stays.
start_program "$WORK/probe-close.log" "$PROBE" 200 150 4 close
if wait_window '^Velkaro preview host$' 60 >/dev/null; then
    if window_handle VelkaroPreview 10 >/dev/null; then pass "/p: preview window up"; else fail "/p: no preview window"; fi
    expect_exit_zero "/p: WM_CLOSE from its host" 15
    no_box "/p: WM_CLOSE"
else
    fail "/p: no probe host window (log: $WORK/probe-close.log)"
fi
stop_program

# A host of no size: nothing to show the picture in.
start_program "$WORK/probe-empty.log" "$PROBE" 0 0 30
code=$(wait_exit 20)
no_box "/p: a host of zero size"
if [ "$code" = 0 ]; then pass "/p: a host of zero size ends it with exit code 0"; else fail "/p: a host of zero size: exit code $code"; fi
stop_program

finish
