#!/usr/bin/env bash
# velkaro over SDL2 in Xvfb with the pointer moved as hands move it, through
# XTEST at precise rates (xmotion): on 1920x1080 and on 800x600, a 1 kHz
# stream of one-pixel steps and a 125 Hz one each end it within a second;
# 200 one-pixel steps 50 ms apart leave it running, and a jump then ends it.
#
#   sdl_rates_e2e.sh <velkaro binary> <xmotion binary> <work folder>
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/checks.sh"
. "$HERE/driver_x.sh"
e2e_paths "<velkaro binary> <xmotion binary> <work folder>" BIN XMOTION -- "$@"
need_tools "xvfb, xdotool, x11-utils" Xvfb xdotool xdpyinfo

# Each run from the same place, with room for 400 steps to the right.
hand_start() {
    xdotool mousemove 150 200
    start_x_app "$1"
}
hand_stop() {
    [ -n "$APP_PID" ] && stop_pid "$APP_PID"
    APP_PID=
}

for size in 1920x1080 800x600; do
    x_start "$size" || continue
    hand_rates "$size" 200 50000 60 "$XMOTION"
    x_stop
done

finish
