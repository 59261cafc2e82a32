#!/usr/bin/env bash
# The release command. It deletes nothing it did not make: a scratch folder
# holding a file of the user's is refused and the file stays; an output
# folder keeps another version's files, their checksums and an unrelated
# file. It builds the commit: a clean clone, and a clone with a local change,
# a deleted file, an untracked source file and a CRLF checkout, built into
# paths with spaces from another commit checked out, with compilers, flags
# and archive options in the environment, another umask, locale and time
# zone, give the same bytes, compared member by member. Then each file is
# checked: the names carry the version of CMakeLists.txt, SHA256SUMS
# verifies, the Debian package installs (into a scratch root with dpkg; apt
# resolves its dependencies) with its files where the README says, the arm64
# package holds the same files with an arm64 program, which runs under
# qemu-user, the zip
# holds the two Windows programs and the note, and the web archive unpacks
# to the page folder, which a static server serves.
#
#   release_e2e.sh <source folder> <work folder>
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/checks.sh"
e2e_start 2 "<source folder> <work folder>" "$@"
SRC=$(realpath "$1")
export LC_ALL=C  # file lists are compared sorted
need_tools "git, cmake, dpkg, zip, unzip, emscripten, g++-mingw-w64-x86-64, binutils-mingw-w64-x86-64, file, g++-aarch64-linux-gnu, qemu-user" \
    git cmake cpack dpkg dpkg-deb zip unzip emcc x86_64-w64-mingw32-g++ x86_64-w64-mingw32-objdump sha256sum python3 \
    file aarch64-linux-gnu-g++ qemu-aarch64 readelf
git -C "$SRC" rev-parse --git-dir >/dev/null 2>&1 || skip_script "$SRC is not a git checkout"

SERVER_PID=
session_pids SERVER_PID

# The commit under test, checked out clean; what the release is built from.
CLEAN=$WORK/clean
git clone -q "$SRC" "$CLEAN" || skip_script "cannot clone $SRC"
commit=$(git -C "$CLEAN" rev-parse HEAD)
version=$(sed -n 's/^project(velkaro VERSION \([0-9.]*\).*/\1/p' "$CLEAN/CMakeLists.txt")
DEB=velkaro_${version}_amd64.deb
DEB_ARM64=velkaro_${version}_arm64.deb
ZIP=velkaro-$version-windows.zip
WEB=velkaro-$version-web.tar.gz
RELEASE=$CLEAN/tools/release.sh

# --- what it refuses, before building anything ------------------------------------
mkdir -p "$WORK/refuse/mine" "$WORK/refuse/mine-out"
echo "the user's" >"$WORK/refuse/mine/notes.txt"
echo "the user's" >"$WORK/refuse/a-file"
for case in "a folder holding a file of the user's:$WORK/refuse/mine:not empty" \
    "a file, not a folder:$WORK/refuse/a-file:not a folder" \
    "the checkout itself:$CLEAN:not empty"; do
    IFS=: read -r what scratch says <<<"$case"
    bash "$RELEASE" "$WORK/refuse/mine-out" "$scratch" >"$WORK/refuse.log" 2>&1
    rc=$?
    if [ "$rc" != 0 ] && grep -q "$says" "$WORK/refuse.log" && [ -z "$(ls -A "$WORK/refuse/mine-out")" ]; then
        pass "scratch folder $what: refused ($(head -n1 "$WORK/refuse.log"))"
    else
        fail "scratch folder $what: status $rc, $(head -n2 "$WORK/refuse.log" | tr '\n' ' ')"
    fi
