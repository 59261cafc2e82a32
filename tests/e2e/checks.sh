# shellcheck shell=bash
# The one library of the end-to-end and benchmark scripts (tests/e2e,
# tools/bench): checks and their tally, the tools a script needs, the
# session's processes ended by PID, and the X helpers. Sourcing it turns on
# `set -u` and defines functions only; e2e_start sets the session up.
#
#   e2e_start <count> <usage> "$@"
#                         exits with 2 and the usage unless there are <count>
#                         arguments; the last is the work folder, made empty
#                         with run/ inside, as WORK; then session_start.
#   e2e_paths <usage> <variable>... -- "$@"   the same, each argument before
#                         the work folder, as an absolute path, in a variable
#   session_start         ends the session's processes (session_end) on exit, before
#                         an EXIT trap set earlier, and on INT/TERM
#   need_tools <Debian packages> <tool>...   skips the script (77) when a tool is missing
#   skip_script <reason>  the whole script cannot run here: SKIP and exit 77
#   pass <text>, fail <text>, skip <text>    one check (skip: one that cannot run here)
#   finish                exit 1 when any check failed, 77 when every check
#                         was skipped, else 0
#   session_pids <variable>...   variables holding PIDs of the session's own
#                         processes, ended by session_end in that order
#   on_session_end <function>    run first by session_end (e.g. Wine's server)
#   session_end           runs those functions, then ends each named PID
#                         with stop_pid and empties its variable; may be
#                         called again (a script that starts a new server)
#   wait_app <seconds>    waits for the program in APP_PID to end; APP_RC is its
#                         status (124: still running, then ended); empties APP_PID
#   running <pid>         the process runs (not ended, not a zombie)
#   ended <pid>           the opposite
#   poll <seconds> <command...>   until the command succeeds, or fails
#   alive                 the program in APP_PID still runs
#   expect_end <status> <seconds> <what>   one check: it ends so, that soon
#   hand_rates ...        pointer streams and slow steps at hand rates (below)
#   test_user             as root, makes the unprivileged user TEST_USER when
#                         missing (sway and xscreensaver refuse root); false
#                         when not root
#   panel_of <shot> <W> <H> [geometry]   "rate total width height" that the
#                         counter panel of a W x H picture shows (in geometry
#                         of the shot when scaled); fails when none is readable
#   share_beside_busy <pid> <seconds>   the process's CPU time against a
#                         busy loop's over the same seconds: SHARE_RATIO, and
#                         SHARE_MINE and SHARE_BUSY in % of a core
#   expect_idle <label> <pid> <seconds>   one check: it rests, taking at most
#                         a tenth of what the busy loop beside it takes
set -u
E2E_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$E2E_LIB_DIR/stop_pid.sh"
. "$E2E_LIB_DIR/xvfb.sh"

BUSY_PID=
failures=0 passes=0 skips=0
pass() { echo "PASS: $*"; passes=$((passes + 1)); }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
skip() { echo "SKIP: $*"; skips=$((skips + 1)); }
note() { echo "  $*"; }

finish() {
    if [ "$failures" -gt 0 ]; then
        echo "$failures check(s) failed"
        exit 1
    fi
    if [ "$passes" -eq 0 ] && [ "$skips" -gt 0 ]; then
        echo "every check was skipped"
        exit 77
    fi
    if [ "$skips" -gt 0 ]; then echo "all checks passed, $skips skipped"; else echo "all checks passed"; fi
    exit 0
}

skip_script() {
    echo "SKIP: $*"
    exit 77
}

need_tools() {
    local packages=$1 tool
    shift
    for tool; do
        command -v "$tool" >/dev/null 2>&1 || skip_script "$tool is not installed (Debian: $packages)"
    done
}

SESSION_PID_VARS=()
SESSION_END_HOOKS=()
session_pids() { SESSION_PID_VARS+=("$@"); }
on_session_end() { SESSION_END_HOOKS+=("$@"); }
session_pids BUSY_PID

session_end() {
    local hook var
    for hook in ${SESSION_END_HOOKS[@]+"${SESSION_END_HOOKS[@]}"}; do "$hook"; done
    for var in ${SESSION_PID_VARS[@]+"${SESSION_PID_VARS[@]}"}; do
        [ -n "${!var:-}" ] && stop_pid "${!var}"
        printf -v "$var" %s ""
    done
    return 0
}

