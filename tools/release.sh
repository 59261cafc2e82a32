#!/usr/bin/env bash
# Makes the files of a release in one folder; see usage below.
#
# The build starts from `git archive` of the commit, never from the working
# tree, and runs in an environment of its own: the same commit gives the same
# bytes wherever, whenever and by whomever it is built. Time stamps come from
# the commit (SOURCE_DATE_EPOCH), the scratch folder's path is mapped out of
# the binaries, archives list their files sorted, with one time and owner.
set -euo pipefail

usage() {
    cat <<'EOF'
Usage: tools/release.sh [--commit <commit>] [output folder] [scratch folder]

Builds a release of <commit> (default HEAD) from the commit's own files, with
git archive: local changes, untracked files and the checkout's line endings
do not reach it. Writes into the output folder (default ./release):
  velkaro_<version>_amd64.deb      the Debian package
  velkaro_<version>_arm64.deb      the Debian package for arm64, cross-built
  velkaro-<version>-windows.zip    velkaro.exe, velkaro.scr and a note
  velkaro-<version>-web.tar.gz     the web page's static folder
  SHA256SUMS                       their checksums
It replaces only these four files of this version and their lines in
SHA256SUMS; other versions' files, their lines and anything else in the
output folder stay as they are.

The scratch folder (default: a new temporary one, removed at the end) must be
new, empty or one this command made before; it refuses any other, and deletes
nothing there but what it made. A named scratch folder is kept.

Compilers, flags, archive options, umask, locale and time zone of the caller
are not used: the build runs with its own. SOURCE_DATE_EPOCH, when set,
replaces the commit's time. Needs what the four builds need: cmake g++
pkg-config libsdl2-dev libwayland-dev wayland-protocols g++-mingw-w64-x86-64
emscripten, g++-aarch64-linux-gnu qemu-user libsdl2-dev:arm64
libwayland-dev:arm64, and dpkg zip git.
EOF
}

# Nothing of the caller's environment but where the tools are, the home
# folder their caches live in, and the commit time when given.
if [ -z "${VELKARO_RELEASE_ENV:-}" ]; then
    ignored=$(env | sed -n 's/^\(CC\|CXX\|CPP\|AR\|LD\|[A-Z]*FLAGS\|TAR_OPTIONS\|ZIP\|ZIPOPT\|GZIP\|EMCC_[A-Z_]*\|CMAKE_[A-Z_]*\|PKG_CONFIG_[A-Z_]*\)=.*/\1/p' |
        sort | tr '\n' ' ')
    exec env -i VELKARO_RELEASE_ENV=1 VELKARO_RELEASE_IGNORED="$ignored" PATH="$PATH" HOME="${HOME:-/}" \
        ${TMPDIR:+TMPDIR="$TMPDIR"} ${NODE_PATH:+NODE_PATH="$NODE_PATH"} \
        ${SOURCE_DATE_EPOCH:+SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH"} bash "$0" "$@"
fi
export LC_ALL=C TZ=UTC
umask 022

commit=HEAD
args=()
while [ $# -gt 0 ]; do
    case $1 in
    -h | --help) usage; exit 0 ;;
    --commit) [ $# -ge 2 ] || { echo "release.sh: --commit needs a commit" >&2; exit 2; }; commit=$2; shift 2 ;;
    --commit=*) commit=${1#--commit=}; shift ;;
    --) shift; args+=("$@"); break ;;
    -*) echo "release.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
    *) args+=("$1"); shift ;;
    esac
