#!/usr/bin/env bash
# End-to-end run of the Windows executable under Wine, in a private Xvfb
# server and a private Wine prefix:
#   wine_e2e.sh [--scr <velkaro.scr>] <velkaro.exe> <work folder> [<Linux velkaro>]
# Runs the program in an 800x600 virtual desktop (where Wine offers real
# 8-bit exclusive modes), drives it with xdotool and checks the screen
# against the pixels the background, frame and counter-panel rules give.
# Then runs it without a virtual desktop, where Wine refuses the 8-bit mode,
# and checks the fatal message box. Given a Linux build, it also shows the
# same style there and compares the two screens pixel for pixel wherever the
# picture does not depend on where the cards happen to be. Given the screen
# saver, it checks its settings and other arguments in the same server and
# prefix (wine_scr_e2e.sh runs its /s and /p).
# Prints PASS/FAIL lines; exits 1 on any failure, 77 when a tool is missing.
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/checks.sh"
source "$HERE/driver_wine.sh"
wine_arguments "[--scr <velkaro.scr>] <velkaro.exe> <work folder> [<Linux velkaro>]" "xvfb, imagemagick, python3" "Xvfb import convert python3" "$@"
LINUX_EXE=${MORE[0]:-}

wine_session_start 1024x768x24

# Visible windows named Velkaro that cover the whole 1024x768 screen.
full_screen_windows() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Velkaro$' 2>/dev/null); do
        [ "$(window_size "$id")" = 1024x768 ] && echo "$id"
    done
}

# The message box: a visible window named Velkaro smaller than the screen.
wait_message_box() { # <seconds>
    local i id
    for i in $(seq 1 $(($1 * 5))); do
        for id in $(xdotool search --onlyvisible --name '^Velkaro$' 2>/dev/null); do
            if [ "$(window_size "$id")" != 1024x768 ]; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.2
    done
    return 1
}

# Virtual desktop; start, B, a mode key, Esc. Screenshots are named
# <prefix><picture>.png.
session_checks() { # <label> <screenshot prefix> <program> [arguments...]
    local label=$1 shots=$2 log="$WORK/${2}run1.log"
    shift 2
    echo "not the program's" >"$RUN_DIR/debug.log"
    if program_shown "$label" "$log" '^Velkaro$' ' - Wine desktop$' -- "$@"; then
        desktop=$WINDOW
        pass "$label: program window up in a virtual desktop"
        expect_screen "$desktop" "$WORK/${shots}start.png" 0 800 600 20 "$label: black start at 800x600 with the cards"
        if [ -e "$RUN_DIR/debug.log" ]; then fail "$label: debug.log in the working folder was not deleted"; else pass "$label: debug.log deleted at start"; fi
        xdotool key b
        expect_screen "$desktop" "$WORK/${shots}wine-style1-800x600.png" 1 800 600 10 "$label: B: dark red, white frame, panel 800 600"
        xdotool key 5
        expect_screen "$desktop" "$WORK/${shots}wine-style1-640x480.png" 1 640 480 10 "$label: key 5: 640x480 keeps the style, panel 640 480"
        xdotool key Escape
        expect_exit_zero "$label: Esc"
    fi
    stop_program
}

# Run 1: velkaro.exe.
set_virtual_desktop on
session_checks velkaro.exe "" "$EXE"

# Run 2: a mouse jump ends it.
if program_shown "mouse run" "$WORK/run2.log" '^Velkaro$' ' - Wine desktop$' --; then
    expect_screen "$WINDOW" "$WORK/start2.png" 0 800 600 20 "second start"
    xdotool mousemove 100 100
    sleep 0.5
    xdotool mousemove 300 300
    expect_exit_zero "mouse jump"
fi
stop_program

# Checks the message box: its text as Wine traces it (UTF-16 code points)
# and that Return ends the program with 0.
message_box_checks() { # <label> <log> <screenshot> <traced text> <text as read>
    local box
    if ! box=$(wait_message_box 60); then
        fail "$1: no message box within a minute (log: $2)"
        return 1
    fi
    sleep 1
    shoot "$box" "$3"
    pass "$1: message box captioned Velkaro on screen ($(window_size "$box")), screenshot $3"
    if grep -qF "MSGBOX_OnInit L\"$4\"" "$2"; then
        pass "$1: message text reads \"$5\" under LANG=C"
    else
        fail "$1: message text is not the expected one: $(grep -a MSGBOX_OnInit "$2" | head -n1)"
    fi
    # Without a window manager on a server that outlives the earlier Wine
    # sessions (xvfb_start's -noreset), Wine does not always take the X
    # focus for the new box: give it the focus and the pointer, and press
    # Return until the box takes it (a box that is gone takes no key).
    local try
    for try in 1 2 3 4 5; do
        xdotool windowfocus "$box" 2>/dev/null
        xdotool mousemove --window "$box" 5 5
        sleep 0.3
        xdotool key Return
        sleep 1
        [ -s "$WORK/exit-code" ] && break
    done
    expect_exit_zero "$1: dismissing the message"
}

# Run 3: no virtual desktop, on a 24-bit X screen of another size: Wine
# refuses the 8-bit mode. The locale is not Russian, so the text only reads
# right if it is decoded as Windows-1251 whatever the ANSI code page.
set_virtual_desktop off
start_program "$WORK/run3.log" LANG=C LC_ALL=C WINEDEBUG=trace+msgbox
if wait_message_box 60 >/dev/null; then
    sleep 1
    shoot root "$WORK/fatal-screen.png"
    if [ -n "$(full_screen_windows)" ]; then
        fail "the program's full-screen window is still visible behind the message"
    else
        pass "the program's window is hidden while the message shows"
    fi
fi
message_box_checks "fatal message" "$WORK/run3.log" "$WORK/fatal-box.png" \
    '\041f\0440\043e\0433\0440\0430\043c\043c\0430 \043f\0440\0435\0440\0432\0430\043d\0430\n\041e\0448\0438\0431\043a\0430 \0432 SetDisplayMode' \
    "Программа прервана / Ошибка в SetDisplayMode"
stop_program

# The screen saver's settings, asked for with /c or with nothing, are none;
# /a, a password change on old systems, and anything unknown end it at once.
# Here /s would stop at the fatal message, so none of them can pass by
# running the program.
if [ -n "$SCR" ]; then
    for argument in /c ""; do
        start_program "$WORK/settings.log" LANG=C LC_ALL=C WINEDEBUG=trace+msgbox "$SCR" ${argument:+"$argument"}
        message_box_checks "velkaro.scr ${argument:-without argument}" "$WORK/settings.log" \
            "$WORK/settings-box${argument//\//-}.png" \
            '\0423 Velkaro \043d\0435\0442 \043d\0430\0441\0442\0440\043e\0435\043a.' "У Velkaro нет настроек."
        stop_program
    done
    for argument in /a /x; do
        start_program "$WORK/other.log" "$SCR" "$argument"
        expect_exit_zero "velkaro.scr $argument" 15
        stop_program
    done
fi

[ -n "$LINUX_EXE" ] && compare_with_linux "$WORK/wine-style1-800x600.png" Wine

finish
