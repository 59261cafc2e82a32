# Sourced by the Wine end-to-end scripts: running a Windows program under
# Wine and reading the screen by the background, frame and panel rules.
# The caller sets WORK and EXE (the default program) and calls wine_cleanup
# on exit; the checks are counted in FAILURES.

WINE_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$WINE_LIB_DIR/xvfb.sh"
source "$WINE_LIB_DIR/stop_pid.sh"

FAILURES=0

# Ends the script as skipped (77) when one of the tools is missing.
skip_without_tools() { # <Debian packages> <tool>...
    local packages=$1 tool
    shift
    for tool; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool not found (Debian: $packages)"
            exit 77
        fi
    done
}

pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
note() { echo "  $*"; }

XVFB_PID=
LINUX_XVFB_PID=
LINUX_PID=
RUN_PID=

# Ends, by PID, everything the session started: the program, the Linux
# program, Wine's processes of this prefix, and both X servers.
wine_cleanup() {
    [ -n "$RUN_PID" ] && stop_pid "$RUN_PID"
    [ -n "$LINUX_PID" ] && stop_pid "$LINUX_PID"
    if [ -n "${DISPLAY:-}" ] && [ -d "${WINEPREFIX:-}" ]; then wineserver -k >/dev/null 2>&1; fi
    [ -n "$XVFB_PID" ] && stop_pid "$XVFB_PID"
    [ -n "$LINUX_XVFB_PID" ] && stop_pid "$LINUX_XVFB_PID"
    return 0
}

# The three cards with their captions can hide at most this many pixels of
# the background: 3 x (32x16 + 64x16).
CARD_BUDGET=4608

# A private Wine session: the prefix in $WORK/prefix, an Xvfb server of the
# given size or the X server a function starts (XVFB_PID, DISPLAY), the
# prefix made on first use, and the working folder RUN_DIR (RUN_DIR_DOS as
# Windows names it). Ends the script with 1 when the server or the prefix
# cannot be had.
wine_session_start() { # <WxHxD> | --server <function: pid variable, display variable, log file>
    export WINEPREFIX="$WORK/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset WINEARCH
    local display started
    if [ "$1" = --server ]; then
        "$2" XVFB_PID display "$WORK/xserver.log" && started=1
    else
        xvfb_start "$1" XVFB_PID display "$WORK/xvfb.log" && started=1
    fi
    if [ -z "${started:-}" ]; then
        echo "FAIL: the X server did not start (logs in $WORK)"
        exit 1
    fi
    export DISPLAY=$display
    note "X server on $DISPLAY, prefix $WINEPREFIX"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        note "creating the Wine prefix"
        if ! timeout 180 wineboot -i >"$WORK/wineboot.log" 2>&1; then
            echo "FAIL: wineboot could not create the prefix (see $WORK/wineboot.log)"
            exit 1
        fi
        wineserver -w
    fi
    RUN_DIR="$WORK/run"
    mkdir -p "$RUN_DIR"
    RUN_DIR_DOS=$(winepath -w "$RUN_DIR" 2>/dev/null)
}

set_virtual_desktop() { # on|off [WxH, default 800x600]
    if [ "$1" = on ]; then
        wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
        wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "${2:-800x600}" /f >/dev/null 2>&1
    else
        wine reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f >/dev/null 2>&1
    fi
    wineserver -k >/dev/null 2>&1
    wineserver -w
}

