#!/usr/bin/env bash
# The Linux program's command line and exit status, run for real:
# --help and --version answer and exit 0 without a display; the usage and
# the manual page name the same environment variables, and every variable
# the platform code reads; with no display the status is 1 with the
# program's message and an English line; in Xvfb, --root and an unknown
# argument start the program as before, which leaves a debug.log alone and
# ends with 0 on Esc.
#
#   cli_e2e.sh <velkaro binary> <source folder> <work folder>
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/checks.sh"
e2e_start 3 "<velkaro binary> <source folder> <work folder>" "$@"
BIN=$(realpath "$1")
SRC=$(realpath "$2")
need_tools "xvfb, xdotool, man-db, x11-utils" Xvfb xdotool man xdpyinfo

XVFB_PID=
APP_PID=
session_pids APP_PID XVFB_PID

# Runs the program with no display at all, the arguments given; output in
# files named $1, status in RC.
run_bare() {
    local name=$1
    shift
    (cd "$WORK/run" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XSCREENSAVER_WINDOW \
        XDG_RUNTIME_DIR="$WORK/run" timeout 20 "$BIN" "$@" >"$WORK/$name.out" 2>"$WORK/$name.err")
    RC=$?
}

# --- --help and --version --------------------------------------------------------
for args in "--help" "--root --help" "--help --version"; do
    # shellcheck disable=SC2086
    run_bare help $args
    if [ "$RC" = 0 ] && grep -q '^Usage: velkaro' "$WORK/help.out" && [ ! -s "$WORK/help.err" ]; then
        pass "velkaro $args: usage on standard output, nothing on standard error, status 0"
    else
        fail "velkaro $args: status $RC, stdout $(head -c 100 "$WORK/help.out"), stderr $(head -c 200 "$WORK/help.err")"
    fi
done
wide=$(awk 'length > 80' "$WORK/help.out")
[ -z "$wide" ] && pass "--help: no line wider than 80 columns" || fail "--help: wide lines: $wide"

version=$(sed -n 's/^project(velkaro VERSION \([0-9.]*\).*/\1/p' "$SRC/CMakeLists.txt")
run_bare version --version
[ "$RC" = 0 ] && [ "$(cat "$WORK/version.out")" = "velkaro $version" ] && [ ! -s "$WORK/version.err" ] &&
    pass "--version: 'velkaro $version', status 0" ||
    fail "--version: status $RC, '$(head -c 100 "$WORK/version.out")' (CMakeLists.txt: $version)"

# --- --help and the manual page agree ----------------------------------------------
MANWIDTH=200 man -l "$SRC/dist/velkaro.6" 2>/dev/null | col -b >"$WORK/man.txt"
section() { awk -v s="$1" '/^[A-Z]/ {on = ($0 == s)} on' "$WORK/man.txt"; }
help_vars=$(sed -n '/^Environment:/,/^$/p' "$WORK/help.out" | grep -o '^  [A-Z_][A-Z0-9_]*' | tr -d ' ' | sort)
man_vars=$(section ENVIRONMENT | grep -o '^ \+[A-Z_][A-Z0-9_]*$' | tr -d ' ' | sort)
[ -n "$help_vars" ] && [ "$help_vars" = "$man_vars" ] &&
    pass "--help and the manual name the same variables: $(echo $help_vars)" ||
    fail "variables: --help has '$(echo $help_vars)', the manual '$(echo $man_vars)'"
# Every variable the platform code reads is named (the X libraries read DISPLAY).
code_vars=$(grep -rhoE '(SDL_)?getenv\("[A-Z_][A-Z0-9_]*"\)' "$SRC/platform/portable" "$SRC/platform/sdl" |
    sed 's/.*("\(.*\)")/\1/' | sort -u)
missing=""
for v in $code_vars; do echo "$help_vars" | grep -qx "$v" || missing="$missing $v"; done
[ -n "$code_vars" ] && [ -z "$missing" ] && pass "--help names every variable the code reads: $(echo $code_vars)" ||
    fail "variables read but not in --help:${missing:- (none found in the code)}"
