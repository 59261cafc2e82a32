#!/usr/bin/env bash
# The installed program as an xscreensaver hack: the real daemon under Xvfb,
# run by an ordinary user (the daemon refuses root; as root this creates the
# user velkaro-e2e when missing), then the program in a window named by
# XSCREENSAVER_WINDOW, that window destroyed under it, and values of the
# variable that name no window.
#
#   xscreensaver_e2e.sh <build folder> <work folder>
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/checks.sh"
. "$HERE/driver_x.sh"
SHARED=
remove_shared() {
    if [ -n "$SHARED" ]; then
        # The daemon's settings stay beside its log.
        cp "$SHARED/home/.xscreensaver" "$WORK/xscreensaver.conf" 2>/dev/null
        rm -rf "$SHARED"
    fi
    SHARED=
}
# After the session's processes have ended.
trap remove_shared EXIT
e2e_paths "<build folder> <work folder>" BUILD -- "$@"
CAPTURE="$BUILD/velkaro-capture"
need_tools "xvfb, xscreensaver, xdotool, x11-utils, imagemagick, python3, util-linux" \
    Xvfb xscreensaver xscreensaver-command xdotool xwininfo xdpyinfo import python3 setpriv

DAEMON_PID= HOST_PID= HACK_PIDS=
# The daemon's helpers and hack are its children and theirs, ended first.
end_daemon_children() {
    local pid children=""
    if [ -n "$DAEMON_PID" ]; then
        children=$(pgrep -P "$DAEMON_PID")
        for pid in $children; do children="$children $(pgrep -P "$pid")"; done
    fi
    for pid in $children $HACK_PIDS; do kill "$pid" 2>/dev/null; done
    HACK_PIDS=
}
on_session_end end_daemon_children
session_pids HOST_PID DAEMON_PID

# What the test user reads and writes lives where any user may go, whatever
# folder the build is in (CI's may be under /root).
SHARED=$(mktemp -d /tmp/velkaro-xscreensaver.XXXXXX)
chmod 755 "$SHARED"
mkdir -p "$SHARED/home"
DEST="$SHARED/dest"
if ! DESTDIR="$DEST" cmake --install "$BUILD" --prefix /usr >"$WORK/install.log" 2>&1; then
    fail "cmake --install: $(tail -3 "$WORK/install.log")"
    exit 1
fi
HACK="$DEST/usr/libexec/xscreensaver/velkaro"
chmod -R a+rX "$DEST"

if test_user; then
    chown -R "$TEST_USER:" "$SHARED/home"
    # setpriv execs, so a background job's PID is the program's own.
    as_user() {
        exec setpriv --reuid="$TEST_USER" --regid="$TEST_USER" --init-groups env -i PATH=/usr/bin:/bin \
            HOME="$SHARED/home" USER="$TEST_USER" LOGNAME="$TEST_USER" ${DISPLAY:+DISPLAY=$DISPLAY} "$@"
    }
else
    as_user() { exec env HOME="$SHARED/home" "$@"; }
fi

# Xvfb as the test user.
if ! xvfb_start 800x600 XVFB_PID display "$WORK/xvfb.log" as_user; then
    fail "Xvfb did not start: $(tail -3 "$WORK/xvfb.log")"
    exit 1
fi
export DISPLAY=$display
xdotool mousemove 100 100

# Top-level windows of the display, one id a line.
top_windows() { xwininfo -root -children | awk '/^ +0x/ {print $1}' | sort; }

