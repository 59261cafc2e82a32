#!/usr/bin/env bash
# The Linux program under openbox on the current X screen (DISPLAY), its
# share of a core while it has the focus and while another window has it,
# and beside it the wake-up floor (a process that only sleeps to 60 Hz
# deadlines) over the same seconds:
#   inactive_run.sh <velkaro binary> <wake floor binary> <out prefix> [seconds, default 5]
# Writes <prefix>.cpu (lines "focused|inactive|floor <CPU ns>", "seconds <n>")
# or <prefix>.note saying why not. Ends what it started by PID.
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/e2e/checks.sh
. "$here/../../../tests/e2e/checks.sh"
bin=$1 floor=$2 out=$3 seconds=${4:-5}
rm -f "$out.cpu" "$out.note"
leave_note() { echo "$*" >"$out.note"; }
WM_PID= APP_PID= OTHER_PID= FLOOR_PID=
session_pids APP_PID OTHER_PID WM_PID FLOOR_PID
session_start
trap 'exit 143' TERM INT

# Nanoseconds on a CPU so far, all threads.
cpu_ns() { awk '{ print $1 }' "/proc/$1/schedstat" 2>/dev/null; }
# CPU nanoseconds of the program over $seconds, and of the floor beside it
# (in FLOOR_NS).
measure() {
    local a b fa fb
    a=$(cpu_ns "$APP_PID") fa=$(cpu_ns "$FLOOR_PID")
    sleep "$seconds"
    b=$(cpu_ns "$APP_PID") fb=$(cpu_ns "$FLOOR_PID")
    FLOOR_NS=$([ -n "$fa" ] && [ -n "$fb" ] && echo $((fb - fa)))
    [ -n "$a" ] && [ -n "$b" ] && echo $((b - a))
}

openbox >"$out.openbox.log" 2>&1 &
WM_PID=$!
for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
wmctrl -m >/dev/null 2>&1 || { leave_note "openbox did not start"; exit 1; }
xdotool mousemove 10 10
env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$bin" >"$out.log" 2>&1 &
APP_PID=$!
wait_window '^Velkaro$' 30 >/dev/null || { leave_note "no window"; exit 1; }
sleep 1
focused=$(measure)
xmessage -geometry +0+0 "another window" >/dev/null 2>&1 &
OTHER_PID=$!
other=$(wait_window '^xmessage$' 5) && wmctrl -i -a "$other" || { leave_note "no other window to focus"; exit 1; }
sleep 1
"$floor" $((seconds + 2)) &
FLOOR_PID=$!
sleep 0.5
measure >"$out.inactive"
inactive=$(cat "$out.inactive")
alive || { leave_note "the program ended"; exit 1; }
printf 'focused %s\ninactive %s\nfloor %s\nseconds %s\n' "$focused" "$inactive" "$FLOOR_NS" "$seconds" >"$out.cpu"
