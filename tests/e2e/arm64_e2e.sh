#!/usr/bin/env bash
# The arm64 build (tools/build-arm64.sh) on this machine, under qemu-user:
# its programs are arm64 ELF files, the program starts, the headless unit
# and reliability suites hold the amd64 build's tests and pass, and
# velkaro-capture writes the same files,
# byte for byte, as the amd64 build's for the same arguments: the same
# pictures at every mode and style, after long runs, at 125 Hz and 1 kHz.
# Each part says how long it took.
#
#   arm64_e2e.sh <arm64 build folder> <amd64 build folder> <work folder>
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/checks.sh"
e2e_start 3 "<arm64 build folder> <amd64 build folder> <work folder>" "$@"
ARM=$(realpath -m "$1")
AMD=$(realpath -m "$2")
HOST_CAPTURE=$AMD/velkaro-capture
need_tools "qemu-user, binutils, coreutils" qemu-aarch64 readelf sha256sum cmp
for f in velkaro velkaro_unit velkaro_reliability velkaro-capture; do
    [ -x "$ARM/$f" ] || skip_script "no $ARM/$f: build it with tools/build-arm64.sh"
    [ -x "$AMD/$f" ] || skip_script "no amd64 $AMD/$f to compare with"
done

RUN_PID=
session_pids RUN_PID
# Runs a command to its end as the session's RUN_PID, so that a script
# ended early ends it too; its status is the command's.
run() { # <output file> <command>...
    local out=$1 rc
    shift
    "$@" >"$out" 2>&1 &
    RUN_PID=$!
    wait "$RUN_PID"
    rc=$?
    RUN_PID=
    return $rc
}
seconds_since() { echo $(($(date +%s) - $1)); }

# --- arm64 programs --------------------------------------------------------------
for f in velkaro velkaro_unit velkaro_reliability velkaro-capture; do
    machine=$(readelf -h "$ARM/$f" 2>/dev/null | sed -n 's/^ *Machine: *//p')
    [ "$machine" = AArch64 ] && pass "$f is an AArch64 ELF program" || fail "$f: machine '$machine', not AArch64"
done
version=$(sed -n 's/^project(velkaro VERSION \([0-9.]*\).*/\1/p' "$HERE/../../CMakeLists.txt")
# Loads with SDL and the rest of its arm64 libraries.
if run "$WORK/version.txt" qemu-aarch64 "$ARM/velkaro" --version &&
    [ "$(cat "$WORK/version.txt")" = "velkaro $version" ]; then
    pass "the arm64 program starts under qemu-aarch64 and says velkaro $version"
else
    fail "velkaro --version under qemu-aarch64: $(head -3 "$WORK/version.txt")"
fi

# --- the headless suites ---------------------------------------------------------
for suite in velkaro_unit velkaro_reliability; do
    # None left out on arm64 (a part of the build not found there).
    run "$WORK/$suite-amd64.list" "$AMD/$suite" --gtest_list_tests
    run "$WORK/$suite-arm64.list" qemu-aarch64 "$ARM/$suite" --gtest_list_tests
    count=$(grep -c '^  ' "$WORK/$suite-amd64.list")
    if [ "$count" -gt 0 ] && cmp -s "$WORK/$suite-amd64.list" "$WORK/$suite-arm64.list"; then
        pass "$suite: arm64 holds the $count tests of amd64"
    else
        fail "$suite: the arm64 tests are not amd64's: $(diff "$WORK/$suite-amd64.list" "$WORK/$suite-arm64.list" |
            grep '^[<>]' | head -3 | tr '\n' ';')"
    fi
    start=$(date +%s)
    if (cd "$WORK/run" && run "$WORK/$suite.txt" qemu-aarch64 "$ARM/$suite" --gtest_brief=1); then
        pass "$suite under qemu-aarch64: $(sed -n 's/^\[  PASSED  \] \(.*\)\.$/\1/p' "$WORK/$suite.txt") passed ($(seconds_since "$start") s)"
    else
        fail "$suite under qemu-aarch64 ($(seconds_since "$start") s): $(grep -E '^\[  FAILED  \]|Failure|signal' \
            "$WORK/$suite.txt" | head -5 | tr '\n' ';')"
    fi
