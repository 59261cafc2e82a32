#!/usr/bin/env bash
# One run of the program on the current X screen (DISPLAY), its frame rate
# read back from its own counter panel in screenshots:
#   panel_run.sh [options] <out prefix> -- <command...>
#   --panel PATH          the velkaro-panel reader (required)
#   --picture WxH         the program's own screen size (default 800x600)
#   --crop GEOMETRY       where that picture lies on the X screen when it is
#                         scaled; the cut is sampled back to WxH first
#   --keys "K ..."        xdotool keys once the window shows (default "b":
#                         style 1, which shows the panel)
#   --window REGEX        a window name to wait for; repeat to wait in turn
#                         (default ^Velkaro$)
#   --cpu-name NAME       measure the process of that name in our Wine prefix
#                         (WINEPREFIX), not the command itself
#   --wine-renderer gdi|default   Wine's DirectDraw renderer for this run
#   --wine-desktop WxH|none       Wine's virtual desktop for this run
#   --shots N             panel readings, 1.5 s apart (default 6)
# Writes <prefix>.rates (per shot: clock in ms, panel frames/s, panel frame
# total, CPU ticks of the measured process), <prefix>.memory (its VmRSS and
# VmHWM in kB at the end), <prefix>.log (the command's output) and, when no
# figures could be taken, <prefix>.note saying why. Ends what it started by
# PID, and Wine's server of our prefix when it ran under Wine.
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/e2e/checks.sh
. "$here/../../../tests/e2e/checks.sh"
# shellcheck source=../../../tests/e2e/driver_wine.sh
. "$here/../../../tests/e2e/driver_wine.sh"

panel= picture=800x600 crop= keys=b windows=() cpu_name= renderer= desktop= shots=6
while [ $# -gt 0 ]; do
    case $1 in
        --panel) panel=$2; shift 2 ;;
        --picture) picture=$2; shift 2 ;;
        --crop) crop=$2; shift 2 ;;
        --keys) keys=$2; shift 2 ;;
        --window) windows+=("$2"); shift 2 ;;
        --cpu-name) cpu_name=$2; shift 2 ;;
        --wine-renderer) renderer=$2; shift 2 ;;
        --wine-desktop) desktop=$2; shift 2 ;;
        --shots) shots=$2; shift 2 ;;
        --) break ;;
        -*) echo "panel_run: unknown option $1" >&2; exit 2 ;;
        *) out=$1; shift ;;
    esac
done
[ "${1:-}" = -- ] && shift
if [ -z "$panel" ] || [ -z "${out:-}" ] || [ $# -eq 0 ]; then
    echo "usage: panel_run.sh --panel PATH [options] <out prefix> -- <command...>" >&2
    exit 2
fi
[ ${#windows[@]} -eq 0 ] && windows=('^Velkaro$')
rm -f "$out.rates" "$out.memory" "$out.note" "$out".shot-*.png
: >"$out.rates"
leave_note() { echo "$*" >"$out.note"; }

session_start
trap 'exit 143' TERM INT

if [ -n "$renderer$desktop" ] && [ -z "${WINEPREFIX:-}" ]; then
    echo "panel_run: Wine settings need WINEPREFIX" >&2
    exit 2
fi
[ -n "${WINEPREFIX:-}" ] && wine_env "$WINEPREFIX"
[ -n "$renderer" ] && wine_renderer_keys "$renderer"
case $desktop in
    '') ;;
    none) wine_desktop_keys off ;;
    *) wine_desktop_keys on "$desktop" ;;
esac
[ -n "$renderer$desktop" ] && wineserver -w

# Inside the smallest mode, so a mode switch does not move the pointer (a
# moved pointer ends the program).
xdotool mousemove 10 10 2>/dev/null

cpu_ticks() { # <pid>: user + system time; the name in stat may hold spaces
    sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | awk '{ print $12 + $13 }'
}

"$@" >"$out.log" 2>&1 &
RUN_PID=$!
for w in "${windows[@]}"; do
    if ! wait_window "$w" 60 >/dev/null; then
        leave_note "no window named \"$w\" appeared (see $(basename "$out").log)"
        exit 0
    fi
done
measured=$RUN_PID
if [ -n "$cpu_name" ]; then
    measured=$(wine_pid "$cpu_name") || { measured=; leave_note "no process named $cpu_name"; }
fi
sleep 1
# shellcheck disable=SC2086
[ -n "$keys" ] && xdotool key $keys
sleep 1

width=${picture%x*} height=${picture#*x}
# A shot taken while the screen is half updated cannot be read: take it again.
read_panel() { # <shot file>
    local try when ticks reading
    for try in 1 2 3; do
        when=$(date +%s%3N)
        ticks=0
        [ -n "$measured" ] && ticks=$(cpu_ticks "$measured")
        shoot root "$1" || continue
        [ -n "$crop" ] && python3 "$ORACLE" sample "$1" "$crop" "$width" "$height" "$1"
        reading=$("$panel" "$1" "$width" "$height" 2>>"$out.panel.log") || continue
        echo "$when $reading ${ticks:-0}" | awk '{ print $1, $2, $3, $NF }'
        return 0
    done
}
for i in $(seq "$shots"); do
    sleep 1.5
    read_panel "$out.shot-$i.png" >>"$out.rates"
done
[ -n "$measured" ] && awk '/^VmRSS|^VmHWM/ { print $1, $2 }' "/proc/$measured/status" >"$out.memory" 2>/dev/null
[ -s "$out.rates" ] || leave_note "the panel could not be read (see $(basename "$out").panel.log)"
xdotool key Escape
sleep 1
