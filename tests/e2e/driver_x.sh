# shellcheck shell=bash
# The X driver of the end-to-end scripts, sourced after checks.sh: an Xvfb
# screen, with openbox when asked, the Linux program in it, keys and the
# pointer through XTEST, screenshots read through the screen oracle, and
# every process ended by PID with the session.
#
#   x_start <WxH> [wm]     Xvfb of that size as DISPLAY (XVFB_PID), the
#                          pointer parked at 100,100; with wm, openbox too
#                          (WM_PID); fails, with the check failed, when not
#   x_stop                 ends the session's processes; DISPLAY unset
#   start_x_app <name> [NAME=value...] [-- <command line with @>]
#                          the program BIN as APP_PID, its window up
#   key <key...>           typed, then half a second for frames to show them
#   grab <name>            the screen as WORK/<name>.ppm
#   shot <name> <sdl_shotcheck.py arguments...>   the screen checked, taken
#                          again a little later while cards overlap
#   picture_geometry <W> <H> <screen W> <screen H> [<X> <Y>]   where the
#                          picture of W x H lies on a screen (or a window at
#                          X, Y), as WxH+X+Y
#   matches_capture <name> <style> <capture key...>   a screenshot
#                          held against CAPTURE's frame of the panel's total
#   matches_capture_among <name> <style> <geometry> <count>   the same where
#                          no panel tells the total: the capture's frame whose
#                          captions lie where the screen's do
#   box_windows, box_up    SDL's fatal message boxes on the screen; any
XVFB_PID= WM_PID= APP_PID=
session_pids APP_PID WM_PID XVFB_PID

x_start() { # <WxH> [wm]
    local display
    if ! xvfb_start "$1" XVFB_PID display "$WORK/xvfb-$1.log"; then
        fail "could not start Xvfb at $1"
        return 1
    fi
    export DISPLAY=$display
    xdotool mousemove 100 100
    [ "${2:-}" = wm ] || return 0
    openbox >"$WORK/openbox.log" 2>&1 &
    WM_PID=$!
    for _ in $(seq 100); do
        wmctrl -m >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "openbox did not start (see $WORK/openbox.log)"
    return 1
}

x_stop() {
    session_end
    unset DISPLAY
}

# Output in WORK/<name>.out and .err. A command line given after -- runs
# instead, with @ standing for the program (nohup @, @ --root); it must exec
# the program, so that APP_PID is the program's own.
start_x_app() { # <name> [NAME=value...] [-- <command line>]
    local name=$1 assignments=() line=("$BIN") word
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        assignments+=("$1")
        shift
    done
    if [ "${1:-}" = -- ]; then
        line=()
        for word in "${@:2}"; do [ "$word" = @ ] && line+=("$BIN") || line+=("$word"); done
    fi
    (cd "$WORK/run" && exec env -u WAYLAND_DISPLAY -u XSCREENSAVER_WINDOW SDL_VIDEODRIVER=x11 \
        ${assignments[@]+"${assignments[@]}"} "${line[@]}" >"$WORK/$name.out" 2>"$WORK/$name.err") &
    APP_PID=$!
    wait_shown xdotool search --onlyvisible --name '^Velkaro$'
}

key() { xdotool key --delay 50 "$@"; sleep 0.5; }

# The screen as WORK/<name>.ppm (read faster than PNG by the oracle).
grab() { timeout 15 import -window root -depth 8 "ppm:$WORK/$1.ppm" 2>/dev/null; }

CHECK="$E2E_LIB_DIR/sdl_shotcheck.py"
shot() { # <name> <checker arguments...>
    local name=$1
    shift
    for _ in 1 2 3 4; do
        grab "$name"
        python3 "$CHECK" "$1" "$WORK/$name.ppm" "${@:2}" >"$WORK/$name.txt" && return 0
        sleep 0.4
    done
    sed 's/^/    /' "$WORK/$name.txt"
    return 1
}

picture_geometry() { # <W> <H> <screen W> <screen H> [<screen X> <screen Y>]
    python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); from screen_oracle import picture_rect
x, y, w, h = picture_rect(*(int(v) for v in sys.argv[2:6])); at = [int(v) for v in sys.argv[6:8]] or [0, 0]
print("%dx%d+%d+%d" % (w, h, x + at[0], y + at[1]))' "$E2E_LIB_DIR" "$@"
}

# Prints "rate total width height"; nothing when the panel is not readable.

# Takes screenshots until one's panel is readable and the picture matches
# the capture of its total (four tries: a grab can catch a frame half sent);
# the capture presses its keys at its first frame. Only in the mode the
# program starts in: a mode key scatters the cards anew, at a frame no
# screenshot can tell. Sets SHOT_RATE and SHOT_TOTAL from the last reading.
matches_capture() { # <name> <style> <capture key...>
    local name=$1 style=$2 w=800 h=600 size where keys=() reading k
    shift 2
    for k; do keys+=(--key "f1:$k"); done
    size=$(xdpyinfo | awk '/dimensions:/ { print $2 }')
    where=$(picture_geometry "$w" "$h" "${size%x*}" "${size#*x}")
    SHOT_TOTAL= SHOT_RATE=
    for _ in 1 2 3 4; do
        grab "$name" || continue
        reading=$(panel_of "$WORK/$name.ppm" "$w" "$h" "$where")
        [ -n "$reading" ] || { sleep 0.3; continue; }
        read -r SHOT_RATE SHOT_TOTAL _ <<<"$reading"
        "$CAPTURE" --frames "$SHOT_TOTAL" "${keys[@]}" \
            --png "$WORK/$name-capture.png" >/dev/null 2>&1 || return 1
        python3 "$E2E_LIB_DIR/capture_match.py" "$WORK/$name.ppm" "$WORK/$name-capture.png" "$style" "$where" \
            >"$WORK/$name.txt" && return 0
        sleep 0.3
    done
    return 1
}

# The capture's first <count> frames, no key pressed, as PPM pictures (the
# oracle reads them faster than PNG).
matches_capture_among() { # <name> <style> <geometry> <count>
    local frames="$WORK/$1-frames"
    grab "$1" || return 1
    rm -rf "$frames"
    mkdir -p "$frames"
    "$CAPTURE" --frames "1-$4" --png "$frames/%d.png" >/dev/null 2>&1 &&
        mogrify -format ppm "$frames"/*.png || return 1
    rm -f "$frames"/*.png
    python3 "$E2E_LIB_DIR/capture_match.py" --among "$frames/%d.ppm:$4" "$WORK/$1.ppm" "$2" "$3" >"$WORK/$1.txt"
}

# SDL shows its box from a child process: a window named Velkaro without a
# class (the program's own, hidden by then, has one).
box_windows() {
    local w
    for w in $(xwininfo -root -tree 2>/dev/null | awk '/"Velkaro": \(\)/ {print $1}'); do
        xwininfo -id "$w" 2>/dev/null | grep -q IsViewable && echo "$w"
    done
}
box_up() { [ -n "$(box_windows)" ]; }
