#!/usr/bin/env bash
# Makes the arm64 Debian package, velkaro_<version>_arm64.deb, cross-built
# from a source folder the way tools/release.sh builds the amd64 one: the
# same build type and flags, the scratch folder's path mapped out of the
# binaries, time stamps from SOURCE_DATE_EPOCH (which must be set).
#
#   tools/package-arm64.sh <source folder> <scratch folder>
#
# Builds in <scratch>/linux-arm64 (its output in <scratch>/linux-arm64.log),
# writes <scratch>/deb-arm64/velkaro_<version>_arm64.deb and prints its path.
# The source folder should lie in the scratch folder, as release.sh's does,
# or its path shows in the binaries. Needs g++-aarch64-linux-gnu, qemu-user
# (the build runs its art generator), libsdl2-dev:arm64, libwayland-dev:arm64,
# wayland-protocols, dpkg-dev.
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 <source folder> <scratch folder>" >&2
    exit 2
fi
src=$(realpath "$1")
work=$(realpath -m "$2")
[ -n "${SOURCE_DATE_EPOCH:-}" ] ||
    { echo "package-arm64.sh: set SOURCE_DATE_EPOCH (tools/release.sh sets the commit's time)" >&2; exit 1; }
export SOURCE_DATE_EPOCH LC_ALL=C TZ=UTC
umask 022
for tool in cmake cpack dpkg-deb dpkg-shlibdeps aarch64-linux-gnu-g++ aarch64-linux-gnu-pkg-config qemu-aarch64; do
    command -v "$tool" >/dev/null ||
        { echo "package-arm64.sh: $tool not found (apt-get install g++-aarch64-linux-gnu qemu-user dpkg-dev)" >&2; exit 1; }
done
# The same presenters as the amd64 package.
for module in sdl2 wayland-client wayland-scanner wayland-protocols; do
    aarch64-linux-gnu-pkg-config --exists "$module" || {
        echo "package-arm64.sh: no arm64 $module (apt-get install libsdl2-dev:arm64 libwayland-dev:arm64 wayland-protocols)" >&2
        exit 1
    }
done
version=$(sed -n 's/^project(velkaro VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || { echo "package-arm64.sh: no version in $src/CMakeLists.txt" >&2; exit 1; }

# As release.sh gives them to the amd64 build, and nothing else of the
# caller's: quoted for paths with spaces, as CMake hands them to a shell.
unset CC CXX CPPFLAGS LDFLAGS PKG_CONFIG_PATH PKG_CONFIG_LIBDIR PKG_CONFIG_SYSROOT_DIR
export CFLAGS="'-ffile-prefix-map=$work='" CXXFLAGS="'-ffile-prefix-map=$work='"

build=$work/linux-arm64
log=$work/linux-arm64.log
rm -rf "$build" "$work/deb-arm64"
mkdir -p "$work"
: >"$log"
# Everything the tools say goes to the log; its end is shown when one fails.
step() {
    "$@" >>"$log" 2>&1 || { echo "package-arm64.sh: failed: $*; the end of $log:" >&2; tail -n 15 "$log" >&2; exit 1; }
}
step cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/aarch64-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKARO_TESTS=OFF -DVELKARO_TOOLS=OFF -DVELKARO_WAYLAND=ON
grep -q '^VELKARO_WAYLAND_PRESENTER:INTERNAL=ON$' "$build/CMakeCache.txt" ||
    { echo "package-arm64.sh: the arm64 build found no Wayland presenter's dependencies (see $log)" >&2; exit 1; }
step cmake --build "$build" -j2
(cd "$build" && step cpack -G DEB -B "$work/deb-arm64")
deb=$work/deb-arm64/velkaro_${version}_arm64.deb
[ -f "$deb" ] || { echo "package-arm64.sh: cpack made no $(basename "$deb") (see $log)" >&2; exit 1; }
echo "$deb"
