# shellcheck shell=bash
# The Wayland driver of the end-to-end scripts, sourced after checks.sh and
# before e2e_start: sway (headless back end, pixman renderer) or KWin (its
# virtual back end) run by an ordinary user, the program under it, a
# keyboard and a pointer of ours (wl_input), screenshots in device pixels,
# and what the screen must show once the cards move. Everything it starts
# ends by PID with the session.
#
#   wl_setup <file>...     SHARED: a folder any user may read (CI's build may
#                          be under /root), the files in SHARED/bin; as root,
#                          the test user (velkaro-e2e) made when missing
#   as_user <command...>   execs it as the test user in the compositor's
#                          environment (setpriv execs: a job's PID is the command's)
#   sway_start <log name>  sway, one 1280x800 output, runtime folder XDG
#   kwin_setup             skips the script where kwin_wayland does not run
#   kwin_start <factor>    KWin at that scale on one 1280x800 (logical) output
#   wl_input_start <name>, wl_input_stop   wl_input for the seat, which has none
#   input <line>           a wl_input command (wl_input.cpp), answered "ok"
#   key <code>...          Linux key codes typed, then half a second
#   steps "<dx> <dy>" <count>   one-pixel pointer moves, STEP_GAP apart
#   steps_keep <what> <count> "<dx> <dy>"...  such steps leave the program running
#   jump_ends <what> <pixels>   a pointer jump ends it with exit code 0
#   wl_app_start <name> [NAME=value...]  the program as APP_PID, its output in
#                          WORK/<name>.out/.err, shown on the compositor; with
#                          its protocol log while WL_DEBUG is set (KWin's default)
#   wl_shoot <name> [output]     WORK/<name>.ppm (sway: grim; KWin: kwin_shot.py)
#   wl_shot <name> <output> <sdl_shotcheck.py check> [arguments]  shoots and
#                          checks, a few times while cards overlap
#   moved_checks <label> [least rate]   after motion: every pixel as
#                          velkaro-capture's frame of the panel's total, and
#                          the panel's frame rate
#   inactive_share <label> <command making it inactive>  its share of a core
#                          beside a busy loop's, in the same seconds
#   idle_readme <regex>    the README's swayidle line, 300 s made 2 s, in IDLE_ARGS;
#                          idle_wrap, idle_count, idle_running <n>, idle_rc, idle_stop:
#                          the programs it starts
. "$E2E_LIB_DIR/stop_pid.sh"
SHARED= XDG= WL_KIND= WAYLAND_NAME= SWAYSOCK= BUS= WL_DEBUG=
SERVER_PID= KWIN_INNER_PID= INPUT_PID= APP_PID= IDLE_PID=
STEP_GAP=0.05
session_pids IDLE_PID APP_PID INPUT_PID KWIN_INNER_PID SERVER_PID
on_session_end wl_let_go
# The folder goes once everything in it has ended (session_end runs first).
trap wl_remove_shared EXIT

wl_let_go() {
    { exec 7>&- 8<&-; } 2>/dev/null
    idle_stop
    [ -n "$SHARED" ] && rm -f "$SHARED/xdg/kwin-pid" "$SHARED/xdg/bus"
    return 0
}
wl_remove_shared() { [ -n "$SHARED" ] && rm -rf "$SHARED"; SHARED=; }

wl_setup() {
    SHARED=$(mktemp -d /tmp/velkaro-wl.XXXXXX)
    chmod 755 "$SHARED"
    mkdir -p "$SHARED/bin" "$SHARED/run" "$SHARED/shots" "$SHARED/xdg" "$SHARED/xdg-x"
    cp "$@" "$SHARED/bin/"
    chmod -R a+rX "$SHARED/bin"
    chmod 777 "$SHARED/run" "$SHARED/shots"
    chmod 700 "$SHARED/xdg" "$SHARED/xdg-x"
    XDG=$SHARED/xdg
    if test_user; then
        chown "$TEST_USER:" "$SHARED/xdg" "$SHARED/xdg-x"
    fi
}

