#!/usr/bin/env bash
# Builds everything and runs every test: the clang build under AddressSanitizer
# and UndefinedBehaviorSanitizer with every headless suite and a minute of
# fuzzing, then the release build's suites: unit and scenario tests over the
# headless back end, memcheck runs, the Linux program under Xvfb and as an
# xscreensaver hack, its install and Debian package, the Windows program and
# its screen saver under Wine (on two monitors in Xorg with the dummy
# driver), the web page in headless Chromium, and the arm64 cross build's
# suites and frames under qemu-user.
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
velkaro_install_deps g++ cmake make pkg-config python3 libgtest-dev libbenchmark-dev libsdl2-dev \
    libpng-dev xvfb xauth xdotool imagemagick x11-utils openbox wmctrl g++-mingw-w64-x86-64 \
    binutils-mingw-w64-x86-64 wine64 wine valgrind clang libclang-rt-14-dev \
    xscreensaver lintian desktop-file-utils man-db dpkg-dev file passwd \
    icoutils libxml2-utils emscripten chromium chromium-driver python3-selenium x11-xserver-utils \
    appstream zip unzip git \
    libwayland-dev wayland-protocols sway swayidle grim xwayland libxtst-dev wtype python3-dbus \
    g++-aarch64-linux-gnu qemu-user libsdl2-dev:arm64 libgtest-dev:arm64 libpng-dev:arm64 libwayland-dev:arm64
# Xorg only for its dummy driver: not the login manager it recommends. KWin
# alone, without the Plasma desktop it recommends (30 MB, not 630 MB).
velkaro_install_deps --no-recommends xserver-xorg-core xserver-xorg-video-dummy kwin-wayland plasma-wayland-protocols

bash tools/sanitize.sh build-asan
bash tools/fuzz.sh 60 build-asan

bash tools/build-windows.sh build-win >/dev/null
bash tools/build-web.sh build-web >/dev/null
bash tools/build-arm64.sh build-arm64 >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKARO_TESTS=ON -DVELKARO_TOOLS=ON \
    -DVELKARO_WINDOWS_EXE="$PWD/build-win/velkaro.exe" -DVELKARO_WINDOWS_SCR="$PWD/build-win/velkaro.scr" \
    -DVELKARO_WEB_DIR="$PWD/build-web" -DVELKARO_ARM64_DIR="$PWD/build-arm64" >/dev/null
cmake --build build -j2
ctest --test-dir build --output-on-failure -j2