done
[ ${#args[@]} -le 2 ] || { echo "release.sh: too many arguments (see --help)" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
out=${args[0]:-release}
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac

for tool in git cmake cpack dpkg-deb pkg-config zip gzip x86_64-w64-mingw32-g++ emcc aarch64-linux-gnu-g++ \
    qemu-aarch64 sha256sum; do
    command -v "$tool" >/dev/null || { echo "release.sh: $tool not found (see --help)" >&2; exit 1; }
done
# The Linux program is built with every presenter, wherever it is built.
for module in sdl2 wayland-client wayland-scanner wayland-protocols; do
    pkg-config --exists "$module" ||
        { echo "release.sh: $module not found by pkg-config (apt-get install libsdl2-dev libwayland-dev wayland-protocols)" >&2; exit 1; }
done

git -C "$root" rev-parse --git-dir >/dev/null 2>&1 ||
    { echo "release.sh: $root is not a git checkout: the release is made from a commit's files" >&2; exit 1; }
rev=$(git -C "$root" rev-parse --verify -q "$commit^{commit}") ||
    { echo "release.sh: $commit is not a commit of $root" >&2; exit 1; }

# --- the scratch folder ------------------------------------------------------------
# Ours when it holds this mark; then only the names below are ours in it.
mark=.velkaro-release-scratch
ours=(src linux deb linux-arm64 deb-arm64 win zip web sums linux.log linux-arm64.log win.log web.log)
if [ ${#args[@]} -ge 2 ]; then
    work=${args[1]}
    case "$work" in /*) ;; *) work="$PWD/$work" ;; esac
    if [ -e "$work" ] && [ ! -d "$work" ]; then
        echo "release.sh: the scratch folder $work is not a folder; nothing was changed" >&2
        exit 1
    fi
    if [ -d "$work" ] && [ ! -e "$work/$mark" ] && [ -n "$(ls -A "$work")" ]; then
        echo "release.sh: the scratch folder $work is not empty and was not made by tools/release.sh;" >&2
        echo "release.sh: name a new or empty folder. Nothing was changed." >&2
        exit 1
    fi
    mkdir -p "$work"
    : >"$work/$mark"
    for name in "${ours[@]}"; do rm -rf "${work:?}/$name"; done
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/velkaro-release.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi

# --- the commit's files -------------------------------------------------------------
# As committed: no line-end conversion or attributes of the checkout's or the
# user's configuration.
src=$work/src
mkdir -p "$src"
git -C "$root" -c core.autocrlf=false -c core.eol=lf -c core.attributesFile=/dev/null -c tar.umask=022 \
    archive --format=tar "$rev" | tar -C "$src" -xf -
version=$(sed -n 's/^project(velkaro VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || { echo "release.sh: no version in $commit's CMakeLists.txt" >&2; exit 1; }
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct "$rev")
fi
export SOURCE_DATE_EPOCH

echo "release.sh: velkaro $version, commit $rev, commit time $(date -d "@$SOURCE_DATE_EPOCH" '+%F %T') UTC"
if [ -n "$(git -C "$root" status --porcelain)" ]; then
    echo "release.sh: the working tree has local changes or untracked files; they do not matter: the release is the commit's"
fi
[ -z "$VELKARO_RELEASE_IGNORED" ] || echo "release.sh: not used from the environment: $VELKARO_RELEASE_IGNORED"

# The scratch folder's path must not show in what is built: file names in
# assertions and in debug information (which the build id hashes before the
# package strips it). Quoted for paths with spaces: CMake and emcc split
# these flags as a shell does.
map="'-ffile-prefix-map=$work='"
export EMCC_CFLAGS="$map"

# --- the Debian package --------------------------------------------------------------
# Given as CFLAGS, CXXFLAGS and LDFLAGS, which CMake puts before the flags a
# toolchain file sets (mingw's static runtime); a CMAKE_*_FLAGS on the
# command line would replace those.
export CFLAGS="$map" CXXFLAGS="$map"
cmake -S "$src" -B "$work/linux" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKARO_TESTS=OFF -DVELKARO_TOOLS=OFF \
    -DVELKARO_WAYLAND=ON >"$work/linux.log"
grep -q '^VELKARO_WAYLAND_PRESENTER:INTERNAL=ON$' "$work/linux/CMakeCache.txt" ||
    { echo "release.sh: the Linux build found no Wayland presenter's dependencies (see $work/linux.log)" >&2; exit 1; }
cmake --build "$work/linux" -j2 >>"$work/linux.log"
(cd "$work/linux" && cpack -G DEB -B "$work/deb") >>"$work/linux.log"
deb=$work/deb/velkaro_${version}_amd64.deb
[ -f "$deb" ] || { echo "release.sh: cpack made no $(basename "$deb") (see $work/linux.log)" >&2; exit 1; }

# --- the arm64 Debian package ----------------------------------------------------------
# Cross-built with the amd64 one's flags, into linux-arm64/ and deb-arm64/.
deb_arm64=$(bash "$src/tools/package-arm64.sh" "$src" "$work")

# --- the Windows zip -------------------------------------------------------------------
# mingw's linker otherwise stamps the build time into the PE header.
LDFLAGS="-Wl,--no-insert-timestamp" bash "$src/tools/build-windows.sh" "$work/win" >"$work/win.log"
win=$work/zip/velkaro-$version-windows
mkdir -p "$win"
cp "$work/win/velkaro.exe" "$work/win/velkaro.scr" "$win/"
sed "s/@VERSION@/$version/; s/\$/\r/" "$src/dist/windows-readme.txt" >"$win/README.txt"

# --- the web page ------------------------------------------------------------------------
web=$work/web/velkaro-$version-web
bash "$src/tools/build-web.sh" "$web" >"$work/web.log"

# --- archives, one time stamp and one order, made in the scratch folder --------------------
find "$work/zip" "$work/web" -type d -exec chmod 755 {} +
find "$work/zip" "$work/web" -type f -exec chmod 644 {} +
find "$work/zip" "$work/web" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
zipname=velkaro-$version-windows.zip
(cd "$work/zip" && find "velkaro-$version-windows" -type f | sort | zip -X -q -D "$work/zip/$zipname" -@)
webname=velkaro-$version-web.tar.gz
tar -C "$work/web" --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 \
    --numeric-owner -cf - "velkaro-$version-web" | gzip -9n >"$work/web/$webname"

# --- into the output folder: this version's files, nothing else ------------------------------
names=("$(basename "$deb")" "$(basename "$deb_arm64")" "$zipname" "$webname")
mkdir -p "$work/sums"
(cd "$work" && sha256sum "deb/${names[0]}" "deb-arm64/${names[1]}" "zip/$zipname" "web/$webname") | sed 's| [^/ ]*/| |' >"$work/sums/ours"
mkdir -p "$out"
# Other files' lines stay, in their order; this version's come after.
touch "$work/sums/kept"
[ ! -f "$out/SHA256SUMS" ] || awk -v a="${names[0]}" -v d="${names[1]}" -v b="$zipname" -v c="$webname" \
    '{ f = $2; sub(/^\*/, "", f) } f != a && f != d && f != b && f != c' "$out/SHA256SUMS" >"$work/sums/kept"
cat "$work/sums/kept" "$work/sums/ours" >"$work/sums/SHA256SUMS"
cp "$deb" "$deb_arm64" "$work/zip/$zipname" "$work/web/$webname" "$work/sums/SHA256SUMS" "$out/"
echo "release.sh: wrote $out:"
(cd "$out" && ls -l "${names[@]}" SHA256SUMS)