# Starts the program in the background with RUN_DIR as its working folder;
# its exit code lands in $WORK/exit-code. Without a program, velkaro.exe.
start_program() { # <log file> [NAME=value...] [<program> [arguments...]]
    local log=$1
    shift
    local assignments=()
    while [[ $# -gt 0 && "$1" =~ ^[A-Za-z_][A-Za-z0-9_]*= ]]; do
        assignments+=("$1")
        shift
    done
    [ $# -eq 0 ] && set -- "$EXE"
    rm -f "$WORK/exit-code"
    (
        cd "$RUN_DIR" || exit 1
        env "${assignments[@]}" wine start /wait /d "$RUN_DIR_DOS" /unix "$@" >"$log" 2>&1
        echo $? >"$WORK/exit-code"
    ) &
    RUN_PID=$!
}

still_running() { [ ! -s "$WORK/exit-code" ]; }

# Waits for the program to end; prints its exit code, or "none".
wait_exit() { # <seconds>
    local i
    for i in $(seq 1 $(($1 * 10))); do
        if [ -s "$WORK/exit-code" ]; then
            RUN_PID=
            cat "$WORK/exit-code"
            return 0
        fi
        sleep 0.1
    done
    echo none
}

expect_exit_zero() { # <what ended it> [seconds, default 20]
    local code
    code=$(wait_exit "${2:-20}")
    if [ "$code" = 0 ]; then pass "$1 ends the program with exit code 0"; else fail "$1: exit code $code"; fi
}

stop_program() {
    wineserver -k >/dev/null 2>&1
    wait_exit 10 >/dev/null
    RUN_PID=
}

# First visible window whose name matches; empty when none within the time.
wait_window() { # <name regex> <seconds>
    local i id
    for i in $(seq 1 $(($2 * 5))); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# Handle of the first window of a class in Wine's window list, in decimal as
# Windows writes it on a command line; fails when none within the time.
window_handle() { # <class> <seconds>
    local i handle
    for i in $(seq 1 "$2"); do
        handle=$(winedbg --command "info wnd" 2>/dev/null | awk -v class="$1" '$2 == class { print $1; exit }')
        if [ -n "$handle" ]; then
            echo $((16#$handle))
            return 0
        fi
        sleep 1
    done
    return 1
}

window_size() { # <window id>: WxH
    xdotool getwindowgeometry "$1" 2>/dev/null | awk '/Geometry:/ { print $2 }'
}

# A grab of another client can hold import up: it gets 15 s.
shoot() { # <window id> <png>
    timeout 15 import -window "$1" "png24:$2" 2>/dev/null
}

# Number of differing pixels of two images, optionally within a crop
# geometry; "error" when they cannot be compared.
diff_pixels() { # <a> <b> [geometry]
    local a=$1 b=$2
    if [ $# -ge 3 ]; then
        convert "$1" -crop "$3" +repage "png24:$WORK/cmp-a.png" || { echo error; return; }
        convert "$2" -crop "$3" +repage "png24:$WORK/cmp-b.png" || { echo error; return; }
        a="$WORK/cmp-a.png" b="$WORK/cmp-b.png"
    fi
    local out
    out=$(compare -metric AE "$a" "$b" null: 2>&1 >/dev/null)
    if [[ "$out" =~ ^[0-9.e+]+$ ]]; then
        awk -v v="$out" 'BEGIN { printf "%d\n", v }'
    else
        echo error
    fi
}

# Digit glyphs: five block rows of three 2x2 blocks.
GLYPHS=("### #.# #.# #.# ###" "..# ..# ..# ..# ..#" "### ..# ### #.. ###" "### ..# ### ..# ###"
    "#.# #.# ### ..# ..#" "### #.. ### ..# ###" "### #.. ### #.# ###" "### ..# ..# ..# ..#"
    "### #.# ### #.# ###" "### #.# ### ..# ###")

# Draw commands for a number in the digit font, cell 0 at (x, y).
number_draws() { # <value> <x> <y>
    local text=$1 x=$2 y=$3 i d r c rows row
    for ((i = 0; i < ${#text} && i < 8; i++)); do
        d=${text:i:1}
        [[ "$d" =~ [0-9] ]] || continue
        read -r -a rows <<<"${GLYPHS[$d]}"
        for ((r = 0; r < 5; r++)); do
            row=${rows[$r]}
            for ((c = 0; c < 3; c++)); do
                if [ "${row:c:1}" = "#" ]; then
                    local px=$((x + 8 * i + 1 + 2 * c)) py=$((y + 1 + 2 * r))
                    printf -- '-draw\nrectangle %d,%d %d,%d\n' $px $py $((px + 1)) $((py + 1))
                fi
            done
        done
    done
}

STYLE_FILL=("#000000" "#800000" "#008000" "#000080" "#FF0000" "#00FF00" "#0000FF")

# The screen of a plain background style with no card on it: fill, frame,
# and in the panel's bottom row the width and the height.
expected_screen() { # <style 0..6> <W> <H> <png>
    local style=$1 w=$2 h=$3
    local args=(-size "${w}x${h}" "xc:${STYLE_FILL[$style]}" +antialias)
    if [ "$style" -ne 0 ]; then
        args+=(-fill white
            -draw "rectangle 0,0 $((w - 1)),0" -draw "rectangle 0,$((h - 1)) $((w - 1)),$((h - 1))"
            -draw "rectangle 0,0 0,$((h - 1))" -draw "rectangle $((w - 1)),0 $((w - 1)),$((h - 1))")
        local line
        while IFS= read -r line; do args+=("$line"); done < <(number_draws "$w" $((w - 72)) $((h - 24)); number_draws "$h" $((w - 40)) $((h - 24)))
    fi
    convert "${args[@]}" "png24:$4"
}

# Covers the frame-rate and frame-count rows of the panel, whose digits
# change from frame to frame.
mask_counters() { # <in> <W> <H> <out>
    convert "$1" +antialias -fill '#FF00FF' -draw "rectangle $(($2 - 72)),$(($3 - 48)) $(($2 - 1)),$(($3 - 25))" "png24:$4"
}

# Checks a screenshot against the rules for a style; prints what differs
# and returns nonzero when it does not match.
check_screen() { # <style> <W> <H> <shot>
    local style=$1 w=$2 h=$3 shot=$4 expect="$WORK/expected-$1-$2x$3.png" n
    local size
    size=$(convert "$shot" -format '%wx%h' info: 2>/dev/null)
    if [ "$size" != "${w}x${h}" ]; then
        echo "screen is $size, not ${w}x${h}"
        return 1
    fi
    expected_screen "$style" "$w" "$h" "$expect"
    # Captions never reach the top row or the side columns; the panel is
    # drawn over everything.
    local regions=("${w}x1+0+0:top row" "1x${h}+0+0:left column" "1x${h}+$((w - 1))+0:right column")
    [ "$style" -ne 0 ] && regions+=("72x12+$((w - 72))+$((h - 24)):panel width and height")
    local region
    for region in "${regions[@]}"; do
        n=$(diff_pixels "$shot" "$expect" "${region%%:*}")
        if [ "$n" != 0 ]; then
            echo "${region#*:}: $n pixels differ"
            return 1
        fi
    done
    mask_counters "$shot" "$w" "$h" "$WORK/masked-shot.png"
    mask_counters "$expect" "$w" "$h" "$WORK/masked-expect.png"
    n=$(diff_pixels "$WORK/masked-shot.png" "$WORK/masked-expect.png")
    if [ "$n" = error ] || [ "$n" -gt $CARD_BUDGET ]; then
        echo "$n pixels differ from the background, more than the cards can cover"
        return 1
    fi
    if [ "$n" -eq 0 ]; then
        echo "no card on the screen"
        return 1
    fi
    echo "matches (cards cover $n pixels)"
    return 0
}

# Colours of single pixels of a screenshot: "x,y=#RRGGBB ..." must all hold.
pixels_are() { # <png> <x,y=#RRGGBB>...
    local shot=$1 check x y want got bad=""
    shift
    for check in "$@"; do
        x=${check%%,*} y=${check#*,} y=${y%%=*} want=${check#*=}
        got=$(convert "$shot" -format "#%[hex:p{$x,$y}]" info: 2>/dev/null)
        got=${got:0:7}
        [ "$got" = "$want" ] || bad="$bad ($x,$y) is $got, not $want;"
    done
    [ -z "$bad" ] && return 0
    echo "$bad"
    return 1
}

# The picture read back from the screen: the screen pixel that shows each
# picture pixel is the one at the centre of its block, which ImageMagick's
# -sample takes. Then the background, frame and panel rules apply as to
# the real mode.
check_scaled() { # <crop WxH+X+Y> <style> <W> <H> <shot>
    convert "$5" -crop "$1" +repage -sample "${3}x${4}!" "png24:$WORK/sampled.png" 2>/dev/null || {
        echo "cannot sample $5"
        return 1
    }
    check_screen "$2" "$3" "$4" "$WORK/sampled.png"
}

# Repeats a check of fresh screenshots until it passes or the time is up;
# the check command gets the screenshot as its last argument.
expect_shot() { # <window id> <shot> <seconds> <what> <check command...>
    local window=$1 shot=$2 seconds=$3 what=$4 i result
    shift 4
    for i in $(seq 1 $((seconds * 2))); do
        shoot "$window" "$shot"
        if result=$("$@" "$shot"); then
            pass "$what${result:+: $result}"
            return 0
        fi
        sleep 0.5
    done
    fail "$what: $result (screenshot $shot)"
    return 1
}

expect_screen() { # <window id> <shot> <style> <W> <H> <seconds> <what>
    expect_shot "$1" "$2" "$6" "$7" check_screen "$3" "$4" "$5"
}

# The Linux build shows style 1 at 800x600 in an Xvfb server of its own: the
# two screens must agree wherever the cards cannot be, and differ elsewhere
# by no more than the cards of both. Uses LINUX_EXE, LINUX_PID and
# LINUX_XVFB_PID (the caller's clean-up ends what they name).
compare_with_linux() { # <Wine screenshot of style 1 at 800x600> <what the Wine side is>
    local wine_shot=$1 what=$2 linux_shot="$WORK/linux-style1-800x600.png" display window i n region same=1
    if [ ! -f "$wine_shot" ]; then
        fail "no $what screenshot of style 1 to compare with Linux"
        return
    fi
    if ! xvfb_start 800x600x24 LINUX_XVFB_PID display "$WORK/xvfb-linux.log"; then
        fail "Xvfb for the Linux run did not start"
        return
    fi
    (cd "$RUN_DIR" && DISPLAY=$display exec "$LINUX_EXE" >"$WORK/linux.log" 2>&1) &
    LINUX_PID=$!
    if window=$(DISPLAY=$display wait_window '^Velkaro$' 30); then
        sleep 1
        DISPLAY=$display xdotool key b
        for i in $(seq 1 20); do
            DISPLAY=$display shoot "$window" "$linux_shot"
            check_screen 1 800 600 "$linux_shot" >/dev/null && break
            sleep 0.5
        done
        for region in "800x1+0+0" "1x600+0+0" "1x600+799+0" "72x12+728+576"; do
            n=$(diff_pixels "$wine_shot" "$linux_shot" "$region")
            if [ "$n" != 0 ]; then
                fail "$what and Linux differ in $region: $n pixels"
                same=0
            fi
        done
        mask_counters "$wine_shot" 800 600 "$WORK/masked-wine.png"
        mask_counters "$linux_shot" 800 600 "$WORK/masked-linux.png"
        n=$(diff_pixels "$WORK/masked-wine.png" "$WORK/masked-linux.png")
        if [ "$n" = error ] || [ "$n" -gt $((2 * CARD_BUDGET)) ]; then
            fail "$what and Linux screens differ in $n pixels, more than their cards cover"
            same=0
        fi
        [ $same = 1 ] && pass "$what and Linux show the same pixels for style 1 at 800x600 outside the cards ($n card pixels)"
        DISPLAY=$display xdotool key Escape
    else
        fail "no Linux program window (log: $WORK/linux.log)"
    fi
    for i in $(seq 1 50); do kill -0 "$LINUX_PID" 2>/dev/null || break; sleep 0.2; done
    stop_pid "$LINUX_PID"
    LINUX_PID=
    stop_pid "$LINUX_XVFB_PID"
    LINUX_XVFB_PID=
}
