#!/usr/bin/env bash
# End-to-end run of the screen saver under Wine, in a private Xvfb server and
# a private Wine prefix:
#   wine_scr_e2e.sh <velkaro.scr> <work folder> [<Linux velkaro>]
# /s without a virtual desktop on a 1200x700 screen (not 4:3, so the picture
# gets bars): the picture scaled to the screen, read by pixels; B, a mode key
# (320x200 stretched to 4:3), a one-pixel mouse step, a mouse jump, Esc.
# /s in an 800x600 virtual desktop: the same rules, the desktop never
# changes size, and, given the Linux build, the same pixels as Linux shows
# wherever the cards cannot be; one-pixel mouse steps do not end it, a jump
# does. /p: the preview in a window of a test program's own (Wine does not
# show another process's child window) is drawn and covers its host; in
# Notepad it keeps the desktop's mode and ends when Notepad's process is
# killed or Notepad is closed.
# Prints PASS/FAIL lines; exits 1 on any failure, 77 when a tool is missing.
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/checks.sh"
source "$HERE/driver_wine.sh"
wine_arguments "<velkaro.scr> <work folder> [<Linux velkaro>]" "xvfb, imagemagick, python3" "Xvfb import convert python3" "$@"
LINUX_EXE=${MORE[0]:-}
need_files "$PROBE"

HOST_PID=
session_pids HOST_PID

SW=1200 SH=700
wine_session_start ${SW}x${SH}x24

