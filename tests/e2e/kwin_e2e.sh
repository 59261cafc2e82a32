#!/usr/bin/env bash
# velkaro natively on Wayland under KWin, KDE Plasma's compositor, with its
# virtual back end at 125 % and 150 % (1280x800 logical pixels): the protocol
# log shows one buffer pixel per device pixel and a viewport back to the
# window's logical size on a full-screen window; KWin's own screenshot, in
# device pixels, shows the picture pixel-exact; keys and the mouse end it
# (from wl_input through KDE's fake input, which KWin offers to a test only
# with its permission checks off); swayidle starts it by the README's Plasma
# line. Run as an ordinary user (as root this creates the user velkaro-e2e
# when missing), from a copy of kwin_wayland without the file capability
# the installed one carries, which a container may refuse to execute.
# Skipped where kwin_wayland is missing or does not start.
#
#   kwin_e2e.sh <velkaro binary> <wl_input binary> <work folder>
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/checks.sh"
e2e_start 3 "<velkaro binary> <wl_input binary> <work folder>" "$@"
CHECK="$HERE/sdl_shotcheck.py"
TEST_USER=velkaro-e2e
need_tools "kwin-wayland" kwin_wayland
need_tools "dbus, python3, util-linux" dbus-run-session python3 setpriv

SHARED=
KWIN_PID=   # dbus-run-session, which ends its bus when KWin ends
APP_PID=
INPUT_PID=
IDLE_PID=
. "$HERE/stop_pid.sh"
stop_kwin() {
    local pid
    exec 7>&- 8<&- 2>/dev/null
    [ -n "$SHARED" ] && for pid in $(cat "$SHARED/run/idle-pids" 2>/dev/null); do stop_pid "$pid"; done
    for pid in $IDLE_PID $APP_PID $INPUT_PID; do stop_pid "$pid"; done
    # KWin itself is dbus-run-session's child, not ours.
    pid=$(cat "$SHARED/xdg/kwin-pid" 2>/dev/null)
    [ -n "$pid" ] && stop_pid "$pid"
    [ -n "$KWIN_PID" ] && stop_pid "$KWIN_PID"
    IDLE_PID= APP_PID= INPUT_PID= KWIN_PID=
    [ -n "$SHARED" ] && rm -f "$SHARED/xdg/kwin-pid" "$SHARED/xdg/bus" "$SHARED/run/idle-pids"
}
cleanup() {
    stop_kwin
    [ -n "$SHARED" ] && rm -rf "$SHARED"
    SHARED=
}
trap cleanup EXIT
trap 'exit 130' INT TERM

SHARED=$(mktemp -d /tmp/velkaro-kwin.XXXXXX)
chmod 755 "$SHARED"
mkdir -p "$SHARED/bin" "$SHARED/run" "$SHARED/shots" "$SHARED/xdg"
cp "$1" "$SHARED/bin/velkaro"
cp "$2" "$SHARED/bin/wl_input"
# A copy carries no file capability.
cp "$(command -v kwin_wayland)" "$SHARED/bin/kwin_wayland"
cp "$HERE/wayland/kwin_shot.py" "$SHARED/bin/"
chmod -R a+rX "$SHARED/bin"
chmod 777 "$SHARED/run" "$SHARED/shots"
chmod 700 "$SHARED/xdg"
BIN="$SHARED/bin/velkaro"
SOCKET=wayland-velkaro

if [ "$(id -u)" -eq 0 ]; then
    if ! id "$TEST_USER" >/dev/null 2>&1; then
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$TEST_USER" ||
            { fail "cannot create the user $TEST_USER"; exit 1; }
    fi
    chown "$TEST_USER:" "$SHARED/xdg"
    as_user() {
        exec setpriv --reuid="$TEST_USER" --regid="$TEST_USER" --init-groups env -i PATH=/usr/bin:/bin \
            HOME="$SHARED/run" USER="$TEST_USER" XDG_RUNTIME_DIR="$SHARED/xdg" WAYLAND_DISPLAY=$SOCKET \
            ${BUS:+DBUS_SESSION_BUS_ADDRESS=$BUS} "$@"
    }
else
    as_user() {
        exec env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS HOME="$SHARED/run" XDG_RUNTIME_DIR="$SHARED/xdg" \
            WAYLAND_DISPLAY=$SOCKET ${BUS:+DBUS_SESSION_BUS_ADDRESS=$BUS} "$@"
    }
fi
(as_user "$SHARED/bin/kwin_wayland" --version >"$WORK/kwin-version.txt" 2>&1) ||
    skip_script "kwin_wayland does not run here: $(tail -1 "$WORK/kwin-version.txt")"
note "$(tail -1 "$WORK/kwin-version.txt")"
SHOTS=1
/usr/bin/python3 -c 'import dbus' 2>/dev/null || SHOTS=