done
[ "$(cat "$WORK/refuse/mine/notes.txt" "$WORK/refuse/a-file")" = "the user's
the user's" ] && [ "$(ls -A "$WORK/refuse/mine")" = notes.txt ] && [ -z "$(git -C "$CLEAN" status --porcelain)" ] &&
    pass "the user's files and the checkout are as they were" || fail "refused, yet something changed"
bash "$RELEASE" --help >"$WORK/help.txt" 2>&1 && grep -q "deletes" "$WORK/help.txt" &&
    grep -q "other versions' files" "$WORK/help.txt" && grep -q -- "--commit" "$WORK/help.txt" &&
    pass "--help says what it replaces and deletes, and that it builds a commit" ||
    fail "--help: $(head -3 "$WORK/help.txt")"

# --- the hostile checkout ---------------------------------------------------------------
# Another commit checked out, the one under test named on the command line.
HOSTILE="$WORK/with space/check out"
git clone -q -c core.autocrlf=true "$SRC" "$HOSTILE"
git -C "$HOSTILE" -c user.name=test -c user.email=test@example.org commit -q --allow-empty -m "a later commit"
echo '#error "the working tree reached the build"' >>"$HOSTILE/platform/sdl/command_line.cpp"
rm "$HOSTILE/dist/windows-readme.txt"
echo 'int untracked_in_build = 1;' >"$HOSTILE/scene/untracked.cpp"
grep -q $'\r$' "$HOSTILE/CMakeLists.txt" || note "the checkout has no CR line ends: core.autocrlf was not applied"
# An output folder in use: another version's files and checksums, a file of
# the user's, and a stale line of this version's.
HOUT="$WORK/with space/out put"
mkdir -p "$HOUT"
echo "0.9.0 package" >"$HOUT/velkaro_0.9.0_amd64.deb"
echo "0.9.0 zip" >"$HOUT/velkaro-0.9.0-windows.zip"
echo "the user's" >"$HOUT/notes.txt"
(cd "$HOUT" && sha256sum velkaro_0.9.0_amd64.deb velkaro-0.9.0-windows.zip >SHA256SUMS)
echo "0000000000000000000000000000000000000000000000000000000000000000  $DEB" >>"$HOUT/SHA256SUMS"
cp -a "$HOUT" "$WORK/out-before"

# --- two builds -------------------------------------------------------------------------
A=$WORK/a
mkdir -p "$A"
start=$(date +%s)
if bash "$RELEASE" "$A/out" "$A/scratch" >"$A.log" 2>&1; then
    pass "release.sh from a clean checkout ($(($(date +%s) - start)) s)"
else
    fail "release.sh from a clean checkout: $(tail -5 "$A.log")"
    finish
fi
B="$WORK/with space/scratch"
start=$(date +%s)
if (umask 077
    cd "$WORK/with space" &&
        env CC=clang CXX=/bin/false CFLAGS="-O0 -DHOSTILE" CXXFLAGS="-O0 -g3" CPPFLAGS=-DHOSTILE \
            LDFLAGS="-Wl,--build-id=none" EMCC_CFLAGS=-O0 TAR_OPTIONS="--owner=1234 --group=5678 --mode=go+w" \
            ZIPOPT=-0 GZIP=-1 LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=Pacific/Chatham \
            bash "$HOSTILE/tools/release.sh" --commit "$commit" "out put" scratch) >"$B.log" 2>&1; then
    pass "release.sh --commit from a changed checkout in a hostile environment ($(($(date +%s) - start)) s)"
else
    fail "release.sh in the hostile checkout: $(tail -5 "$B.log")"
    finish
fi
grep -q "they do not matter" "$B.log" && pass "it says the working tree's changes do not matter" ||
    fail "no word on the changed working tree: $(head -3 "$B.log")"

# --- the same bytes ---------------------------------------------------------------------
names=$(cd "$A/out" && ls | sort | tr '\n' ' ')
[ "$names" = "SHA256SUMS $WEB $ZIP $DEB $DEB_ARM64 " ] && pass "the release holds $names" || fail "files: '$names'"
names=$(cd "$HOUT" && ls | sort | tr '\n' ' ')
[ "$names" = "SHA256SUMS notes.txt velkaro-0.9.0-windows.zip $WEB $ZIP velkaro_0.9.0_amd64.deb $DEB $DEB_ARM64 " ] &&
    pass "the used output folder holds the user's and the other version's files, and this version's" ||
    fail "the used output folder holds: $names"
kept=""
for f in velkaro_0.9.0_amd64.deb velkaro-0.9.0-windows.zip notes.txt; do
    cmp -s "$HOUT/$f" "$WORK/out-before/$f" || kept="$kept $f"
done
[ -z "$kept" ] && pass "another version's files and the user's file are unchanged" || fail "changed:$kept"
if [ "$(head -n2 "$HOUT/SHA256SUMS")" = "$(head -n2 "$WORK/out-before/SHA256SUMS")" ] &&
    [ "$(tail -n +3 "$HOUT/SHA256SUMS")" = "$(cat "$A/out/SHA256SUMS")" ]; then
    pass "SHA256SUMS keeps the other version's lines; this version's replace the stale one"
else
    fail "SHA256SUMS of the used folder: $(tr '\n' ';' <"$HOUT/SHA256SUMS")"
fi

# Where two files differ, names the members that do.
explain() { # <file>
    local f=$1 x=$WORK/explain
    rm -rf "$x"
    mkdir -p "$x/a" "$x/b"
    case $f in
    *.deb) dpkg-deb -R "$A/out/$f" "$x/a" && dpkg-deb -R "$HOUT/$f" "$x/b" ;;
    *.zip) unzip -q "$A/out/$f" -d "$x/a" && unzip -q "$HOUT/$f" -d "$x/b" ;;
    *.tar.gz) tar -C "$x/a" -xzf "$A/out/$f" && tar -C "$x/b" -xzf "$HOUT/$f" ;;
    esac
    local contents
    contents=$(diff -rq "$x/a" "$x/b" | sed "s|$x/||g" | head -5 | tr '\n' ';')
    if [ -n "$contents" ]; then
        echo "$contents"
        return
    fi
    # Same members, same bytes: the listing shows times, modes or order.
    list() {
        case $f in
        *.deb) dpkg-deb --fsys-tarfile "$1" | tar -tv --full-time ;;
        *.zip) zipinfo -T "$1" | tail -n +2 ;;
        *.tar.gz) tar -tzv --full-time -f "$1" ;;
        *) cat "$1" ;;
        esac
    }
    echo "the same files inside; the listings differ: $(diff <(list "$A/out/$f") <(list "$HOUT/$f") | grep '^[<>]' | head -2 | tr '\n' ';')"
}
for f in $DEB $DEB_ARM64 $ZIP $WEB; do
    if cmp -s "$A/out/$f" "$HOUT/$f"; then
        pass "$f: byte for byte the same in both builds"
    else
        fail "$f differs between the builds: $(explain "$f")"
    fi
