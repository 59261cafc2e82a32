#!/usr/bin/env bash
# The end-to-end library's own rules: how the tally of checks becomes the
# exit code, and that every end-to-end script, with none of its tools on
# PATH, skips (77) rather than failing.
#
#   checks_test.sh <work folder>
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/checks.sh"
e2e_start 1 "<work folder>" "$@"

# Checks made, and the exit code finish must give.
while read -r checks want; do
    got=$(bash -c '. "$0/checks.sh"; for c in '"${checks//,/ }"'; do [ "$c" = none ] || "$c" x; done; finish' \
        "$HERE" >/dev/null 2>&1; echo $?)
    [ "$got" = "$want" ] && pass "finish after $checks: $want" || fail "finish after $checks: $got, not $want"
done <<'TABLE'
none 0
pass 0
fail 1
skip 77
pass,skip 0
skip,fail 1
pass,fail,pass 1
TABLE

# Every script (each is listed here, with arguments of the right number;
# @ is a work folder) and a PATH that holds only the shell's own basics.
mkdir -p "$WORK/bin"
for tool in bash dirname realpath rm mkdir cat seq sleep readlink head tr sed grep awk mktemp id; do
    ln -sf "$(command -v "$tool")" "$WORK/bin/$tool"
done
declare -A listed
while read -r script args; do
    listed[$script]=1
    [ -f "$HERE/$script" ] || { fail "no $script"; continue; }
    # shellcheck disable=SC2086
    PATH="$WORK/bin" bash "$HERE/$script" ${args//@/$WORK/$script} >"$WORK/$script.out" 2>&1
    rc=$?
    [ "$rc" = 77 ] && pass "$script without its tools: skipped" ||
        fail "$script without its tools: exit code $rc, not 77: $(tail -n 2 "$WORK/$script.out" | tr '\n' ' ')"
done <<'TABLE'
sdl_e2e.sh velkaro velkaro-capture @
sdl_rates_e2e.sh velkaro xmotion @
sdl_watch_e2e.sh x11_watch_probe @
cli_e2e.sh velkaro source @
release_e2e.sh source @
sdl_wm_e2e.sh velkaro @
xscreensaver_e2e.sh build @
install_check.sh build source @
wine_exe_check.sh velkaro.exe
wine_e2e.sh velkaro.exe @
wine_scr_e2e.sh velkaro.scr @
wine_scr_input_e2e.sh velkaro.scr @
wine_scr_monitors_e2e.sh velkaro.scr @
wine_scr_rates_e2e.sh velkaro.scr @ xmotion
wine_scr_frames_e2e.sh velkaro.scr @ velkaro-capture
sway_e2e.sh velkaro wl_input velkaro velkaro-capture @
arm64_e2e.sh build-arm64 build @
kwin_e2e.sh velkaro wl_input velkaro-capture @
TABLE
for script in "$HERE"/*_e2e.sh "$HERE"/*_check.sh; do
    [ -n "${listed[${script##*/}]:-}" ] || fail "${script##*/} is not in the table of scripts above"
done
finish