# Starts KWin at scale $1 on one 1280x800 output with its own session bus,
# and the lasting keyboard and pointer; BUS is the bus's address.
start_kwin() {
    local i reply
    BUS=
    (as_user env KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
        dbus-run-session -- sh -c 'echo $$ >"$0/kwin-pid"; echo "$DBUS_SESSION_BUS_ADDRESS" >"$0/bus"; shift; exec "$@"' \
        "$SHARED/xdg" x "$SHARED/bin/kwin_wayland" --virtual --width 1280 --height 800 --scale "$1" \
        --socket $SOCKET --no-lockscreen --no-global-shortcuts --no-kactivities >"$WORK/kwin-$1.log" 2>&1) &
    KWIN_PID=$!
    for i in $(seq 100); do
        [ -S "$SHARED/xdg/$SOCKET" ] && [ -s "$SHARED/xdg/bus" ] && break
        kill -0 "$KWIN_PID" 2>/dev/null || break
        sleep 0.1
    done
    BUS=$(cat "$SHARED/xdg/bus" 2>/dev/null)
    [ -S "$SHARED/xdg/$SOCKET" ] && [ -n "$BUS" ] || return 1
    rm -f "$SHARED/input.in" "$SHARED/input.out"
    mkfifo "$SHARED/input.in" "$SHARED/input.out"
    (as_user "$SHARED/bin/wl_input" <"$SHARED/input.in" >"$SHARED/input.out" 2>"$WORK/input-$1.err") &
    INPUT_PID=$!
    exec 7>"$SHARED/input.in"
    exec 8<"$SHARED/input.out"
    read -r -t 5 reply <&8
    [ "$reply" = ok ] || { fail "at $1: wl_input has no keyboard and pointer: $(cat "$WORK/input-$1.err")"; return 1; }
}

input() {
    local reply
    echo "$*" >&7
    read -r -t 5 reply <&8 && [ "$reply" = ok ]
}
pointer() { input "$@"; }
KEY_ESC=1 KEY_B=48
key() { input key "$@"; sleep 0.5; }
# One-pixel steps, slow: KWin under load can hand two steps sent 50 ms apart
# to the program in one read, a jump of two pixels by the program's rule.
steps() {
    local i
    for i in $(seq "$2"); do
        pointer move $1 || return 1
        sleep 0.2
    done
}

# Starts the program with its protocol log in $1.err; waits for its first
# buffer, then a second for frames to be under way.
start_app() {
    local name=$1
    (cd "$SHARED/run" && as_user env WAYLAND_DEBUG=1 VELKARO_PRESENTER_REPORT=1 "$BIN" \
        >"$WORK/$name.out" 2>"$WORK/$name.err") &
    APP_PID=$!
    wait_shown grep -q 'wl_surface@[0-9]*\.attach(wl_buffer' "$WORK/$name.err"
}

# A screenshot of the output in device pixels as $1.ppm, checked with the
# rest of the arguments (sdl_shotcheck.py); a picture with cards overlapping
# is taken again, a little later.
shot() {
    local name=$1 attempt
    shift
    for attempt in 1 2 3 4; do
        (as_user /usr/bin/python3 "$SHARED/bin/kwin_shot.py" "$SHARED/shots/$name.ppm") >"$WORK/$name.size" 2>&1
        cp "$SHARED/shots/$name.ppm" "$WORK/$name.ppm" 2>/dev/null
        if [ "$(cat "$WORK/$name.size")" = "$DEVICE" ] && python3 "$CHECK" "$1" "$WORK/$name.ppm" "${@:2}" >"$WORK/$name.txt"; then
            return 0
        fi
        sleep 0.4
    done
    echo "    screenshot size: $(cat "$WORK/$name.size")"
    sed 's/^/    /' "$WORK/$name.txt"
    return 1
}