# --- the daemon runs the installed hack --------------------------------------
cat >"$SHARED/home/.xscreensaver" <<CONF
mode:		one
selected:	0
timeout:	0:30:00
lock:		False
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
programs:	"Velkaro"  $HACK --root  \\n
CONF
chmod a+r "$SHARED/home/.xscreensaver"
# Started in the home folder, as a session starts it; a debug.log there is the
# user's, and the hack leaves it alone.
echo "not the program's" >"$SHARED/home/debug.log"
chmod a+r "$SHARED/home/debug.log"
(cd "$SHARED/home" && as_user xscreensaver -no-splash -verbose >"$WORK/daemon.out" 2>"$WORK/daemon.err") &
DAEMON_PID=$!
daemon_answers() { ( as_user xscreensaver-command -version ) >/dev/null 2>&1; }
poll 10 daemon_answers
( as_user xscreensaver-command -activate ) >"$WORK/activate.txt" 2>&1
hack_forked() {
    hack_pid=$(sed -n "s|.*forked \"$HACK --root\" in pid \([0-9]*\).*|\1|p" "$WORK/daemon.err" | tail -n1)
    [ -n "$hack_pid" ]
}
if poll 10 hack_forked; then
    HACK_PIDS=$hack_pid
    sleep 1.5  # frames under way
    running "$hack_pid" && pass "xscreensaver -activate runs the installed hack" ||
        fail "the hack ended at once (daemon log: $WORK/daemon.err)"
    shot daemon start && pass "Velkaro fills the screen: black, three cards with their captions" ||
        fail "screen under the daemon (see $WORK/daemon.ppm)"
    [ -z "$(xdotool search --name '^Velkaro$' 2>/dev/null)" ] &&
        pass "it draws in the daemon's window and makes none of its own" ||
        fail "the hack opened a window of its own"
    hack_cwd=$(readlink "/proc/$hack_pid/cwd")
    ( as_user xscreensaver-command -deactivate ) >"$WORK/deactivate.txt" 2>&1
    poll 3 ended "$hack_pid" && pass "after -deactivate the hack is gone within 3 s" ||
        fail "the hack still runs 3 s after -deactivate"
    [ "$hack_cwd" = "$SHARED/home" ] && [ "$(cat "$SHARED/home/debug.log" 2>/dev/null)" = "not the program's" ] &&
        pass "debug.log in the hack's working folder, the home folder, left alone" ||
        fail "debug.log in the home folder (the hack ran in ${hack_cwd:-?}): $(ls "$SHARED/home")"
else
    fail "the daemon started no hack: $(grep -i -E 'error|refus|fail' "$WORK/daemon.err" | head -5)"
fi
stop_pid "$DAEMON_PID"
DAEMON_PID=

# Starts the installed program with XSCREENSAVER_WINDOW=$2 and, if given,
# the presenter $3: surface or texture, or dri for the automatic choice told
# that the server offers direct rendering (OpenGL is tried, found to run on
# the CPU and dropped, as on most virtual machines); output in files named $1.
start_app() {
    local choice=()
    case ${3:-} in
    dri) choice=(VELKARO_DIRECT_RENDERING=1) ;;
    ?*) choice=("VELKARO_PRESENTER=$3") ;;
    esac
    (cd "$WORK/run" && exec env -u WAYLAND_DISPLAY -u VELKARO_PRESENTER -u VELKARO_DIRECT_RENDERING \
        SDL_VIDEODRIVER=x11 XSCREENSAVER_WINDOW="$2" "${choice[@]}" ${FAULT:+VELKARO_FAULT=$FAULT} \
        "$DEST/usr/bin/velkaro" --root >"$WORK/$1.out" 2>"$WORK/$1.err") &
    APP_PID=$!
}

# Ends the program with SIGTERM, as the daemon does; sets APP_RC (124: still
# running after 1 s).
stop_app() {
    kill -TERM "$APP_PID" 2>/dev/null
    if poll 1 ended "$APP_PID"; then
        wait "$APP_PID"
        APP_RC=$?
    else
        kill -KILL "$APP_PID" 2>/dev/null
        wait "$APP_PID" 2>/dev/null
        APP_RC=124
    fi
    APP_PID=
}

# Starts a host window like the settings' preview at 200,150, 400x300
# (SIGUSR2 makes it 560x360), as HOST_PID; sets host to its id, empty when
# it did not appear.
start_host() {
    python3 "$HERE/host_window.py" 200 150 400 300 560 360 >"$WORK/$1.txt" 2>&1 &
    HOST_PID=$!
    poll 10 test -s "$WORK/$1.txt"  # Python may be slow to start on a busy machine
    host=$(head -n1 "$WORK/$1.txt" | grep '^0x')
}

