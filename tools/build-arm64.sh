#!/usr/bin/env bash
# Cross-builds for Linux on arm64 with Debian's cross compiler and the arm64
# libraries that multiarch installs (tools/deps.sh names them NAME:arm64):
#   tools/build-arm64.sh [build folder, default build-arm64] [extra cmake arguments...]
# Builds the program (also the xscreensaver hack), the headless unit and
# reliability suites and velkaro-capture. What the build runs of its own
# output (the icons' art generator, test discovery) runs under qemu-aarch64.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-arm64}
[ $# -gt 0 ] && shift
case "$build" in /*) ;; *) build="$root/$build" ;; esac
cmake -S "$root" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKARO_TESTS=ON -DVELKARO_TOOLS=ON "$@"
cmake --build "$build" -j2 --target velkaro velkaro_unit velkaro_reliability velkaro-capture
echo "built $build/velkaro, velkaro_unit, velkaro_reliability and velkaro-capture for arm64"