# swayidle on KWin (ext-idle-notify) by the README's Plasma line, with 2 s
# for 300: starts it after the idle time, input ends it with 0, and the next
# idle period starts it again. `velkaro` on its PATH is a wrapper that keeps
# the program's PIDs and exit codes.
idle_run() {
    local line arg i args=()
    mkdir -p "$SHARED/wrap"
    cat >"$SHARED/wrap/velkaro" <<WRAP
#!/bin/sh
cd "$SHARED/run"
"$BIN" >>"$SHARED/run/saver.log" 2>&1 &
echo \$! >>"$SHARED/run/idle-pids"
wait \$!
echo \$? >>"$SHARED/run/saver-rc"
WRAP
    chmod 755 "$SHARED/wrap" "$SHARED/wrap/velkaro"
    line=$(grep -m1 '^ *swayidle .*velkaro.*&$' "$HERE/../../README.md")
    eval "set -- ${line% &}"
    for arg; do [ "$arg" = 300 ] && arg=2; args+=("$arg"); done
    if [ "${args[0]:-}" != swayidle ] || [ "${#args[@]}" -lt 4 ]; then
        fail "no Plasma swayidle line in the README ('$line')"
        return
    fi
    note "the README's line: ${args[*]}"
    running() { [ "$(cat "$SHARED/run/idle-pids" 2>/dev/null | wc -l)" -ge "$1" ] &&
        kill -0 "$(tail -1 "$SHARED/run/idle-pids")" 2>/dev/null; }
    (as_user env PATH="$SHARED/wrap:/usr/bin:/bin" "${args[@]}" >"$WORK/swayidle.log" 2>&1) &
    IDLE_PID=$!
    for i in $(seq 100); do running 1 && break; sleep 0.1; done
    if running 1; then
        pass "swayidle starts it on KWin after 2 s without input"
        sleep 1
        pointer move 40 0
        for i in $(seq 50); do [ -s "$SHARED/run/saver-rc" ] && break; sleep 0.1; done
        [ "$(head -1 "$SHARED/run/saver-rc" 2>/dev/null)" = 0 ] && pass "swayidle on KWin: input ends it with 0" ||
            fail "swayidle on KWin: exit code '$(cat "$SHARED/run/saver-rc" 2>/dev/null)' after input"
        for i in $(seq 100); do running 2 && break; sleep 0.1; done
        running 2 && pass "swayidle on KWin: the next idle period starts it again" ||
            fail "swayidle on KWin: not started again ($(cat "$WORK/swayidle.log"))"
    else
        fail "swayidle did not start it on KWin ($(cat "$WORK/swayidle.log") $(cat "$SHARED/run/saver.log" 2>/dev/null))"
    fi
    cp "$SHARED/run/saver.log" "$WORK/saver.log" 2>/dev/null
}

# --- 125 % and 150 %: sharpness, full screen, keys and the mouse ------------
for scale in 1.25:150:1600:1000 1.5:180:1920:1200; do
    IFS=: read -r factor scale120 dw dh <<<"$scale"
    DEVICE="$dw $dh"
    pct=$((scale120 * 100 / 120))
    if ! start_kwin "$factor"; then
        fail "at $pct %: KWin did not start: $(tail -3 "$WORK/kwin-$factor.log")"
        stop_kwin
        continue
    fi
    pass "at $pct %: KWin runs with its virtual back end"
    if start_app "main-$pct"; then
        grep -q "presenter wayland on wayland" "$WORK/main-$pct.err" &&
            pass "at $pct %: SDL's Wayland driver and the Wayland presenter" ||
            fail "at $pct %: presenter reported: $(grep -a '^velkaro' "$WORK/main-$pct.err" | head -3)"
        if [ -n "$SHOTS" ]; then
            shot "start-$pct" hosted 0 0 "$dw" "$dh" && pass "at $pct %: the start picture pixel-exact on the ${dw}x${dh} output" ||
                fail "at $pct %: start picture (see $WORK/start-$pct.ppm)"
        fi
        key $KEY_B
        if [ -n "$SHOTS" ]; then
            shot "style1-$pct" style 1 800 600 &&
                pass "at $pct %: B: style 1 with the panel, pixel-exact on the ${dw}x${dh} output" ||
                fail "at $pct %: style 1 (see $WORK/style1-$pct.ppm)"
        fi
        steps "1 0" 5 && steps "0 1" 5 || fail "at $pct %: wl_input stopped answering"
        sleep 0.3
        alive && pass "at $pct %: 10 one-pixel pointer steps 200 ms apart do not end it" ||
            fail "at $pct %: ended on one-pixel steps"
        pointer move 40 0
        wait_app 5
        [ "$APP_RC" = 0 ] && pass "at $pct %: a 40-pixel pointer jump ends it with exit code 0" ||
            fail "at $pct %: pointer jump: exit code $APP_RC"
        python3 "$HERE/wayland/scale_check.py" "$WORK/main-$pct.err" "$scale120" 1280 800 "$dw" "$dh" \
            >"$WORK/scale-$pct.txt" &&
            pass "at $pct %: ${dw}x${dh} buffers, viewport to 1280x800, full screen (protocol log)" ||
            { fail "at $pct %: protocol log (see $WORK/scale-$pct.txt)"; sed 's/^/    /' "$WORK/scale-$pct.txt"; }
        python3 "$HERE/wayland/wire_check.py" "$WORK/main-$pct.err" "$dw" "$dh" >"$WORK/wire-$pct.txt" &&
            pass "at $pct %: only what changed reaches KWin, in buffers it does not hold, once a frame" ||
            { fail "at $pct %: what KWin got (see $WORK/wire-$pct.txt)"; sed 's/^/    /' "$WORK/wire-$pct.txt"; }
    else
        fail "at $pct %: no window (stderr: $(grep -a -v '^\[' "$WORK/main-$pct.err" | head -c 300))"
    fi
    if start_app "esc-$pct"; then
        key $KEY_ESC
        wait_app 5
        [ "$APP_RC" = 0 ] && pass "at $pct %: Esc ends it with exit code 0" || fail "at $pct %: Esc: exit code $APP_RC"
    else
        fail "at $pct %: no window for the Esc run"
    fi
    [ "$pct" = 125 ] && idle_run
    stop_kwin
done
[ -n "$SHOTS" ] || skip "screenshots: python3-dbus is not installed"

finish