done

# --- captured frames, arm64 against amd64 ----------------------------------------
# The tour walks every mode (1-7) and, with B after each, every background
# style; fast hands press several keys within one frame at 1 kHz; the long
# run is half an hour of flips, past the panel's fifth digit.
tour=""
for m in 1 2 3 4 5 6 7; do tour="$tour --key f$((m * 200 - 100)):$m --key f$((m * 200)):b"; done
tour="$tour --key f1500:b"
captures=(
    "start|--frames 1-3,60,61 --png @/start-%d.png"
    "tour|--frames 50-1600/50 --png @/tour-%d.png$tour"
    "hz125|--fps 125 --mode 6 --key 1000:b --key 1000:b --frames 125,7500 --png @/hz125-%d.png"
    "hands|--fps 1000 --mode 2 --key f10:b --key f10:b --key f10:4 --key f11:b --key f11:7 --key f11:b --frames 9-13 --png @/hands-%d.png"
    "gif|--mode 3 --fps 50 --key f0:b --key f0:b --key 700:b --frames 40-60/4 --png @/gif-%d.png --gif @/gif.gif"
    "long|--mode 4 --frames 108000 --png @/long.png"
)
mkdir -p "$WORK/amd64" "$WORK/arm64" "$WORK/log"
# The files a capture wrote, sorted.
outputs() { (cd "$WORK/$1" && printf '%s\n' "$2"[-.]*); }
start=$(date +%s)
for row in "${captures[@]}"; do
    name=${row%%|*} args=${row#*|}
    # shellcheck disable=SC2086  # the arguments are words
    run "$WORK/log/amd64-$name.txt" "$HOST_CAPTURE" ${args//@/$WORK/amd64} ||
        { fail "$name: the amd64 capture failed: $(head -3 "$WORK/log/amd64-$name.txt")"; continue; }
    # shellcheck disable=SC2086
    run "$WORK/log/arm64-$name.txt" qemu-aarch64 "$ARM/velkaro-capture" ${args//@/$WORK/arm64} ||
        { fail "$name: the arm64 capture failed: $(head -3 "$WORK/log/arm64-$name.txt")"; continue; }
    files=$(outputs amd64 "$name")
    differ=()
    for f in $files; do cmp -s "$WORK/amd64/$f" "$WORK/arm64/$f" || differ+=("$f"); done
    count=$(echo "$files" | wc -w)
    if [ ${#differ[@]} -gt 0 ]; then
        fail "$name: ${#differ[@]} of $count files differ between arm64 and amd64: ${differ[*]:0:5}"
    elif [ "$(outputs arm64 "$name")" != "$files" ]; then
        fail "$name: the arm64 capture wrote other files: $(outputs arm64 "$name" | tr '\n' ' ')"
    else
        pass "$name: arm64 and amd64 wrote the same bytes ($count files)"
    fi
done
pass "captures under qemu-aarch64 and natively: $(seconds_since "$start") s"

# The comparison sees what it compares: the tour went through every mode,
# and no two of its frames are the same picture.
sizes=$(sed -n 's/.*, \([0-9]*x[0-9]*\)$/\1/p' "$WORK/log/amd64-tour.txt" | sort -u | tr '\n' ' ')
[ "$sizes" = "1024x768 320x200 320x240 400x300 640x400 640x480 800x600 " ] &&
    pass "the tour's frames are at each of the seven mode sizes" || fail "the tour's sizes: $sizes"
tours=$(outputs amd64 tour | grep -c '\.png$')
distinct=$(sha256sum "$WORK/amd64"/tour-*.png 2>/dev/null | awk '{print $1}' | sort -u | wc -l)
[ "$tours" -eq 32 ] && [ "$distinct" -eq "$tours" ] && pass "the tour's $tours frames are $distinct different pictures" ||
    fail "the tour made $tours frames, $distinct different"
finish
