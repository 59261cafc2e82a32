#!/usr/bin/env bash
# Runs a command on a fresh Xvfb screen and ends the server afterwards:
#   on_xvfb.sh <WxH> <server log> <command...>
# The command's exit status is this script's; 1 when no server starts.
set -u
here=$(cd "$(dirname "$0")" && pwd)
e2e="$here/../../../tests/e2e"
# shellcheck source=../../../tests/e2e/xvfb.sh
. "$e2e/xvfb.sh"
# shellcheck source=../../../tests/e2e/stop_pid.sh
. "$e2e/stop_pid.sh"

size=$1 log=$2
shift 2
XVFB_PID=
trap '[ -n "$XVFB_PID" ] && stop_pid "$XVFB_PID"' EXIT
trap 'exit 143' TERM INT
if ! xvfb_start "$size" XVFB_PID XVFB_DISPLAY "$log"; then
    echo "on_xvfb: no Xvfb server at $size (see $log)" >&2
    exit 1
fi
DISPLAY=$XVFB_DISPLAY "$@"
