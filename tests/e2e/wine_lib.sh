# shellcheck shell=bash
# Sourced by the Wine end-to-end scripts and benchmarks after checks.sh:
# Wine's set-up, running a Windows program under Wine and reading the screen
# by the picture's rules (screen_oracle.py). The caller sets WORK and EXE
# (the default program); wine_session_start begins the session, whose Wine
# server and processes end with the script.

WINE_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ORACLE="$WINE_LIB_DIR/screen_oracle.py"

XVFB_PID=
LINUX_XVFB_PID=
LINUX_PID=
RUN_PID=

# The screen saver scripts' arguments, <velkaro.scr> <work folder> first
# (the folder is kept as it is): SCR and EXE, the preview probe beside it,
# WORK. Exits with 2 and the usage when they are missing.
scr_arguments() { # <usage> "$@"
    local usage=$1
    shift
    if [ $# -lt 2 ]; then
        echo "usage: $0 $usage" >&2
        exit 2
    fi
    SCR=$(readlink -f "$1")
    EXE=$SCR
    PROBE=$(dirname "$SCR")/velkaro-preview-probe.exe
    WORK=$(mkdir -p "$2" && cd "$2" && pwd)
}

# Wine's server of our prefix first: the program under it ends with it.
wine_server_end() {
    if [ -n "${DISPLAY:-}" ] && [ -d "${WINEPREFIX:-}" ]; then wineserver -k >/dev/null 2>&1; fi
    return 0
}
on_session_end wine_server_end
session_pids RUN_PID LINUX_PID XVFB_PID LINUX_XVFB_PID

# The environment every Wine run of ours has: a private prefix, quiet, and
# no Mono or Gecko installer asking on first use.
wine_env() { # <prefix>
    export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset WINEARCH
}

# A private Wine session: the prefix in $WORK/prefix, an Xvfb server of the
# given size or the X server a function starts (XVFB_PID, DISPLAY), the
# prefix made on first use, and the working folder RUN_DIR (RUN_DIR_DOS as
# Windows names it). Ends the script with 1 when the server or the prefix
# cannot be had.
wine_session_start() { # <WxHxD> | --server <function: pid variable, display variable, log file>
    session_start
    wine_env "$WORK/prefix"
    local display started
    if [ "$1" = --server ]; then
        "$2" XVFB_PID display "$WORK/xserver.log" && started=1
    else
        xvfb_start "$1" XVFB_PID display "$WORK/xvfb.log" && started=1
    fi
    if [ -z "${started:-}" ]; then
        fail "the X server did not start (logs in $WORK)"
        finish
    fi
    export DISPLAY=$display
    note "X server on $DISPLAY, prefix $WINEPREFIX"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        note "creating the Wine prefix"
        if ! timeout 180 wineboot -i >"$WORK/wineboot.log" 2>&1; then
            fail "wineboot could not create the prefix (see $WORK/wineboot.log)"
            finish
        fi
        wineserver -w
    fi
    RUN_DIR="$WORK/run"
    mkdir -p "$RUN_DIR"
    RUN_DIR_DOS=$(winepath -w "$RUN_DIR" 2>/dev/null)
}

# Wine's virtual desktop (where it offers 8-bit modes) and DirectDraw
# renderer (default OpenGL) take effect in a new Wine server.
set_virtual_desktop() { # on|off [WxH, default 800x600]
    wine_desktop_keys "$@"
    wineserver -k >/dev/null 2>&1
    wineserver -w
}

wine_desktop_keys() { # on|off [WxH, default 800x600]
    if [ "$1" = on ]; then
        wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
        wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "${2:-800x600}" /f >/dev/null 2>&1
    else
        wine reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f >/dev/null 2>&1
    fi
}

wine_renderer_keys() { # gdi|default
    if [ "$1" = gdi ]; then
        wine reg add 'HKCU\Software\Wine\Direct3D' /v renderer /d gdi /f >/dev/null 2>&1
    else
        wine reg delete 'HKCU\Software\Wine\Direct3D' /v renderer /f >/dev/null 2>&1
    fi
}

# Starts the program in the background with RUN_DIR as its working folder;
# its exit code lands in $WORK/exit-code. Without a program, velkaro.exe.
start_program() { # <log file> [NAME=value...] [<program> [arguments...]]
    local log=$1
    shift
    local assignments=()
    while [[ $# -gt 0 && "$1" =~ ^[A-Za-z_][A-Za-z0-9_]*= ]]; do
        assignments+=("$1")
        shift
    done
    [ $# -eq 0 ] && set -- "$EXE"
    rm -f "$WORK/exit-code"
    (
        cd "$RUN_DIR" || exit 1
        env "${assignments[@]}" wine start /wait /d "$RUN_DIR_DOS" /unix "$@" >"$log" 2>&1
        echo $? >"$WORK/exit-code"
    ) &
    RUN_PID=$!
}

still_running() { [ ! -s "$WORK/exit-code" ]; }

# Waits for the program to end; prints its exit code, or "none".
wait_exit() { # <seconds>
    local i
    for i in $(seq 1 $(($1 * 10))); do
        if [ -s "$WORK/exit-code" ]; then
            RUN_PID=
            cat "$WORK/exit-code"
            return 0
        fi
        sleep 0.1
    done
    echo none
}

expect_exit_zero() { # <what ended it> [seconds, default 20]
    local code
    code=$(wait_exit "${2:-20}")
    if [ "$code" = 0 ]; then pass "$1 ends the program with exit code 0"; else fail "$1: exit code $code"; fi
}

stop_program() {
    wineserver -k >/dev/null 2>&1
    wait_exit 10 >/dev/null
    RUN_PID=
}

# Handle of the first window of a class in Wine's window list, in decimal as
# Windows writes it on a command line; fails when none within the time.
window_handle() { # <class> <seconds>
    local i handle
    for i in $(seq 1 "$2"); do
        handle=$(winedbg --command "info wnd" 2>/dev/null | awk -v class="$1" '$2 == class { print $1; exit }')
        if [ -n "$handle" ]; then
            echo $((16#$handle))
            return 0
        fi
        sleep 1
    done
    return 1
}

# The picture's rules are the oracle's (screen_oracle.py); these ask it.

# Number of differing pixels of two images, optionally within a crop
# geometry; "error" when they cannot be compared.
diff_pixels() { # <a> <b> [geometry]
    python3 "$ORACLE" diff "$@" 2>/dev/null || echo error
}

# Checks a screenshot against the rules for a style; prints what differs
# and returns nonzero when it does not match.
check_screen() { # <style> <W> <H> <shot>
    python3 "$ORACLE" screen "$4" "$1" "$2" "$3"
}

# Colours of single pixels of a screenshot: "x,y=#RRGGBB ..." must all hold.
pixels_are() { # <png> <x,y=#RRGGBB>...
    python3 "$ORACLE" pixels "$@"
}

# The picture read back from the screen, each picture pixel in the middle of
# the screen pixels that show it; then the rules apply as to the real mode.
check_scaled() { # <crop WxH+X+Y> <style> <W> <H> <shot>
    python3 "$ORACLE" screen "$5" "$2" "$3" "$4" "$1"
}

# Repeats a check of fresh screenshots until it passes or the time is up;
# the check command gets the screenshot as its last argument.
expect_shot() { # <window id> <shot> <seconds> <what> <check command...>
    local window=$1 shot=$2 seconds=$3 what=$4 i result
    shift 4
    for i in $(seq 1 $((seconds * 2))); do
        shoot "$window" "$shot"
        if result=$("$@" "$shot"); then
            pass "$what${result:+: $result}"
            return 0
        fi
        sleep 0.5
    done
    fail "$what: $result (screenshot $shot)"
    return 1
}

expect_screen() { # <window id> <shot> <style> <W> <H> <seconds> <what>
    expect_shot "$1" "$2" "$6" "$7" check_screen "$3" "$4" "$5"
}

# The Linux build shows style 1 at 800x600 in an Xvfb server of its own: the
# two screens must agree wherever the cards cannot be, and differ elsewhere
# by no more than the cards of both. Uses LINUX_EXE, LINUX_PID and
# LINUX_XVFB_PID (the caller's clean-up ends what they name).
compare_with_linux() { # <Wine screenshot of style 1 at 800x600> <what the Wine side is>
    local wine_shot=$1 what=$2 linux_shot="$WORK/linux-style1-800x600.png" display window i result
    if [ ! -f "$wine_shot" ]; then
        fail "no $what screenshot of style 1 to compare with Linux"
        return
    fi
    if ! xvfb_start 800x600x24 LINUX_XVFB_PID display "$WORK/xvfb-linux.log"; then
        fail "Xvfb for the Linux run did not start"
        return
    fi
    (cd "$RUN_DIR" && DISPLAY=$display exec "$LINUX_EXE" >"$WORK/linux.log" 2>&1) &
    LINUX_PID=$!
    if window=$(DISPLAY=$display wait_window '^Velkaro$' 30); then
        sleep 1
        DISPLAY=$display xdotool key b
        for i in $(seq 1 20); do
            DISPLAY=$display shoot "$window" "$linux_shot"
            check_screen 1 800 600 "$linux_shot" >/dev/null && break
            sleep 0.5
        done
        if result=$(python3 "$ORACLE" same-background "$wine_shot" "$linux_shot" 800 600); then
            pass "$what and Linux show the same pixels for style 1 at 800x600 outside the cards: $result"
        else
            fail "$what and Linux screens of style 1 at 800x600 differ: $result"
        fi
        DISPLAY=$display xdotool key Escape
    else
        fail "no Linux program window (log: $WORK/linux.log)"
    fi
    for i in $(seq 1 50); do kill -0 "$LINUX_PID" 2>/dev/null || break; sleep 0.2; done
    stop_pid "$LINUX_PID"
    LINUX_PID=
    stop_pid "$LINUX_XVFB_PID"
    LINUX_XVFB_PID=
}

# The hand checks (checks.sh) watch the program under Wine.
hand_alive() { still_running; }
hand_wait() { # <seconds>: APP_RC, 124 while it runs
    APP_RC=$(wait_exit "$1")
    [ "$APP_RC" = none ] && APP_RC=124
    return 0
}