done
OUT=$A/out

# --- SHA256SUMS ----------------------------------------------------------------------
listed=$(awk '{print $2}' "$OUT/SHA256SUMS" | sort | tr '\n' ' ')
(cd "$OUT" && sha256sum --quiet -c SHA256SUMS) >"$WORK/sums.txt" 2>&1 && [ "$listed" = "$WEB $ZIP $DEB $DEB_ARM64 " ] &&
    pass "SHA256SUMS lists the four files and verifies" || fail "SHA256SUMS ($listed): $(cat "$WORK/sums.txt")"

# --- the Debian package -----------------------------------------------------------------
[ "$(dpkg-deb -f "$OUT/$DEB" Package Version Architecture | tr '\n' ' ')" = "Package: velkaro Version: $version Architecture: amd64 " ] &&
    pass "$DEB: package velkaro, version $version, amd64" || fail "$DEB control: $(dpkg-deb -f "$OUT/$DEB")"
if command -v apt-get >/dev/null; then
    if apt-get install -s -q "$OUT/$DEB" >"$WORK/apt.txt" 2>&1 && grep -q '^Inst velkaro ' "$WORK/apt.txt"; then
        pass "apt-get resolves the package's dependencies (simulated install)"
    else
        fail "apt-get install -s: $(grep -E '^E:|Depends' "$WORK/apt.txt" | head -3)"
    fi
else
    skip "apt-get is not installed: the package's dependencies are not resolved"
fi
if command -v lintian >/dev/null; then
    lintian --fail-on error "$OUT/$DEB" >"$WORK/lintian.txt" 2>&1 && ! grep -q '^E:' "$WORK/lintian.txt" &&
        pass "lintian finds no errors in $DEB" || fail "lintian: $(grep -v 'root privileges' "$WORK/lintian.txt" | head -5)"
else
    skip "lintian is not installed (Debian: lintian)"
fi
ROOT=$WORK/root
mkdir -p "$ROOT/var/lib/dpkg/info" "$ROOT/var/lib/dpkg/updates" "$ROOT/var/lib/dpkg/triggers"
: >"$ROOT/var/lib/dpkg/status"
# Its libraries are the host's, not in the scratch root's database.
if dpkg --root="$ROOT" --force-not-root --force-depends --log=/dev/null -i "$OUT/$DEB" >"$WORK/dpkg.txt" 2>&1 &&
    dpkg --root="$ROOT" -s velkaro 2>/dev/null | grep -qx 'Status: install ok installed'; then
    pass "dpkg installs $DEB"
else
    fail "dpkg -i: $(tail -3 "$WORK/dpkg.txt")"
fi
# The places the README's install section gives, under /usr.
missing=""
for f in usr/bin/velkaro usr/libexec/xscreensaver/velkaro usr/share/applications/velkaro.desktop \
    usr/share/icons/hicolor/32x32/apps/velkaro.png usr/share/man/man6/velkaro.6.gz \
    usr/share/xscreensaver/config/velkaro.xml usr/share/metainfo/velkaro.metainfo.xml; do
    [ -e "$ROOT/$f" ] || missing="$missing $f"