host_gone() { ! xwininfo -id "$host" >/dev/null 2>&1; }

stop_host() {
    kill "$HOST_PID" 2>/dev/null
    wait "$HOST_PID" 2>/dev/null
    HOST_PID=
}

# A host window of its own and the program in it, with the presenter $2;
# output in files named $1. Fails, with the check failed, without the window.
start_hosted_app() {
    start_host "host-$1"
    if [ -z "$host" ]; then
        fail "$1: no host window: $(head -c 300 "$WORK/host-$1.txt")"
        stop_host
        return 1
    fi
    xdotool mousemove 100 100
    start_app "$1" "$host" "$2"
}

# --- a small window of someone else's, as the settings' preview is ------------
start_host host
# Each presenter: the texture one needs the window fit for OpenGL, and the
# surface one must still show after an OpenGL renderer came and went.
for presenter in surface texture dri; do
    [[ "$host" == 0x* ]] || break
    name="hosted-$presenter"
    before=$(top_windows)
    xdotool mousemove 100 100
    start_app "$name" "$host" "$presenter"
    sleep 2
    shot "$name" hosted 200 150 400 300 &&
        pass "$presenter: the whole picture, scaled down, inside the XSCREENSAVER_WINDOW only" ||
        fail "$presenter: picture in the host window (see $WORK/$name.ppm, $(head -c 200 "$WORK/$name.err"))"
    [ "$(top_windows)" = "$before" ] && pass "$presenter: no window of its own beside the host's" ||
        fail "$presenter: top-level windows changed: $(top_windows | tr '\n' ' ')"
    geometry=$(xwininfo -id "$host" |
        awk '/Absolute upper-left [XY]|Width|Height|Map State/ {print $NF}' | tr '\n' ' ')
    [ "$geometry" = "200 150 400 300 IsViewable " ] && pass "$presenter: the host window keeps its place and size" ||
        fail "$presenter: host window now: $geometry"
    xdotool mousemove 300 250
    sleep 0.3
    xdotool mousemove 500 400
    sleep 0.5
    alive && pass "$presenter: mouse moves over the host window leave it running" ||
        fail "$presenter: a mouse move over the host window ended it"
    # Shown again, the window holds its background until the picture is sent whole.
    xdotool windowunmap "$host"
    sleep 0.3
    xdotool windowmap "$host"
    sleep 1
    shot "$name-shown-again" hosted 200 150 400 300 &&
        pass "$presenter: the host window hidden and shown again: the whole picture again" ||
        fail "$presenter: picture after the host window was shown again (see $WORK/$name-shown-again.ppm)"
    stop_app
    [ "$APP_RC" = 0 ] && pass "$presenter: SIGTERM ends it within 1 s with exit code 0" ||
        fail "$presenter: SIGTERM in the host window: exit code $APP_RC"
    xwininfo -id "$host" >/dev/null 2>&1 && pass "$presenter: the host window outlives it" ||
        fail "$presenter: the host window went with it"
done
[[ "$host" == 0x* ]] || fail "no host window: $(head -c 300 "$WORK/host.txt")"
stop_host

