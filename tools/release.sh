#!/usr/bin/env bash
# Makes the files of a release in one folder:
#   velkaro_<version>_amd64.deb          the Debian package
#   velkaro-<version>-windows.zip        velkaro.exe, velkaro.scr and a note on installing them
#   velkaro-<version>-web.tar.gz         the web page's static folder
#   SHA256SUMS                           over the three
#
#   tools/release.sh [output folder, default release] [scratch folder]
#
# The build starts from a copy of the tracked files, so nothing left in the
# working tree (build folders, untracked files) reaches the release. The same
# commit gives the same bytes wherever and whenever it is built: time stamps
# come from the commit (SOURCE_DATE_EPOCH), the scratch folder's path is
# mapped out of the binaries, archives list their files sorted, with one time
# and owner. The scratch folder (default: a new temporary one) is removed at
# the end unless named.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-release}
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac

export LC_ALL=C TZ=UTC
umask 022
for tool in git cmake cpack dpkg-deb zip x86_64-w64-mingw32-g++ emcc sha256sum; do
    command -v "$tool" >/dev/null || { echo "release.sh: $tool not found" >&2; exit 1; }
done

git -C "$root" rev-parse --git-dir >/dev/null 2>&1 ||
    { echo "release.sh: $root is not a git checkout: the release is made from a commit's files" >&2; exit 1; }
version=$(sed -n 's/^project(velkaro VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "release.sh: no version in CMakeLists.txt" >&2; exit 1; }
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
    echo "release.sh: note: tracked files differ from the commit; the release is not the commit's" >&2
fi

if [ $# -ge 2 ]; then
    work=$2
    case "$work" in /*) ;; *) work="$PWD/$work" ;; esac
    rm -rf "$work"
    mkdir -p "$work"
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/velkaro-release.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi
src=$work/velkaro-$version
mkdir -p "$src"
(cd "$root" && git ls-files -z | tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -C "$src" -xf -

# The scratch folder's path must not show in what is built: file names in
# assertions and in debug information (which the build id hashes before the
# package strips it).
map="-ffile-prefix-map=$work="
export EMCC_CFLAGS="$map"

echo "release.sh: velkaro $version, commit time $(date -d "@$SOURCE_DATE_EPOCH" '+%F %T') UTC"

# --- the Debian package --------------------------------------------------------
# Given as CFLAGS, CXXFLAGS and LDFLAGS, which CMake puts before the flags a
# toolchain file sets (mingw's static runtime); a CMAKE_*_FLAGS on the
# command line would replace those.
export CFLAGS="$map" CXXFLAGS="$map"
cmake -S "$src" -B "$work/linux" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKARO_TESTS=OFF -DVELKARO_TOOLS=OFF \
    >"$work/linux.log"
cmake --build "$work/linux" -j2 >>"$work/linux.log"
(cd "$work/linux" && cpack -G DEB -B "$work/deb") >>"$work/linux.log"
deb=$(ls "$work"/deb/velkaro_*.deb)

# --- the Windows zip -----------------------------------------------------------
# mingw's linker otherwise stamps the build time into the PE header.
LDFLAGS="-Wl,--no-insert-timestamp" bash "$src/tools/build-windows.sh" "$work/win" >"$work/win.log"
win=$work/zip/velkaro-$version-windows
mkdir -p "$win"
cp "$work/win/velkaro.exe" "$work/win/velkaro.scr" "$win/"
sed "s/@VERSION@/$version/; s/\$/\r/" "$src/dist/windows-readme.txt" >"$win/README.txt"

# --- the web page ----------------------------------------------------------------
web=$work/web/velkaro-$version-web
bash "$src/tools/build-web.sh" "$web" >"$work/web.log"

# --- archives, one time stamp and one order ----------------------------------------
# Modes as a umask of 022 gives them, whatever the tools chose.
find "$work/zip" "$work/web" -type d -exec chmod 755 {} +
find "$work/zip" "$work/web" -type f -exec chmod 644 {} +
find "$work/zip" "$work/web" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
mkdir -p "$out"
rm -f "$out"/velkaro_*.deb "$out"/velkaro-*-windows.zip "$out"/velkaro-*-web.tar.gz "$out/SHA256SUMS"
cp "$deb" "$out/"
zipname=velkaro-$version-windows.zip
(cd "$work/zip" && find "velkaro-$version-windows" -type f | sort | zip -X -q -D "$out/$zipname" -@)
webname=velkaro-$version-web.tar.gz
tar -C "$work/web" --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 \
    --numeric-owner -cf - "velkaro-$version-web" | gzip -9n >"$out/$webname"
(cd "$out" && sha256sum "$(basename "$deb")" "$zipname" "$webname" >SHA256SUMS)
echo "release.sh: wrote $out:"
(cd "$out" && ls -l "$(basename "$deb")" "$zipname" "$webname" SHA256SUMS)
