# shellcheck shell=bash
# The Wine driver, sourced after checks.sh by the Wine end-to-end scripts and
# benchmarks: a private prefix on a private X server, the Windows program
# started, watched and ended, its own process and its share of a core, and
# its screen read by the picture's rules (screen_oracle.py) or held against
# the capture tool's frames. wine_arguments reads a script's arguments;
# wine_session_start begins the session, whose Wine server and processes
# end with the script.

WINE_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ORACLE="$WINE_LIB_DIR/screen_oracle.py"

XVFB_PID=
LINUX_XVFB_PID=
LINUX_PID=
RUN_PID=
WM_PID=
OTHER_PID=

# A script's arguments, <program> <work folder> [files...] with --scr
# <velkaro.scr> anywhere, and the tools it needs besides Wine's and xdotool
# (missing: the script is skipped). Sets EXE (also SCR when it is the
# screen saver), PROBE (the preview probe beside the screen saver), WORK
# (kept as it is: the prefix in it is made once) and MORE, the files after
# it, which must be there like the programs. Exits with 2 and the usage when
# an argument is missing.
wine_arguments() { # <usage> <Debian packages> <tools, space-separated> "$@"
    local usage=$1 packages=$2 tools positional=()
    read -ra tools <<<"$3"
    shift 3
    SCR=
    while [ $# -gt 0 ]; do
        case $1 in
        --scr) SCR=$(readlink -f "${2:-}"); shift 2 || shift ;;
        *) positional+=("$1"); shift ;;
        esac
    done
    if [ ${#positional[@]} -lt 2 ]; then
        echo "usage: $0 $usage" >&2
        exit 2
    fi
    need_tools "wine64, x11-utils, xdotool, $packages" wine wineserver winepath winedbg xdpyinfo xdotool "${tools[@]}"
    EXE=$(readlink -f "${positional[0]}")
    [[ "$EXE" == *.scr ]] && SCR=$EXE
    PROBE=$(dirname "${SCR:-$EXE}")/velkaro-preview-probe.exe
    WORK=$(mkdir -p "${positional[1]}" && cd "${positional[1]}" && pwd)
    MORE=()
    local file
    for file in "${positional[@]:2}"; do MORE+=("$(readlink -f "$file")"); done
    need_files "$EXE" ${SCR:+"$SCR"} ${MORE[@]+"${MORE[@]}"}
}

# Every file given must be there; else the script fails at once.
need_files() { # <file>...
    local file
    for file; do
        if [ ! -e "$file" ]; then
            fail "no $file (tools/build-windows.sh builds the Windows programs)"
            finish
        fi
    done
}

# Wine's server of our prefix first: the program under it ends with it.
wine_server_end() {
    if [ -n "${DISPLAY:-}" ] && [ -d "${WINEPREFIX:-}" ]; then wineserver -k >/dev/null 2>&1; fi
    return 0
}
on_session_end wine_server_end
session_pids OTHER_PID RUN_PID LINUX_PID WM_PID XVFB_PID LINUX_XVFB_PID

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

# Starts the program as start_program does and waits up to a minute for
# each window named as given, in turn; the last one's id in WINDOW. Fails
# the check and ends what started when one does not come.
program_shown() { # <label> <log file> <window regex>... -- [NAME=value...] [<program> [arguments...]]
    local label=$1 log=$2 regexes=() regex
    shift 2
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        regexes+=("$1")
        shift
    done
    shift
    start_program "$log" "$@"
    for regex in "${regexes[@]}"; do
        if ! WINDOW=$(wait_window "$regex" 60); then
            fail "$label: no window named \"$regex\" within a minute (log: $log)"
            stop_program
            return 1
        fi
    done
}

# Moves the pointer by xdotool's steps (arguments of one xdotool call, e.g.
# `mousemove_relative 1 0 sleep 0.5 mousemove_relative 0 1`): the program
# must run on after them.
steps_keep_it() { # <label> <xdotool arguments...>
    local label=$1
    shift
    xdotool "$@"
    sleep 1
    if still_running; then pass "$label: one-pixel mouse steps do not end it"; else fail "$label: ended on a one-pixel step"; fi
}

# openbox on the session's X server, as WM_PID, started beside the program
# as the rates runs have always had it: without a window manager Wine waits
# 2 s for one at the program's end, and no other window can take the focus
# from it.
wine_window_manager() {
    openbox >"$WORK/openbox.log" 2>&1 &
    WM_PID=$!
}

# Another window (xmessage, OTHER_PID) takes the X focus, as a user's click
# elsewhere would: Wine makes the program inactive.
focus_elsewhere() {
    local other
    xmessage -geometry +0+0 "another window" >/dev/null 2>&1 &
    OTHER_PID=$!
    other=$(wait_window '^xmessage$' 10) && wmctrl -i -a "$other"
}

# --- the program's own process ------------------------------------------------

# The PID of the Wine process of that name (velkaro.scr, notepad.exe) in
# our prefix: not start.exe's, nor Wine's server's.
wine_pid() { # <name>
    local p
    for p in /proc/[0-9]*; do
        [ "$(cat "$p/comm" 2>/dev/null)" = "$1" ] || continue
        tr '\0' '\n' <"$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
        echo "${p#/proc/}"
        return 0
    done
    return 1
}

# --- the panel, and the capture tool's frames ------------------------------------

# The frame rate the panel shows, from fresh screenshots until one can be
# read: paced, near the display's 60 Hz; under 45 it runs at a fraction of
# it.
expect_rate() { # <label> <window> <shot> <W> <H> [crop]
    local label=$1 window=$2 shot=$3 reading i
    shift 3
    for i in 1 2 3 4 5; do
        shoot "$window" "$shot" && reading=$(panel_of "$shot" "$@") && break
        reading=
        sleep 0.3
    done
    if [ -z "$reading" ]; then
        fail "$label: no panel could be read in five screenshots ($shot)"
    elif [ "${reading%% *}" -ge 45 ]; then
        pass "$label: the panel shows ${reading%% *} frames a second"
    else
        fail "$label: the panel shows ${reading%% *} frames a second, under 45 (screenshot $shot)"
    fi
}

# The screenshot holds, to the pixel, the capture tool's frame of that
# total shown as the screen shows it (scaled between black bars), outside
# the panel's frame rate and total. The cards' animation turn runs on a
# 64 ms timer, not on frames: the capture's frame at several rates gives
# each of its eight turns, and one must match. Prints what it found.
frame_matches() { # <shot> <velkaro-capture> <total> <W> <H> <capture key, WHEN:KEY>...
    python3 - "$WINE_LIB_DIR" "$@" <<'PYTHON'
import hashlib, os, subprocess, sys, tempfile
sys.path.insert(0, sys.argv[1])
from screen_oracle import Image, panel_rows, picture_rect

shot_path, capture, total, w, h = sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
shot = Image.read(shot_path)
sw, sh = shot.width, shot.height
rx, ry, rw, rh = picture_rect(w, h, sw, sh)
# Each screen pixel shows the picture pixel under its centre.
cols = [(2 * s + 1) * w // (2 * rw) for s in range(rw)]
rows = [(2 * s + 1) * h // (2 * rh) for s in range(rh)]
cx, cy, cw, ch = panel_rows(w, h)[0]
counter_cols = [rx + s for s, c in enumerate(cols) if cx <= c < cx + cw]
counter_rows = {ry + s for s, r in enumerate(rows) if cy <= r < cy + ch}


def as_shown(frame):
    black, lines, out = bytes(3), {}, bytearray(bytes(3 * sw * ry))
    for r in rows:
        if r not in lines:
            row = frame.row(r)
            lines[r] = black * rx + b"".join(row[3 * c:3 * c + 3] for c in cols) + black * (sw - rx - rw)
        out += lines[r]
    out += bytes(3 * sw * (sh - ry - rh))
    return Image(sw, sh, out)


def differences(expect):
    x0, x1 = counter_cols[0], counter_cols[-1] + 1
    n, box = 0, None
    for y in range(sh):
        a, b = shot.row(y), bytearray(expect.row(y))
        if y in counter_rows:
            b[3 * x0:3 * x1] = a[3 * x0:3 * x1]
        if a == b:
            continue
        for x in range(sw):
            if a[3 * x:3 * x + 3] != b[3 * x:3 * x + 3]:
                n += 1
                box = (min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)) if box else (x, y, x, y)
    return n, box


turns, best = set(), None
with tempfile.TemporaryDirectory() as tmp:
    png = os.path.join(tmp, "frame.png")
    for fps in sorted(range(40, 81), key=lambda f: abs(f - 60)):
        command = [capture, "--frames", str(total), "--png", png, "--fps", str(fps)]
        for key in sys.argv[7:]:
            command += ["--key", key]
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        frame = Image.read(png)
        for y in range(cy, cy + ch):  # the capture's own frame rate
            frame.pixels[3 * (y * w + cx):3 * (y * w + cx + cw)] = bytes(3 * cw)
        turn = hashlib.sha1(frame.pixels).digest()
        if turn in turns:
            continue
        turns.add(turn)
        n, box = differences(as_shown(frame))
        if n == 0:
            print("the capture's frame %d to the pixel" % total)
            sys.exit(0)
        if best is None or n < best[0]:
            best = (n, box)
        if len(turns) == 8:
            break
n, box = best
print("%d pixels differ from the closest of the capture's %d turns of frame %d, within (%d,%d)-(%d,%d)"
      % ((n, len(turns), total) + box))
sys.exit(1)
PYTHON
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
