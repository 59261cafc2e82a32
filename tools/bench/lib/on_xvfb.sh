#!/usr/bin/env bash
# Runs a command on a fresh Xvfb screen and ends the server afterwards:
#   on_xvfb.sh <WxH> <server log> <command...>
# The command's exit status is this script's; 1 when no server starts.
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../tests/e2e/checks.sh
. "$here/../../../tests/e2e/checks.sh"

size=$1 log=$2
shift 2
XVFB_PID= RUN_PID=
session_pids RUN_PID XVFB_PID
session_start
trap 'exit 143' TERM INT
if ! xvfb_start "$size" XVFB_PID XVFB_DISPLAY "$log"; then
    echo "on_xvfb: no Xvfb server at $size (see $log)" >&2
    exit 1
fi
# In the background, so that a TERM is acted on at once and passed on.
DISPLAY=$XVFB_DISPLAY "$@" &
RUN_PID=$!
wait "$RUN_PID"
status=$?
RUN_PID=
exit "$status"