done
[ -z "$missing" ] && pass "installed: the program, the hack, the desktop entry, icon, manual, settings entry, metainfo" ||
    fail "not installed:$missing"
[ "$("$ROOT/usr/bin/velkaro" --version 2>&1)" = "velkaro $version" ] &&
    pass "the installed program says velkaro $version" || fail "installed --version: $("$ROOT/usr/bin/velkaro" --version 2>&1)"

# --- the arm64 Debian package -------------------------------------------------------------
[ "$(dpkg-deb -f "$OUT/$DEB_ARM64" Package Version Architecture | tr '\n' ' ')" = \
    "Package: velkaro Version: $version Architecture: arm64 " ] &&
    pass "$DEB_ARM64: package velkaro, version $version, arm64" || fail "$DEB_ARM64 control: $(dpkg-deb -f "$OUT/$DEB_ARM64")"
# The same members, modes, owners and links as the amd64 package's; every
# file but the program the same bytes.
members() { dpkg-deb --fsys-tarfile "$1" | tar -tv | awk '{ $3 = ""; $4 = ""; $5 = ""; print }'; }
if [ "$(members "$OUT/$DEB")" = "$(members "$OUT/$DEB_ARM64")" ]; then
    pass "$DEB_ARM64 holds the same files as $DEB, with the same modes"
else
    fail "the two packages' files: $(diff <(members "$OUT/$DEB") <(members "$OUT/$DEB_ARM64") | grep '^[<>]' | head -4 | tr '\n' ';')"
fi
X=$WORK/arm64-files
mkdir -p "$X/amd64" "$X/arm64"
dpkg-deb -x "$OUT/$DEB" "$X/amd64" && dpkg-deb -x "$OUT/$DEB_ARM64" "$X/arm64"
others=$(diff -rq --no-dereference "$X/amd64" "$X/arm64" | grep -v "/usr/bin/velkaro differ" | head -3 | tr '\n' ';')
[ -z "$others" ] && pass "beside the program, the arm64 package's files are the amd64 one's bytes" || fail "differ: $others"
for arch in amd64:"Advanced Micro Devices X86-64" arm64:AArch64; do
    machine=$(readelf -h "$X/${arch%%:*}/usr/bin/velkaro" 2>/dev/null | sed -n 's/^ *Machine: *//p')
    [ "$machine" = "${arch#*:}" ] && pass "the ${arch%%:*} package's program is an ELF program for $machine" ||
        fail "the ${arch%%:*} package's program: machine '$machine'"
done
got=$(qemu-aarch64 "$X/arm64/usr/bin/velkaro" --version 2>&1)
[ "$got" = "velkaro $version" ] && pass "the arm64 package's program runs under qemu-aarch64: $got" ||
    fail "the arm64 program under qemu-aarch64 --version: $got"
if command -v lintian >/dev/null; then
    lintian --fail-on error "$OUT/$DEB_ARM64" >"$WORK/lintian-arm64.txt" 2>&1 && ! grep -q '^E:' "$WORK/lintian-arm64.txt" &&
        pass "lintian finds no errors in $DEB_ARM64" ||
        fail "lintian $DEB_ARM64: $(grep -v 'root privileges' "$WORK/lintian-arm64.txt" | head -5)"
fi
# Its dependencies are arm64 packages: apt resolves them where dpkg knows arm64.
if ! command -v apt-get >/dev/null || ! dpkg --print-foreign-architectures | grep -qx arm64; then
    skip "dpkg does not know arm64 here: the arm64 package's dependencies are not resolved"
elif apt-get install -s -q "$OUT/$DEB_ARM64" >"$WORK/apt-arm64.txt" 2>&1 &&
    grep -q '^Inst velkaro:arm64 ' "$WORK/apt-arm64.txt"; then
    pass "apt-get resolves the arm64 package's dependencies (simulated install)"
else
    fail "apt-get install -s $DEB_ARM64: $(grep -E '^E:|Depends' "$WORK/apt-arm64.txt" | head -3)"
fi

# --- the Windows zip --------------------------------------------------------------------
entries=$(unzip -Z1 "$OUT/$ZIP" | sort | tr '\n' ' ')
w=velkaro-$version-windows
[ "$entries" = "$w/README.txt $w/velkaro.exe $w/velkaro.scr " ] && pass "$ZIP holds $entries" ||
    fail "$ZIP holds: $entries"
