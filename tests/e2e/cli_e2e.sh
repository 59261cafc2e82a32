#!/usr/bin/env bash
# The Linux program's command line and exit status, run for real:
# --help and --version answer and exit 0 without a display; the usage and
# the manual page name the same environment variables, and every variable
# the platform code reads; with no display the status is 1 with the
# program's message and an English line; in Xvfb, --root and an unknown
# argument start the program as before, which leaves a debug.log alone and
# ends with 0 on Esc; each of the keys 1 to 7 brings the mode --help gives it.
#
#   cli_e2e.sh <velkaro binary> <source folder> <work folder>
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/checks.sh"
. "$HERE/driver_x.sh"
e2e_paths "<velkaro binary> <source folder> <work folder>" BIN SRC -- "$@"
need_tools "xvfb, xdotool, man-db, x11-utils, imagemagick, python3" Xvfb xdotool man xdpyinfo import python3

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

# --- in Xvfb: other arguments are ignored -------------------------------------------
# The modes --help gives keys 1 to 7, in order.
help_modes=$(sed -n '/^  1 to 7 /,/^  [^ ]/p' "$WORK/help.out" | sed '$d' | grep -oE '[0-9]+x[0-9]+' | tr '\n' ' ')

if x_start 1024x768; then
    for args in "--root" "--frobnicate extra"; do
        # shellcheck disable=SC2086
        if SHOWN_LIMIT=15 start_x_app x -- @ $args; then
            key Escape
            expect_end 0 5 "velkaro $args: starts full screen, Esc ends it"
        else
            fail "velkaro $args: no window (stderr: $(head -c 300 "$WORK/x.err"))"
        fi
        stop_pid "$APP_PID"
        APP_PID=
    done
    [ "$(cat "$WORK/run/debug.log" 2>/dev/null)" = "not the program's" ] &&
        pass "debug.log in the working folder left alone" || fail "debug.log in the working folder was deleted"

    # --help's keys held against the program's: each key pressed, the mode
    # it brings read from the panel's width and height, the picture read
    # where each size --help names would lie on the 1024x768 screen.
    # shellcheck disable=SC2206
    modes=($help_modes)
    if [ ${#modes[@]} != 7 ]; then
        fail "--help lists ${#modes[@]} modes for keys 1 to 7: $help_modes"
    elif start_x_app keys; then
        key b
        wrong=
        for k in 1 2 3 4 5 6 7; do
            key "$k"
            shown=
            for _ in 1 2 3 4; do
                grab "key$k"
                for mode in "${modes[@]}"; do
                    w=${mode%x*} h=${mode#*x}
                    reading=$(panel_of "$WORK/key$k.ppm" "$w" "$h" "$(picture_geometry "$w" "$h" 1024 768)")
                    [ "${reading#* * }" = "$w $h" ] && shown=$mode && break
                done
                [ -n "$shown" ] && break
                sleep 0.3
            done
            [ "$shown" = "${modes[k - 1]}" ] || wrong="$wrong key $k: --help ${modes[k - 1]}, the panel ${shown:-unread};"
        done
        [ -z "$wrong" ] && pass "keys 1 to 7 bring the modes --help lists: $help_modes" ||
            fail "--help's modes and the program's differ:$wrong (see $WORK/key*.ppm)"
        key Escape
        wait_app 5
    else
        fail "no window for the mode keys (stderr: $(head -c 300 "$WORK/keys.err"))"
    fi
    x_stop
fi
finish
