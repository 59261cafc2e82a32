#!/usr/bin/env bash
# The screen saver (/s) under Wine with the pointer moved as hands move it,
# through XTEST at precise rates (xmotion), on a 1920x1080 and an 800x600
# screen: a 1 kHz stream of one-pixel steps and a 125 Hz one each end it
# within a second; 200 one-pixel steps 50 ms apart (1920x1080), or ten 100 ms
# apart (800x600), leave it running, and a jump then ends it (0). Under
# openbox: without a window manager Wine waits 2 s for one to take the hidden
# window away before the process may end.
#   wine_scr_rates_e2e.sh <velkaro.scr> <work folder> <xmotion binary>
# Prints PASS/FAIL lines; exits 1 on any failure, 77 when a tool is missing.
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/checks.sh"
source "$HERE/driver_wine.sh"
wine_arguments "<velkaro.scr> <work folder> <xmotion binary>" "xvfb, openbox, wmctrl" "Xvfb openbox wmctrl" "$@"
XMOTION=${MORE[0]:-}

# Each run from the same place, with room for 400 steps to the right.
hand_start() {
    xdotool mousemove 150 200
    start_program "$WORK/$1.log" "$SCR" /s
    wait_window '^Velkaro$' 60 >/dev/null && sleep 1
}
hand_stop() { stop_program; }

for size in 1920x1080 800x600; do
    if [ "$size" = 1920x1080 ]; then
        wine_session_start ${size}x24
        set_virtual_desktop off
    else
        # A new server of the new size for the same prefix.
        session_end
        wine_session_start ${size}x24
    fi
    wine_window_manager
    if [ "$size" = 1920x1080 ]; then
        hand_rates "/s on $size" 200 50000 60 "$XMOTION"
    else
        hand_rates "/s on $size" 10 100000 60 "$XMOTION"
    fi
done

finish
