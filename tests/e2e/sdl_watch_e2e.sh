#!/usr/bin/env bash
# The SDL back end's paced sleep and look for input on an 800x600 Xvfb, run
# by x11_watch_probe (its own checks: a quiet connection found quiet, single
# events while a frame is drawn and during the sleep, streams at 125 Hz and
# 1 kHz, each found within two looks).
#
#   sdl_watch_e2e.sh <x11_watch_probe binary> <work folder>
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/checks.sh"
. "$HERE/driver_x.sh"
e2e_start 2 "<x11_watch_probe binary> <work folder>" "$@"
PROBE=$(realpath "$1")
need_tools "xvfb, xdotool" Xvfb xdotool

x_start 800x600 || finish

"$PROBE" >"$WORK/probe.out" 2>"$WORK/probe.err" &
APP_PID=$!
wait_app 40
sed 's/^/  /' "$WORK/probe.out"
case $APP_RC in
0) pass "the probe's checks" ;;
77) skip "the probe could not run: $(grep '^SKIP' "$WORK/probe.out")" ;;
124) fail "the probe still ran after 40 s" ;;
*) fail "the probe's checks (exit $APP_RC; $WORK/probe.err)" ;;
esac
finish