mkdir -p "$WORK/zip"
unzip -q -o "$OUT/$ZIP" -d "$WORK/zip"
for program in velkaro.exe velkaro.scr; do
    kind=$(file -b "$WORK/zip/$w/$program")
    [[ "$kind" == "PE32+ executable (GUI) x86-64"* ]] && pass "$program: $kind" || fail "$program: $kind"
done
# Nothing but system DLLs: the C++ runtime is linked in, as for the tested build.
for program in velkaro.exe velkaro.scr; do
    dlls=$(x86_64-w64-mingw32-objdump -p "$WORK/zip/$w/$program" | sed -n 's/.*DLL Name: //p' |
        tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
    others=$(echo "$dlls" | tr ' ' '\n' | grep -vxE 'KERNEL32.DLL|USER32.DLL|GDI32.DLL|DDRAW.DLL|MSVCRT.DLL|')
    [ -n "$dlls" ] && [ -z "$others" ] && pass "$program imports system DLLs only: $dlls" ||
        fail "$program imports $dlls"
done
note=$WORK/zip/$w/README.txt
absent=""
for word in "Velkaro $version" velkaro.exe velkaro.scr "Right-click" "Install" "System32" "debug.log"; do
    grep -q "$word" "$note" || absent="$absent '$word'"
done
[ -z "$absent" ] && pass "README.txt says which file is which and how to install the screen saver" ||
    fail "README.txt lacks:$absent"
[ "$(grep -c $'\r$' "$note")" = "$(wc -l <"$note")" ] && pass "README.txt has Windows line ends" ||
    fail "README.txt: some lines lack CR"

# --- the web archive --------------------------------------------------------------------
members=$(tar -tzvf "$OUT/$WEB")
[ -z "$(echo "$members" | awk '{print $6}' | grep -v "^velkaro-$version-web/")" ] &&
    [ -z "$(echo "$members" | awk '$2 != "0/0"')" ] &&
    pass "$WEB: everything in velkaro-$version-web/, owned by 0/0" || fail "$WEB members: $(echo "$members" | head -3)"
mkdir -p "$WORK/web"
tar -C "$WORK/web" -xzf "$OUT/$WEB"
PAGE=$WORK/web/velkaro-$version-web
if diff -r "$PAGE" "$A/scratch/web/velkaro-$version-web" >"$WORK/web-diff.txt" 2>&1; then
    pass "unpacked, it is the folder tools/build-web.sh made"
else
    fail "unpacked archive and page folder differ: $(head -3 "$WORK/web-diff.txt")"
fi
missing=""
for f in index.html velkaro.js velkaro.wasm; do [ -s "$PAGE/$f" ] || missing="$missing $f"; done
for ref in $(grep -oE '(src|href)="[^"#:]+"' "$PAGE/index.html" | sed 's/.*="\(.*\)"/\1/'); do
    [ -e "$PAGE/$ref" ] || missing="$missing $ref(named in index.html)"
done
[ -z "$missing" ] && pass "the page's files are there, and every file index.html names" || fail "missing from the page:$missing"

# Served as it is by a static server.
python3 -u -m http.server --bind 127.0.0.1 --directory "$PAGE" 0 >"$WORK/server.log" 2>&1 &
SERVER_PID=$!
port=
for i in $(seq 50); do
    port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$WORK/server.log" | head -n1)
    [ -n "$port" ] && break
    sleep 0.1
done
if [ -n "$port" ] && python3 - "$port" "$PAGE" >"$WORK/fetch.txt" 2>&1 <<'PY'; then
import sys, urllib.request
port, page = sys.argv[1], sys.argv[2]
for name, kind in (("index.html", "text/html"), ("velkaro.wasm", "application/wasm"), ("velkaro.js", "javascript")):
    with urllib.request.urlopen(f"http://127.0.0.1:{port}/{name}", timeout=10) as r:
        body, got = r.read(), r.headers.get("Content-Type", "")
    if body != open(f"{page}/{name}", "rb").read() or kind not in got:
        sys.exit(f"{name}: {len(body)} bytes as {got}")
PY
    pass "a static server gives index.html, velkaro.js and velkaro.wasm (as application/wasm) as they are"
else
    fail "serving the unpacked page: $(cat "$WORK/fetch.txt" "$WORK/server.log" | tail -3)"
fi
stop_pid "$SERVER_PID"
SERVER_PID=
finish
