#!/usr/bin/env bash
# velkaro over SDL2 under a window manager (openbox in Xvfb): the window
# covers the screen, drawing stops while another window has the focus and
# goes on when it comes back, and the manager's close request ends it. The
# frame total is read from screenshots of the counter panel; inactive, the
# program's share of a core is measured beside a busy loop's; Alt let go in
# another window is not held for the program.
#
#   sdl_wm_e2e.sh <velkaro binary> <work folder>
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/checks.sh"
. "$HERE/driver_x.sh"
e2e_paths "<velkaro binary> <work folder>" BIN -- "$@"
need_tools "xvfb, openbox, wmctrl, x11-utils, xdotool, imagemagick, python3" \
    Xvfb openbox wmctrl xmessage xwininfo xdotool import xdpyinfo python3

OTHER_PID=
session_pids OTHER_PID

# An 800x600 screen shows the program's picture pixel for pixel.
x_start 800x600 wm || finish

# Waits up to 3 seconds for window $1 to have the focus.
wait_focus() {
    for _ in $(seq 30); do
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# The frame total the panel shows now; empty when it cannot be read.
shot_no=0
total() {
    shot_no=$((shot_no + 1))
    grab "shot-$shot_no" && panel_of "$WORK/shot-$shot_no.ppm" 800 600 | awk '$3 == 800 && $4 == 600 { print $2 }'
}

# Reads the total twice, 1.2 s apart: check_totals goes|stops <what>.
check_totals() {
    local t1 t2 ok=no
    t1=$(total)
    sleep 1.2
    t2=$(total)
    if [ -n "$t1" ] && [ -n "$t2" ]; then
        [ "$1" = goes ] && [ "$t2" -gt "$t1" ] && ok=yes
        [ "$1" = stops ] && [ "$t2" = "$t1" ] && ok=yes
    fi
    [ "$ok" = yes ] && pass "$2 ($t1, then $t2)" || fail "$2: totals ${t1:-unread}, ${t2:-unread} (see $WORK/shot-*.ppm)"
}

xdotool mousemove 300 190
# Generous: with the other suites beside it the machine may be busy.
if ! SHOWN_LIMIT=30 start_x_app app; then
    fail "no window appeared (program $(alive && echo running || echo ended); windows: $(xwininfo -root -children \
        2>/dev/null | grep -o '"[^"]*"' | tr '\n' ' '); stderr: $(head -c 300 "$WORK/app.err"))"
    finish
fi
app=$(xdotool search --onlyvisible --name '^Velkaro$' | head -n1)

geometry=$(xwininfo -id "$app" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }')
[ "$geometry" = "0 0 800 600" ] && pass "the window covers the 800x600 screen" ||
    fail "window at x y width height = $geometry under openbox"

xdotool key b
sleep 0.5
check_totals goes "the panel's total goes on while the program has the focus"

# Top left, clear of the panel and of the parked cursor. Alt goes down
# here and up in the other window: the program must not keep it held.
xmessage -geometry +0+0 "another window" >/dev/null 2>&1 &
OTHER_PID=$!
xdotool keydown alt
if other=$(wait_window '^xmessage$' 5) && wmctrl -i -a "$other" && wait_focus "$other"; then
    xdotool keyup alt
    sleep 0.3
    check_totals stops "the panel's total stops while an xmessage window has the focus"
    # Inactive it waits for input: its share of a core beside a busy loop's
    # in the same seconds, a figure that holds on a loaded machine. Waking
    # at the frame rate costs a few hundredths of it; spinning, about 1.
    expect_idle "inactive, over 3 s," "$APP_PID" 3
else
    fail "the xmessage window did not get the focus"
fi

if wmctrl -a Velkaro && wait_focus "$app"; then
    sleep 0.3
    check_totals goes "after wmctrl -a Velkaro the total goes on"
    xdotool key b
    for _ in $(seq 10); do
        grab after-focus
        result=$(python3 "$HERE/screen_oracle.py" screen "$WORK/after-focus.ppm" 2 800 600) && ok=yes || ok=no
        [ $ok = yes ] && break
        sleep 0.5
    done
    [ $ok = yes ] && pass "Alt released in another window: B back in the program is a plain key (style 2: $result)" ||
        fail "B after Alt was released in another window: not style 2: $result (see $WORK/after-focus.ppm)"
else
    fail "wmctrl -a Velkaro did not give it the focus"
fi

if alive; then
    wmctrl -c Velkaro
    expect_end 0 5 "wmctrl -c Velkaro ends it"
else
    fail "it ended before wmctrl -c Velkaro"
fi

finish