absent=""
for key in "1 to 7" "B" "Space, Esc" "Alt+F4"; do
    grep -q "^  $key " "$WORK/help.out" && section KEYS | grep -q "^ \+$key\b" || absent="$absent '$key'"
done
[ -z "$absent" ] && pass "--help and the manual's KEYS list the same keys" ||
    fail "keys not in both --help and the manual's KEYS:$absent"
section "EXIT STATUS" | tr -s ' \n' '  ' >"$WORK/man-exit.txt"
grep -q '^Exit status: 0 .*1 when the display cannot' <(tr -s ' \n' '  ' <"$WORK/help.out" | sed 's/.*Exit status/Exit status/') &&
    grep -q '^EXIT STATUS 0 whichever way' "$WORK/man-exit.txt" && grep -q ' 1 when the display cannot be brought up' "$WORK/man-exit.txt" &&
    pass "--help and the manual give status 0, and 1 when the display cannot be brought up" ||
    fail "exit status: --help and the manual's EXIT STATUS differ"

# --- no display: status 1, the program's message and one English line ----------------
echo "not the program's" >"$WORK/run/debug.log"
for case in "no display:" "no X server: SDL_VIDEODRIVER=x11 DISPLAY=:999"; do
    label=${case%%:*}
    assignments=${case#*:}
    # shellcheck disable=SC2086
    (cd "$WORK/run" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XSCREENSAVER_WINDOW \
        XDG_RUNTIME_DIR="$WORK/run" $assignments timeout 20 "$BIN" --root >"$WORK/bare.out" 2>"$WORK/bare.err")
    RC=$?
    if [ "$RC" = 1 ] && grep -qx 'Ошибка в DirectDrawCreate' "$WORK/bare.err" &&
        grep -q 'Программа прервана' "$WORK/bare.err" &&
        [ "$(grep -c '^velkaro: the display could not be brought up' "$WORK/bare.err")" = 1 ] && [ ! -s "$WORK/bare.out" ]; then
        pass "$label: status 1, the message naming DirectDrawCreate and one English line on standard error"
    else
        fail "$label: status $RC, stderr: $(head -c 400 "$WORK/bare.err")"
    fi
done

# --- in Xvfb: other arguments are ignored ------------------------------------------
if xvfb_start 800x600 XVFB_PID display "$WORK/xvfb.log"; then
    export DISPLAY=$display
    xdotool mousemove 100 100
    for args in "--root" "--frobnicate extra"; do
        # shellcheck disable=SC2086
        (cd "$WORK/run" && exec env -u WAYLAND_DISPLAY -u XSCREENSAVER_WINDOW SDL_VIDEODRIVER=x11 "$BIN" $args \
            >"$WORK/x.out" 2>"$WORK/x.err") &
        APP_PID=$!
        up=
        for i in $(seq 150); do
            xdotool search --onlyvisible --name '^Velkaro$' >/dev/null 2>&1 && { up=1; break; }
            kill -0 "$APP_PID" 2>/dev/null || break
            sleep 0.1
        done
        if [ -n "$up" ]; then
            sleep 1
            xdotool key Escape
            for i in $(seq 50); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
            if kill -0 "$APP_PID" 2>/dev/null; then
                fail "velkaro $args: still running 5 s after Esc"
            else
                wait "$APP_PID"
                rc=$?
                [ "$rc" = 0 ] && pass "velkaro $args: starts full screen, Esc ends it with 0" ||
                    fail "velkaro $args: Esc: status $rc, stderr $(head -c 200 "$WORK/x.err")"
            fi
        else
            fail "velkaro $args: no window (stderr: $(head -c 300 "$WORK/x.err"))"
        fi
        stop_pid "$APP_PID"
        APP_PID=
    done
    [ "$(cat "$WORK/run/debug.log" 2>/dev/null)" = "not the program's" ] &&
        pass "debug.log in the working folder left alone" || fail "debug.log in the working folder was deleted"
else
    fail "Xvfb did not start: $(tail -3 "$WORK/xvfb.log")"
fi
finish