bars_and_picture() { # <style> <W> <H> <shot>: 800x600 style on the 1200x700 screen
    local out
    out=$(pixels_are "$4" 0,0=#000000 132,350=#000000 1066,350=#000000 1199,699=#000000) || {
        echo "bars: $out"
        return 1
    }
    check_scaled 933x700+133+0 "$1" "$2" "$3" "$4"
}
# 800x600 on 1200x700: 933x700 at x=133. Screen column 133 shows picture
# column 0 alone, 1065 column 799; rows 0 and 699 rows 0 and 599.
style1_800() {
    local out
    out=$(pixels_are "$1" 132,350=#000000 133,350=#FFFFFF 134,350=#800000 1065,350=#FFFFFF 1066,350=#000000 \
        600,0=#FFFFFF 600,1=#800000 600,698=#800000 600,699=#FFFFFF) || { echo "$out"; return 1; }
    bars_and_picture 1 800 600 "$1"
}
# 320x200 stretched to 4:3 takes the same 933x700: each picture column
# three screen columns wide at the frame (133-135), each row three or four
# screen rows (0-2).
style1_320() {
    local out
    out=$(pixels_are "$1" 132,350=#000000 133,350=#FFFFFF 135,350=#FFFFFF 136,350=#800000 1062,350=#800000 \
        1063,350=#FFFFFF 1065,350=#FFFFFF 1066,350=#000000 600,2=#FFFFFF 600,3=#800000 600,696=#FFFFFF \
        600,695=#800000) || { echo "$out"; return 1; }
    bars_and_picture 1 320 200 "$1"
}

# The X screen keeps its size: nothing changes the display mode.
screen_stays() { # <label>
    local dims
    dims=$(xdpyinfo | awk '/dimensions:/ { print $2 }')
    if [ "$dims" = ${SW}x${SH} ]; then pass "$1: the X screen stays ${SW}x${SH}"; else fail "$1: the X screen is $dims"; fi
}

# One-pixel steps, right then down, are no move that ends it.
STEPS=(mousemove_relative 1 0 sleep 0.5 mousemove_relative 0 1)

set_virtual_desktop off

# Run 1: /s on the whole 1200x700 screen.
xdotool mousemove 200 100  # inside 320x200 wherever the picture is
start_program "$WORK/s-run1.log" "$SCR" /s
if window=$(wait_window '^Velkaro$' 60) && [ "$(window_size "$window")" = ${SW}x${SH} ]; then
    pass "/s: the window covers the ${SW}x${SH} screen without a virtual desktop"
    expect_shot root "$WORK/s-start.png" 20 "/s: black start, 800x600 scaled to 933x700 between black bars" \
        bars_and_picture 0 800 600
    xdotool key b
    expect_shot root "$WORK/s-style1-800x600.png" 10 "/s: B: dark red, white frame, panel 800 600, scaled" style1_800
    xdotool key 1
    expect_shot root "$WORK/s-style1-320x200.png" 10 "/s: key 1: 320x200 stretched to 4:3, panel 320 200" style1_320
    screen_stays /s
    steps_keep_it /s "${STEPS[@]}"
    xdotool mousemove 700 500
    expect_exit_zero "/s: a mouse jump" 10
else
    fail "/s: no ${SW}x${SH} window named Velkaro within a minute (log: $WORK/s-run1.log)"
fi
stop_program

# Run 2: Esc; a debug.log in the working folder is the user's and stays.
echo "not the program's" >"$RUN_DIR/debug.log"
if program_shown "/s, Esc" "$WORK/s-run2.log" '^Velkaro$' -- "$SCR" /s; then
    sleep 1
    xdotool key Escape
    expect_exit_zero "/s: Esc" 10
    [ "$(cat "$RUN_DIR/debug.log" 2>/dev/null)" = "not the program's" ] &&
        pass "/s: debug.log in the working folder left alone" || fail "/s: debug.log in the working folder was deleted"
fi
stop_program

# Run 3: /s in an 800x600 virtual desktop: the picture fills the desktop,
# a mode key scales the new picture to it instead of resizing it (the
# cursor is kept on its picture pixel), and the mouse counts in the
# picture's pixels there too.
set_virtual_desktop on 800x600
xdotool mousemove 100 100  # inside 320x200 of the desktop wherever it opens
if program_shown "/s in a desktop" "$WORK/s-desktop.log" '^Velkaro$' ' - Wine desktop$' -- "$SCR" /s; then
    desktop=$WINDOW
    pass "/s: window up in a virtual desktop"
    expect_screen "$desktop" "$WORK/d-start.png" 0 800 600 20 "/s in a desktop: black start at 800x600 with the cards"
    xdotool key b
    expect_screen "$desktop" "$WORK/d-style1-800x600.png" 1 800 600 10 "/s in a desktop: B: dark red, white frame, panel 800 600"
    xdotool key 5
    expect_shot "$desktop" "$WORK/d-style1-640x480.png" 10 \
        "/s in a desktop: key 5: 640x480 scaled to the 800x600 desktop, panel 640 480" check_scaled 800x600+0+0 1 640 480
    size=$(window_size "$desktop")
    if [ "$size" = 800x600 ]; then pass "/s in a desktop: the desktop stays 800x600"; else fail "/s in a desktop: the desktop is $size"; fi
    steps_keep_it "/s in a desktop" "${STEPS[@]}"
    xdotool mousemove_relative 200 150
    expect_exit_zero "/s in a desktop: a mouse jump" 10
fi
stop_program

[ -n "$LINUX_EXE" ] && compare_with_linux "$WORK/d-style1-800x600.png" "/s"

# The preview's pixels: the probe hosts it in a 200x150 window of its own
# in a colour the picture never has, and closes that window after 12 s.
set_virtual_desktop off
start_program "$WORK/probe.log" "$PROBE" 200 150 12
if host=$(wait_window '^Velkaro preview host$' 60); then
    sleep 2
    shoot "$host" "$WORK/preview-1.png"
    sleep 1
    shoot "$host" "$WORK/preview-2.png"
    size=$(convert "$WORK/preview-1.png" -format '%wx%h' info: 2>/dev/null)
    host_colour=$(convert "$WORK/preview-1.png" -fill black +opaque '#010203' -fill white -opaque '#010203' -format '%[fx:mean*w*h]' info: 2>/dev/null)
    coloured=$(convert "$WORK/preview-1.png" -fill white +opaque '#000000' -fill black -opaque '#000000' -format '%[fx:mean*w*h]' info: 2>/dev/null)
    moved=$(diff_pixels "$WORK/preview-1.png" "$WORK/preview-2.png")
    if [ "$size" = 200x150 ] && [ "${host_colour%.*}" = 0 ]; then
        pass "/p: the preview covers all of its 200x150 host"
    else
        fail "/p: host $size with ${host_colour:-?} of its own pixels left (screenshot $WORK/preview-1.png)"
    fi
    if [ "${coloured%.*}" -gt 0 ] 2>/dev/null && [ "$moved" != error ] && [ "$moved" -gt 0 ]; then
        pass "/p: the preview draws frames (${coloured%.*} card pixels, $moved changed in a second)"
    else
        fail "/p: no animation in the preview (card pixels ${coloured:-?}, changed $moved)"
    fi
    screen_stays /p
    expect_exit_zero "/p: its host window closing" 20
else
    fail "/p: no probe host window (log: $WORK/probe.log)"
fi
stop_program

# /p in Notepad's edit control, the stand-in for the settings dialog's
# little monitor, in a 640x480 desktop: the preview is Notepad's child, the
# desktop keeps its size, and it ends when its host goes, politely or not.
set_virtual_desktop on 640x480
for ending in "Notepad's process killed" "Notepad closed"; do
    (cd "$RUN_DIR" && exec wine notepad >"$WORK/notepad.log" 2>&1) &
    HOST_PID=$!
    if host=$(window_handle Edit 60) && desktop=$(wait_window ' - Wine desktop$' 10); then
        start_program "$WORK/preview.log" "$SCR" /p "$host"
        if window_handle VelkaroPreview 20 >/dev/null; then pass "/p: preview window up"; else fail "/p: no preview window (log: $WORK/preview.log)"; fi
        sleep 2
        windows=$(winedbg --command "info wnd" 2>/dev/null)
        if grep -q ' VelkaroScreen ' <<<"$windows"; then fail "/p: a full-screen window is up"; else pass "/p: no full-screen window"; fi
        size=$(window_size "$desktop")
        if [ "$size" = 640x480 ]; then pass "/p: the display mode stays 640x480"; else fail "/p: the desktop is $size, not 640x480"; fi
        if still_running; then pass "/p: runs while its host is there"; else fail "/p: ended while its host is there"; fi
        if [ "$ending" = "Notepad closed" ]; then
            wine taskkill /im notepad.exe >/dev/null 2>&1
            expect_exit_zero "/p: $ending" 10
        elif pid=$(wine_pid notepad.exe); then
            kill -KILL "$pid"
            expect_exit_zero "/p: $ending" 3
        else
            fail "/p: no Notepad process found"
        fi
    else
        fail "/p: no Notepad window to host the preview (log: $WORK/notepad.log)"
    fi
    stop_pid "$HOST_PID"
    HOST_PID=
    stop_program
done

finish
