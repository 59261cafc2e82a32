# Cross build for Linux on arm64 with Debian's cross compiler
# (g++-aarch64-linux-gnu) against the arm64 libraries that multiarch installs
# beside the host's (libsdl2-dev:arm64, ...); tools/build-arm64.sh uses it.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake ...
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(VELKARO_CROSS_TRIPLET aarch64-linux-gnu)
find_program(VELKARO_CROSS_CXX NAMES ${VELKARO_CROSS_TRIPLET}-g++ REQUIRED)
find_program(VELKARO_CROSS_CC NAMES ${VELKARO_CROSS_TRIPLET}-gcc REQUIRED)
set(CMAKE_C_COMPILER ${VELKARO_CROSS_CC})
set(CMAKE_CXX_COMPILER ${VELKARO_CROSS_CXX})
set(CMAKE_LIBRARY_ARCHITECTURE ${VELKARO_CROSS_TRIPLET})

# Multiarch puts the arm64 libraries under /usr/lib/aarch64-linux-gnu, so
# the root stays /; the host's own library folder is never searched, as
# CMAKE_LIBRARY_ARCHITECTURE names the arm64 one. Programs (wayland-scanner,
# the art generator's emulator) are the host's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# pkg-config reads the arm64 .pc files only.
set(PKG_CONFIG_EXECUTABLE ${VELKARO_CROSS_TRIPLET}-pkg-config CACHE FILEPATH "pkg-config for arm64")

# Built programs that the build itself runs (the art generator making the
# icons, test discovery) run under qemu-user; the arm64 loader and
# libraries are the multiarch ones, so no -L is needed (Debian: qemu-user).
find_program(VELKARO_QEMU qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELKARO_QEMU})

# cpack would name the build machine's architecture (dpkg --print-architecture).
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