as_user() {
    local env=(HOME="$SHARED/run" XDG_RUNTIME_DIR="$XDG" ${WAYLAND_NAME:+WAYLAND_DISPLAY=$WAYLAND_NAME}
        ${SWAYSOCK:+SWAYSOCK=$SWAYSOCK} ${BUS:+DBUS_SESSION_BUS_ADDRESS=$BUS})
    if [ "$(id -u)" -eq 0 ]; then
        exec setpriv --reuid="$TEST_USER" --regid="$TEST_USER" --init-groups env -i PATH=/usr/bin:/bin \
            USER="$TEST_USER" "${env[@]}" "$@"
    fi
    exec env -u DISPLAY -u WAYLAND_DISPLAY -u SWAYSOCK -u DBUS_SESSION_BUS_ADDRESS "${env[@]}" "$@"
}

# Waits up to 10 s for a command to succeed while the process in <pid variable> runs.
wl_wait_for() { # <pid variable> <command...>
    local i
    for i in $(seq 100); do
        "${@:2}" >/dev/null 2>&1 && return 0
        kill -0 "${!1}" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

sway_ready() {
    WAYLAND_NAME=$(cd "$XDG" && ls wayland-? 2>/dev/null | head -1)
    SWAYSOCK=$(ls "$XDG"/sway-ipc.*.sock 2>/dev/null | head -1)
    [ -n "$WAYLAND_NAME" ] && [ -n "$SWAYSOCK" ] && (as_user swaymsg -t get_outputs)
}

sway_start() {
    WL_KIND=sway WAYLAND_NAME= SWAYSOCK= BUS= WL_DEBUG=
    printf '%s\n' "output HEADLESS-1 resolution 1280x800 position 0 0" "default_border none" \
        "focus_follows_mouse no" >"$SHARED/sway.conf"
    chmod 644 "$SHARED/sway.conf"
    (as_user env WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        sway -c "$SHARED/sway.conf" >"$WORK/$1.log" 2>&1) &
    SERVER_PID=$!
    wl_wait_for SERVER_PID sway_ready
}

# KWin runs under a session bus of its own (SERVER_PID is dbus-run-session,
# which ends the bus when KWin ends), from a copy of kwin_wayland without
# the file capability the installed one carries, which a container may
# refuse to execute. Its permission checks off lets wl_input use KDE's fake
# input and kwin_shot.py its screenshots.
kwin_setup() {
    cp "$(command -v kwin_wayland)" "$E2E_LIB_DIR/wayland/kwin_shot.py" "$SHARED/bin/"
    (as_user "$SHARED/bin/kwin_wayland" --version >"$WORK/kwin-version.txt" 2>&1) ||
        skip_script "kwin_wayland does not run here: $(tail -n 1 "$WORK/kwin-version.txt")"
    note "$(tail -n 1 "$WORK/kwin-version.txt")"
}
kwin_ready() { [ -S "$XDG/$WAYLAND_NAME" ] && [ -s "$XDG/bus" ] && [ -s "$XDG/kwin-pid" ]; }
kwin_start() {
    WL_KIND=kwin WAYLAND_NAME=wayland-velkaro SWAYSOCK= BUS= WL_DEBUG=1
    (as_user env KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
        dbus-run-session -- sh -c 'echo $$ >"$0/kwin-pid"; echo "$DBUS_SESSION_BUS_ADDRESS" >"$0/bus"; shift; exec "$@"' \
        "$XDG" x "$SHARED/bin/kwin_wayland" --virtual --width 1280 --height 800 --scale "$1" \
        --socket "$WAYLAND_NAME" --no-lockscreen --no-global-shortcuts --no-kactivities >"$WORK/kwin-$1.log" 2>&1) &
    SERVER_PID=$!
    wl_wait_for SERVER_PID kwin_ready || return 1
    KWIN_INNER_PID=$(cat "$XDG/kwin-pid")
    BUS=$(cat "$XDG/bus")
}

# A keyboard and a pointer for the seat, which a headless one lacks.
wl_input_start() {
    local reply
    rm -f "$SHARED/input.in" "$SHARED/input.out"
    mkfifo "$SHARED/input.in" "$SHARED/input.out"
    (as_user "$SHARED/bin/wl_input" <"$SHARED/input.in" >"$SHARED/input.out" 2>"$WORK/input-$1.err") &
    INPUT_PID=$!
    exec 7>"$SHARED/input.in" 8<"$SHARED/input.out"
    read -r -t 5 reply <&8
    [ "$reply" = ok ] || { fail "wl_input made no keyboard and pointer: $(cat "$WORK/input-$1.err")"; return 1; }
}
wl_input_stop() {
    exec 7>&- 8<&-
    stop_pid "$INPUT_PID"
    INPUT_PID=
}

input() {
    local reply
    echo "$*" >&7
    read -r -t 5 reply <&8 && [ "$reply" = ok ]
}
key() { input key "$@" && sleep 0.5; }
steps() {
    local i
    for i in $(seq "$2"); do
        input move $1 || return 1
        sleep "$STEP_GAP"
    done
}

steps_keep() { # <what> <count> <"dx dy">...
    local what=$1 count=$2 dir
    shift 2
    for dir; do steps "$dir" "$count" || { fail "$what: wl_input stopped answering"; return 1; }; done
    sleep 0.3
    alive && pass "$what: $((count * $#)) one-pixel pointer steps ${STEP_GAP} s apart do not end it" ||
        fail "$what: ended on one-pixel steps"
}
jump_ends() { # <what> <pixels>
    input move "$2" 0
    wait_app 5
    [ "$APP_RC" = 0 ] && pass "$1: a $2-pixel pointer jump ends it with exit code 0" ||
        fail "$1: a $2-pixel pointer jump: exit code $APP_RC"
}

# Shown: in sway's tree; under KWin, a buffer attached in the protocol log
# (WL_DEBUG, on by default there) or else the presenter chosen.
wl_app_shown() {
    if [ "$WL_KIND" = sway ]; then
        (as_user swaymsg -t get_tree) 2>/dev/null | grep -q '"app_id": "velkaro"'
    elif [ -n "$WL_DEBUG" ]; then
        grep -q 'wl_surface@[0-9]*\.attach(wl_buffer' "$WORK/$1.err"
    else
        grep -q 'presenter wayland on wayland' "$WORK/$1.err"
    fi
}
wl_app_start() {
    local name=$1 debug=
    [ -n "$WL_DEBUG" ] && debug=WAYLAND_DEBUG=1
    (cd "$SHARED/run" && as_user env $debug VELKARO_PRESENTER_REPORT=1 "${@:2}" "$SHARED/bin/velkaro" \
        >"$WORK/$name.out" 2>"$WORK/$name.err") &
    APP_PID=$!
    wait_shown wl_app_shown "$name"
}
wl_app_stop() { stop_pid "$APP_PID"; APP_PID=; }

wl_shoot() { # <name> [output]
    if [ "$WL_KIND" = sway ]; then
        (as_user grim ${2:+-o "$2"} -t ppm "$SHARED/shots/$1.ppm") 2>"$WORK/$1.grim"
    else
        (as_user /usr/bin/python3 "$SHARED/bin/kwin_shot.py" "$SHARED/shots/$1.ppm") >"$WORK/$1.grim" 2>&1
    fi
    cp "$SHARED/shots/$1.ppm" "$WORK/$1.ppm" 2>/dev/null
}

wl_shot() { # <name> <output> <check> [arguments...]
    local name=$1 output=$2 attempt
    shift 2
    for attempt in 1 2 3 4; do
        wl_shoot "$name" "$output" &&
            python3 "$E2E_LIB_DIR/sdl_shotcheck.py" "$1" "$WORK/$name.ppm" "${@:2}" >"$WORK/$name.txt" && return 0
        sleep 0.4
    done
    sed 's/^/    /' "$WORK/$name.txt" "$WORK/$name.grim"
    return 1
}

# --- what the screen shows once the cards move ----------------------------------
# The program showing style 1 at 800x600 a few hundred frames in: three shots
# half a second apart, each held pixel for pixel against velkaro-capture's
# frames of the total its panel shows (damage short of a moved edge leaves
# old pixels the compositor keeps), and, given a least rate, the best frame
# rate the panels show near the output's 60 Hz (pacing at a fraction of the
# refresh never gets there; a loaded machine now and then slows one second
# of a paced run), else only printed. The
# cards' pictures turn with the clock, not with the frames: frames captured
# at 20 to 140 frames a second tell what each pixel they cover may be. Needs
# CAPTURE (velkaro-capture) and ImageMagick.
moved_checks() { # <label> [least rate]
    local label=$1 least=${2:-} i fps name found rate total w h best=0 bad= totals=() dir
    name=moved-${label//[^A-Za-z0-9]/_}
    for i in 1 2 3; do
        wl_shoot "$name-$i" || { fail "$label: no screenshot ($(cat "$WORK/$name-$i.grim"))"; return; }
        if ! found=$(python3 "$E2E_LIB_DIR/wayland/frame_check.py" panel "$WORK/$name-$i.ppm" 800 600); then
            fail "$label: after motion, no panel to read (see $WORK/$name-$i.ppm)"
            return
        fi
        read -r rate total w h <<<"$found"
        note "$label, shot $i: the panel shows $rate frames a second, $total in all, ${w}x$h"
        [ "$rate" -gt "$best" ] && best=$rate
        totals+=("$total")
        sleep 0.5
    done
    for fps in $(seq 20 2 140); do
        dir=$WORK/$name-frames/$fps
        mkdir -p "$dir"
        "$CAPTURE" --frames "$(IFS=,; echo "${totals[*]}")" --key f1:b --fps "$fps" --png "$dir/%d.png" >/dev/null
    done
    mogrify -format ppm "$WORK/$name-frames/"*/*.png
    for i in 1 2 3; do
        python3 "$E2E_LIB_DIR/wayland/frame_check.py" frame "$WORK/$name-$i.ppm" \
            "$WORK/$name-frames/"*/"${totals[i - 1]}.ppm" >"$WORK/$name-$i.txt" ||
            bad="$bad shot $i: $(cat "$WORK/$name-$i.txt");"
    done
    [ -z "$bad" ] && pass "$label: after motion, every pixel as the program's own frame of the panel's total" ||
        fail "$label: after motion, not the program's frame:$bad see $WORK/$name-*"
    if [ -z "$least" ]; then
        note "$label: the panel shows up to $best frames a second"
    elif [ "$best" -ge "$least" ]; then
        pass "$label: the panel shows up to $best frames a second (60 Hz output)"
    else
        fail "$label: the panel shows no more than $best frames a second, under $least on a 60 Hz output"
    fi
}

# The program in APP_PID, made inactive by the command given, over 3 s beside
# a busy loop.
inactive_share() { # <label> <command...>
    "${@:2}" || { fail "$1: could not make it inactive"; return; }
    sleep 1
    expect_idle "$1: inactive," "$APP_PID" 3
}

# --- swayidle ----------------------------------------------------------------------
# `velkaro` on swayidle's PATH is a wrapper that keeps the program's PIDs and
# exit codes.
idle_readme() { # <regex of the README's line>
    local line arg
    line=$(grep -m1 "$1" "$E2E_LIB_DIR/../../README.md")
    line=${line#*exec }
    eval "set -- ${line% &}"
    IDLE_ARGS=()
    for arg; do [ "$arg" = 300 ] && arg=2; IDLE_ARGS+=("$arg"); done
    [ "${IDLE_ARGS[0]:-}" = swayidle ] && [ "${#IDLE_ARGS[@]}" -gt 3 ] && note "the README's line: ${IDLE_ARGS[*]}"
}
idle_wrap() {
    mkdir -p "$SHARED/wrap"
    printf '%s\n' '#!/bin/sh' "cd '$SHARED/run'" "'$SHARED/bin/velkaro' >>'$SHARED/run/saver.log' 2>&1 &" \
        "echo \$! >>'$SHARED/run/idle-pids'" 'wait $!' "echo \$? >>'$SHARED/run/saver-rc'" >"$SHARED/wrap/velkaro"
    chmod 755 "$SHARED/wrap" "$SHARED/wrap/velkaro"
}
idle_count() { cat "$SHARED/run/idle-pids" 2>/dev/null | wc -l; }
idle_running() { [ "$(idle_count)" -ge "$1" ] && kill -0 "$(tail -1 "$SHARED/run/idle-pids")" 2>/dev/null; }
idle_rc() { head -1 "$SHARED/run/saver-rc" 2>/dev/null; }
# swayidle, and what it started, by the PIDs its command wrote down.
idle_stop() {
    local pid
    stop_pid "$IDLE_PID"
    IDLE_PID=
    [ -n "$SHARED" ] || return 0
    for pid in $(cat "$SHARED/run/idle-pids" 2>/dev/null); do stop_pid "$pid"; done
    rm -f "$SHARED/run/idle-pids" "$SHARED/run/saver-rc"
}
# Waits up to <tenths> tenths of a second for a command to succeed.
within() { # <tenths> <command...>
    local i
    for i in $(seq "$1"); do "${@:2}" && return 0; sleep 0.1; done
    "${@:2}"
}
