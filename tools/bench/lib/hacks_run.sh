#!/usr/bin/env bash
# Shares of a core of animating programs and their X servers, one program at
# a time, each on a fresh 800x600 Xvfb with nothing else on it:
#   hacks_run.sh <subjects file> <out file> [seconds, default 5] [rounds, default 3]
# Each line of the subjects file is "<tag> <command...>" (words split on
# blanks, no quoting); the command draws on DISPLAY (an xscreensaver hack
# with -root, the program full-screen). Every round runs every subject in
# turn: 2 s to settle, then the CPU time of the program and of its server
# over the same <seconds>. Appends to the out file one line per measurement:
#   <round> <tag> <program ns> <server ns> <wall ns>
# or "<round> <tag> failed <why>". Ends what it started by PID.
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/e2e/checks.sh
. "$here/../../../tests/e2e/checks.sh"
subjects=$1 out=$2 seconds=${3:-5} rounds=${4:-3}
XVFB_PID= APP_PID=
session_pids APP_PID XVFB_PID
session_start
trap 'exit 143' TERM INT

# Nanoseconds on a CPU so far, every thread of the process.
cpu_ns() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { if (NR) print n }'
}

measure() { # <round> <tag> <command...>
    local round=$1 tag=$2 display a b xa xb ta tb
    shift 2
    if ! xvfb_start 800x600 XVFB_PID display "$out.xvfb.log"; then
        echo "$round $tag failed no Xvfb" >>"$out"
        return
    fi
    DISPLAY=$display xdotool mousemove 10 10 2>/dev/null
    DISPLAY=$display "$@" >>"$out.$tag.log" 2>&1 &
    APP_PID=$!
    sleep 2
    a=$(cpu_ns "$APP_PID") xa=$(cpu_ns "$XVFB_PID") ta=$(date +%s%N)
    sleep "$seconds"
    b=$(cpu_ns "$APP_PID") xb=$(cpu_ns "$XVFB_PID") tb=$(date +%s%N)
    if [ -z "$a" ] || [ -z "$b" ] || [ "$(awk '{ print $3 }' "/proc/$APP_PID/stat" 2>/dev/null)" = Z ]; then
        echo "$round $tag failed it ended (see $(basename "$out").$tag.log)" >>"$out"
    else
        echo "$round $tag $((b - a)) $((xb - xa)) $((tb - ta))" >>"$out"
    fi
    session_end
}

for round in $(seq "$rounds"); do
    while read -r tag command; do
        [ -z "$tag" ] && continue
        # shellcheck disable=SC2086  # a command line of plain words
        measure "$round" "$tag" $command
    done <"$subjects"
done