e2e_start() {
    local count=$1 usage=$2
    shift 2
    if [ $# -ne "$count" ]; then
        echo "usage: $0 $usage" >&2
        exit 2
    fi
    WORK=$(realpath -m "${!#}")
    rm -rf "$WORK"
    mkdir -p "$WORK/run"
    session_start
}

# As e2e_start, the number of arguments given by the variables named: each
# argument before the work folder is set, as an absolute path, in the next.
e2e_paths() { # <usage> <variable>... -- "$@"
    local usage=$1 names=() i
    shift
    while [ "$1" != -- ]; do
        names+=("$1")
        shift
    done
    shift
    e2e_start $((${#names[@]} + 1)) "$usage" "$@"
    for i in "${!names[@]}"; do printf -v "${names[i]}" %s "$(realpath "${@:i+1:1}")"; done
}

# The session's processes end with the script, however it ends; a clean-up
# the script set before runs after.
# shellcheck disable=SC2120  # its arguments are those of the trap it reads
session_start() {
    local before
    before=$(trap -p EXIT)
    if [ -n "$before" ]; then
        eval "set -- $before"
        # shellcheck disable=SC2064  # the earlier command, as it is now
        [[ "$3" == session_end* ]] || trap "session_end; $3" EXIT
    else
        trap session_end EXIT
    fi
    trap 'exit 130' INT TERM
}

# --- X screens ----------------------------------------------------------------

# First visible window whose name matches, printed; fails when none within the time.
wait_window() { # <name regex> <seconds>
    local id
    for _ in $(seq 1 $(($2 * 5))); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.2
    done
    return 1
}

window_size() { # <window id>: WxH
    xdotool getwindowgeometry "$1" 2>/dev/null | awk '/Geometry:/ { print $2 }'
}

# A window (or root) as a PNG. A grab of another client can hold import up:
# it gets 15 s.
shoot() { # <window id|root> <png>
    timeout 15 import -window "$1" "png24:$2" 2>/dev/null
}

# Waits up to SHOWN_LIMIT seconds (10 unless set) for the program in APP_PID
# to show, as the command given tells, then a second for frames to be under
# way; fails if it ends first.
wait_shown() { # <command...>
    local i
    for i in $(seq $((${SHOWN_LIMIT:-10} * 10))); do
        if "$@" >/dev/null 2>&1; then
            sleep 1
            return 0
        fi
        running "$APP_PID" || return 1
        sleep 0.1
    done
    return 1
}

# The program a script started, in APP_PID.
wait_app() {
    local limit=$1 i
    for i in $(seq $((limit * 10))); do
        running "$APP_PID" || break
        sleep 0.1
    done
    if running "$APP_PID"; then
        stop_pid "$APP_PID"
        APP_RC=124
    else
        wait "$APP_PID"
        APP_RC=$?
    fi
    APP_PID=
}

# A process that has ended but is not yet reaped (a zombie) answers kill -0:
# its state tells.
running() { # <pid>
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    case ${stat%% *} in Z | X | x) return 1 ;; esac
}

ended() { ! running "$1"; }

alive() { [ -n "$APP_PID" ] && running "$APP_PID"; }

# Runs the command every tenth of a second until it succeeds, for up to
# <seconds>; fails when it never did.
poll() { # <seconds> <command...>
    local i
    for i in $(seq $(($1 * 10))); do
        "${@:2}" && return 0
        sleep 0.1
    done
    return 1
}

# One check: the program in APP_PID ends within <seconds> with <status>.
expect_end() { # <status> <seconds> <what>
    wait_app "$2"
    if [ "$APP_RC" = "$1" ]; then
        pass "$3: exit code $1"
    else
        fail "$3: exit code $APP_RC, not $1 (124: still running after $2 s)"
    fi
}

# --- input at the rates hands make ----------------------------------------------
# A mover is a command that takes <count> <interval in microseconds> <dx> <dy>
# and moves the pointer <count> times by (dx, dy) pixels, that far apart
# (xmotion under X, wl_input's stream under Wayland). The program is watched
# through hand_alive and hand_wait <seconds> (which sets APP_RC, 124 while it
# runs): APP_PID's by default; driver_wine.sh watches the program under Wine.
# hand_rates runs the three hands; the script defines hand_start <name for
# files> (park the pointer, start the program; false when it did not) and
# hand_stop (end what is left of it).
hand_alive() { alive; }
hand_wait() { wait_app "$1"; }
HAND_PID=
session_pids HAND_PID

# A 1 kHz stream of 400 one-pixel steps and a 125 Hz one of 200 each end the
# program within a second; <slow count> steps <slow interval> apart leave it
# running, and a jump then ends it.
hand_rates() { # <label> <slow count> <slow interval us> <jump pixels> <mover...>
    local label=$1 slow_count=$2 slow_interval=$3 jump=$4 run rate count interval name
    shift 4
    for run in "1000 Hz:400:1000" "125 Hz:200:8000" "slow:$slow_count:$slow_interval"; do
        IFS=: read -r rate count interval <<<"$run"
        name=${label//[^A-Za-z0-9]/_}-${rate// /}
        if ! hand_start "$name"; then
            fail "$label, $rate: the program did not start"
            continue
        fi
        if [ "$rate" = slow ]; then
            hand_slow_keeps "$label" "$count" "$interval" "$jump" "$@"
        else
            hand_stream_ends "$label, $rate" "$count" "$interval" "$@"
        fi
        hand_stop
    done
}

# A stream of one-pixel steps ends the program within a second of its
# start, with exit code 0. The stream runs to its end either way.
hand_stream_ends() { # <label> <count> <interval us> <mover...>
    local label=$1 count=$2 interval=$3
    shift 3
    "$@" "$count" "$interval" 1 0 &
    HAND_PID=$!
    hand_wait 1
    wait "$HAND_PID"
    HAND_PID=
    if [ "$APP_RC" = 0 ]; then
        pass "$label: $count one-pixel steps ${interval} us apart end it within a second"
    else
        fail "$label: $count one-pixel steps ${interval} us apart: exit code $APP_RC (124: still running after 1 s)"
    fi
}

# Slow one-pixel steps leave it running; then a jump of <jump> pixels ends it
# with exit code 0.
hand_slow_keeps() { # <label> <count> <interval us> <jump> <mover...>
    local label=$1 count=$2 interval=$3 jump=$4
    shift 4
    "$@" "$count" "$interval" 1 0
    sleep 0.3
    if ! hand_alive; then
        fail "$label: ended during $count one-pixel steps ${interval} us apart"
        return
    fi
    pass "$label: $count one-pixel steps ${interval} us apart leave it running"
    "$@" 1 0 "$jump" 0
    hand_wait 5
    if [ "$APP_RC" = 0 ]; then
        pass "$label: then a $jump-pixel jump ends it with 0"
    else
        fail "$label: then a $jump-pixel jump: exit code $APP_RC"
    fi
}

# --- the test user ----------------------------------------------------------------

TEST_USER=velkaro-e2e
test_user() {
    [ "$(id -u)" -eq 0 ] || return 1
    id "$TEST_USER" >/dev/null 2>&1 && return 0
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$TEST_USER" ||
        { fail "cannot create the user $TEST_USER"; exit 1; }
}

# --- what the screen and the processes show ------------------------------------

panel_of() { # <shot> <W> <H> [geometry]
    python3 "$E2E_LIB_DIR/screen_oracle.py" panel "$@" 2>/dev/null |
        awk '$1 == "rate" && $3 == "total" { print $2, $4, $6, $8; ok = 1 } END { exit !ok }'
}

# CPU time of a process and all its threads so far, in nanoseconds.
cpu_ns() { cat "/proc/$1/task/"*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%d\n", n }'; }

# A busy loop beside the process for the same seconds makes the figure a
# ratio, which holds on a loaded machine: a spinning process comes near 1, a
# sleeping one near 0.
share_beside_busy() { # <pid> <seconds>
    local pid=$1 seconds=$2 a0 a1 b0 b1
    (while :; do :; done) &
    BUSY_PID=$!
    sleep 0.2
    a0=$(cpu_ns "$pid") b0=$(cpu_ns "$BUSY_PID")
    sleep "$seconds"
    a1=$(cpu_ns "$pid") b1=$(cpu_ns "$BUSY_PID")
    stop_pid "$BUSY_PID"
    BUSY_PID=
    [ "$a1" -gt 0 ] && [ "$b1" -gt "$b0" ] || return 1
    read -r SHARE_RATIO SHARE_MINE SHARE_BUSY < <(awk -v a=$((a1 - a0)) -v b=$((b1 - b0)) -v s="$seconds" \
        'BEGIN { printf "%.4f %.2f %.1f\n", a / b, a / s / 1e7, b / s / 1e7 }')
}

# Asleep until its next timer or input the program takes a few thousandths
# of what the loop takes; spinning, about as much.
expect_idle() { # <label> <pid> <seconds>
    local label=$1
    if ! share_beside_busy "$2" "$3" || ! running "$2"; then
        fail "$label: its CPU time could not be read, or it ended while measured"
        return
    fi
    local figures="$SHARE_MINE% of a core, a busy loop beside it $SHARE_BUSY%: $SHARE_RATIO of the loop"
    awk -v r="$SHARE_RATIO" 'BEGIN { exit !(r <= 0.1) }' &&
        pass "$label rests: $figures" || fail "$label spins: $figures, more than a tenth"
}
