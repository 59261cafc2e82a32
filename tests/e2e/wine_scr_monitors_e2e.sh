#!/usr/bin/env bash
# The screen saver on two monitors under Wine, in a private Xorg server
# (xorg_monitors.sh: the primary 1024x768, another 800x600 left of it, at a
# negative origin for Windows) and a private Wine prefix:
#   wine_scr_monitors_e2e.sh <velkaro.scr> <work folder>
# /s: the program's window covers the primary monitor and shows the picture
# scaled to it, a black window covers the other, the screen and its monitors
# keep their modes; the mouse on the other monitor ends it as on the main
# one (one-pixel steps do not, a jump does); keys end it wherever the
# pointer is.
# Prints PASS/FAIL lines; exits 1 on any failure, 77 when a tool is missing
# or Xorg cannot be run (it needs root).
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/checks.sh"
source "$HERE/driver_wine.sh"
wine_arguments "<velkaro.scr> <work folder>" "xserver-xorg-core, x11-xserver-utils, imagemagick, python3" "Xorg xrandr import convert python3" "$@"
[ -f /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
    skip_script "Xorg's dummy driver not found (Debian: xserver-xorg-video-dummy)"
[ "$(id -u)" = 0 ] || skip_script "Xorg with the dummy driver needs root"

source "$HERE/xorg_monitors.sh"

wine_session_start --server xorg_two_monitors_start
set_virtual_desktop off
# What nothing may change.
SCREEN=$(xdpyinfo | awk '/dimensions:/ { print $2 }')
MONITORS=$(xrandr --listmonitors)

# The visible windows named Velkaro, as "WxH+X+Y" sorted; the two expected
# within the time.
velkaro_windows() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Velkaro$' 2>/dev/null); do
        xdotool getwindowgeometry "$id" 2>/dev/null |
            awk '/Position:/ { split($2, p, ",") } /Geometry:/ { print $2 "+" p[1] "+" p[2] }'
    done | sort | tr '\n' ' '
}
WANTED="1024x768+800+0 800x600+0+0 "
wait_two_windows() { # <seconds>
    local i
    for i in $(seq 1 $(($1 * 5))); do
        [ "$(velkaro_windows)" = "$WANTED" ] && return 0
        sleep 0.2
    done
    return 1
}

# Style 1 of the 800x600 picture on the primary, scaled to all of its
# 1024x768 (4:3, no bars), and not a lit pixel on the other monitor.
primary_style1_other_black() { # <shot>
    local lit
    lit=$(convert "$1" -crop 800x600+0+0 +repage -format '%[fx:maxima]' info: 2>/dev/null)
    if [ "$lit" != 0 ]; then
        echo "the other monitor is not black (brightest channel $lit)"
        return 1
    fi
    check_scaled 1024x768+800+0 1 800 600 "$1"
}

modes_stay() {
    local dims
    dims=$(xdpyinfo | awk '/dimensions:/ { print $2 }')
    if [ "$dims" = "$SCREEN" ] && [ "$(xrandr --listmonitors)" = "$MONITORS" ]; then
        pass "/s on two monitors: the screen stays $SCREEN and both monitors keep their modes"
    else
        fail "/s on two monitors: the screen is $dims, monitors: $(xrandr --listmonitors | tr '\n' ' ')"
    fi
}

# Run 1: the picture on the primary, the mouse on the other monitor.
xdotool mousemove 810 10  # the primary's 10,10
start_program "$WORK/run1.log" "$SCR" /s
if wait_two_windows 60; then
    pass "/s on two monitors: the program's window covers the primary (1024x768), a second window the other (800x600 at -800,0)"
    xdotool key b
    expect_shot root "$WORK/style1.png" 10 "/s on two monitors: B: style 1 scaled to the primary, the other monitor black" \
        primary_style1_other_black
    modes_stay
    steps_keep_it "/s on two monitors, moved onto the other monitor" \
        mousemove 400 300 sleep 0.5 mousemove_relative 1 0 sleep 0.5 mousemove_relative 0 1
    xdotool mousemove 200 100
    expect_exit_zero "/s on two monitors: a mouse jump on the other monitor" 10
else
    fail "/s on two monitors: the windows are \"$(velkaro_windows)\", not \"$WANTED\" (log: $WORK/run1.log)"
fi
stop_program

# Run 2: a key ends it while the pointer rests on the other monitor.
xdotool mousemove 400 300
start_program "$WORK/run2.log" "$SCR" /s
if wait_two_windows 60; then
    sleep 1
    xdotool key Escape
    expect_exit_zero "/s on two monitors: Esc with the pointer on the other monitor" 10
else
    fail "/s on two monitors: no windows for the Esc run (log: $WORK/run2.log)"
fi
stop_program

# Runs 3 and 4: a jump along one axis only, on the other monitor, ends it.
straight_jump_ends_it() { # <which way> <dx> <dy>
    xdotool mousemove 400 300
    start_program "$WORK/jump-$1.log" "$SCR" /s
    if wait_two_windows 60; then
        sleep 1
        xdotool mousemove_relative 1 0
        sleep 0.5
        xdotool mousemove_relative -- "$2" "$3"
        expect_exit_zero "/s on two monitors: a jump $1 on the other monitor" 10
    else
        fail "/s on two monitors: no windows for the jump $1 (log: $WORK/jump-$1.log)"
    fi
    stop_program
}
straight_jump_ends_it "straight across" 40 0
straight_jump_ends_it "straight down" 0 40

finish
