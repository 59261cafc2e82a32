#!/usr/bin/env bash
# What the screen saver (/s) shows and what it costs at rest, under Wine on a
# 1200x700 screen (800x600 scaled to 933x700 between bars) under openbox:
#   wine_scr_frames_e2e.sh <velkaro.scr> <work folder> <velkaro-capture>
# In style 1 the panel shows the display's rate (at least 45 frames a
# second). Another window takes the focus: the program stops drawing, the
# screen then holds the capture tool's frame of the total its panel shows,
# to the pixel (a screenshot of a running program can hold part of a frame),
# and it takes under a tenth of what a busy loop gets in the same seconds.
# Prints PASS/FAIL lines; exits 1 on any failure, 77 when a tool is missing.
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/checks.sh"
source "$HERE/driver_wine.sh"
wine_arguments "<velkaro.scr> <work folder> <velkaro-capture>" "xvfb, imagemagick, openbox, wmctrl, python3" "Xvfb import openbox wmctrl xmessage python3" "$@"
CAPTURE=${MORE[0]:-}

W=800 H=600
wine_session_start 1200x700x24
set_virtual_desktop off
wine_window_manager

xdotool mousemove 300 200
if program_shown /s "$WORK/s.log" '^Velkaro$' -- "$SCR" /s; then
    wmctrl -i -a "$WINDOW"
    sleep 0.5
    xdotool key b
    sleep 5
    expect_rate "/s, style 1, paced" "$WINDOW" "$WORK/rate.png" $W $H 933x700+133+0
    if pid=$(wine_pid velkaro.scr); then
        focus_elsewhere
        sleep 1
        shoot "$WINDOW" "$WORK/inactive-1.png"
        expect_idle "/s inactive (another window has the focus)" "$pid" 5
        shoot "$WINDOW" "$WORK/inactive-2.png"
        first=$(panel_of "$WORK/inactive-1.png" $W $H 933x700+133+0 | cut -d" " -f2)
        last=$(panel_of "$WORK/inactive-2.png" $W $H 933x700+133+0 | cut -d" " -f2)
        if [ -n "$last" ] && [ "$first" = "$last" ]; then
            pass "/s inactive: it stops drawing at frame $last"
            if result=$(frame_matches "$WORK/inactive-2.png" "$CAPTURE" "$last" $W $H f1:b) ||
                { shoot "$WINDOW" "$WORK/inactive-3.png" &&
                    result=$(frame_matches "$WORK/inactive-3.png" "$CAPTURE" "$last" $W $H f1:b); }; then
                pass "/s after $last frames: the screen holds $result"
            else
                fail "/s after $last frames: $result (screenshot $WORK/inactive-3.png)"
            fi
        else
            fail "/s inactive: the panel read '${first:-nothing}', then '${last:-nothing}' (screenshots $WORK/inactive-*.png)"
        fi
    else
        fail "/s: no process named velkaro.scr in our prefix"
    fi
fi
stop_program

finish