# --- the host resizes its window: the picture follows, 4:3 between bars -------
for presenter in surface texture; do
    name="resized-$presenter"
    start_hosted_app "$name" "$presenter" || continue
    started=$(date +%s)
    sleep 2
    kill -USR2 "$HOST_PID"
    sleep 1
    shot "$name" hosted 200 150 560 360 &&
        pass "$presenter: the host window grown to 560x360: the whole picture in it, scaled anew" ||
        fail "$presenter: picture after the host window grew (see $WORK/$name.ppm, $(head -c 200 "$WORK/$name.err"))"
    # Placed by both sides of the window, not its width alone: the capture's
    # frame where the 4:3 picture lies between bars in the 560x360 window.
    if [ -x "$CAPTURE" ]; then
        frames=$(($(date +%s) - started))
        if matches_capture_among "$name-placed" 0 "$(picture_geometry 800 600 560 360 200 150)" \
            $((frames * 75 + 120)); then
            pass "$presenter: in 560x360 the picture lies where 4:3 fits, as the capture's $(cut -d: -f1 \
                "$WORK/$name-placed.txt")"
        else
            fail "$presenter: in 560x360 not the capture's picture where 4:3 fits: $(cat "$WORK/$name-placed.txt" \
                2>/dev/null) (see $WORK/$name-placed.ppm)"
        fi
    else
        skip "$presenter: no velkaro-capture in the build folder: the picture's place is not compared"
    fi
    stop_app
    [ "$APP_RC" = 0 ] || fail "$presenter: resized host: exit code $APP_RC"
    stop_host
done

# --- the host destroys its window under it, as the settings' preview does ----
# While frames are under way, and while the program is stopped, so that what
# it reads first on waking is the window's DestroyNotify and it draws nothing
# more. Ending on a failed drawing instead, without the notification, it says
# so on stderr.
for run in surface:drawing texture:drawing surface:stopped texture:stopped; do
    presenter=${run%:*} while=${run#*:}
    name="destroyed-$presenter-$while"
    start_hosted_app "$name" "$presenter" || continue
    presenter="$presenter, $while"
    sleep 2  # frames under way
    if alive; then
        [ "$while" = stopped ] && kill -STOP "$APP_PID"
        kill -USR1 "$HOST_PID"  # XDestroyWindow, the connection staying
        if [ "$while" = stopped ]; then
            poll 5 host_gone
            kill -CONT "$APP_PID"
        fi
        if poll 1 ended "$APP_PID"; then
            wait "$APP_PID"
            rc=$?
            APP_PID=
            [ "$rc" = 0 ] && [ ! -s "$WORK/$name.err" ] &&
                pass "$presenter: the host window destroyed ends it within 1 s, silently, with exit code 0" ||
                fail "$presenter: host window destroyed: exit code $rc, stderr: $(head -c 300 "$WORK/$name.err")"
        else
            stop_app
            fail "$presenter: still running 1 s after the host window was destroyed"
        fi
    else
        wait "$APP_PID"
        rc=$?
        APP_PID=
        fail "$presenter: it ended before its host window did, exit code $rc: $(head -c 300 "$WORK/$name.err")"
    fi
    stop_host
done

# --- the fatal message up: the daemon's SIGTERM ends it, box and all ------------
# SDL shows the box from a child process and waits for it, pumping nothing;
# a box left behind would stay over whatever comes next.
if FAULT=CreateSurface start_hosted_app box surface; then
    if poll 5 box_up; then
        stop_app
        sleep 0.2
        [ "$APP_RC" = 1 ] && [ -z "$(box_windows)" ] &&
            pass "SIGTERM with the fatal message box up ends it within 1 s with 1, the box gone" ||
            fail "SIGTERM with the message box up: exit code $APP_RC (124: still running after 1 s), boxes: $(box_windows)"
    else
        stop_app
        fail "VELKARO_FAULT=CreateSurface showed no message box (stderr: $(head -c 300 "$WORK/box.err"))"
    fi
    stop_host
fi

# --- values that name no window: full screen as usual -------------------------
for value in garbage 0x7fffffff; do
    xdotool mousemove 100 100
    start_app "value-$value" "$value"
    wait_shown xdotool search --onlyvisible --name '^Velkaro$'
    if shot "value-$value" start; then
        pass "XSCREENSAVER_WINDOW=$value: full screen as usual"
    else
        fail "XSCREENSAVER_WINDOW=$value (see $WORK/value-$value.ppm, $(head -c 200 "$WORK/value-$value.err"))"
    fi
    stop_app
    [ "$APP_RC" = 0 ] || fail "XSCREENSAVER_WINDOW=$value: exit code $APP_RC"
done

finish
