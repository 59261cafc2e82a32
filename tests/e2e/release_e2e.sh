#!/usr/bin/env bash
# The release: tools/release.sh run twice, in two folders of different
# paths and at two different times, must give the same bytes; then each file
# is checked: the names carry the version of CMakeLists.txt, SHA256SUMS
# verifies, the Debian package installs (into a scratch root with dpkg; apt
# resolves its dependencies) with its files where the README says, the zip
# holds the two Windows programs and the note, and the web archive unpacks
# to the page folder, which a static server serves.
#
#   release_e2e.sh <source folder> <work folder>
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/checks.sh"
e2e_start 2 "<source folder> <work folder>" "$@"
SRC=$(realpath "$1")
export LC_ALL=C  # file lists are compared sorted
need_tools "git, cmake, dpkg, zip, unzip, emscripten, g++-mingw-w64-x86-64, binutils-mingw-w64-x86-64, file" git cmake \
    cpack dpkg dpkg-deb zip unzip emcc x86_64-w64-mingw32-g++ x86_64-w64-mingw32-objdump sha256sum python3 file
git -C "$SRC" rev-parse --git-dir >/dev/null 2>&1 || skip_script "$SRC is not a git checkout"

SERVER_PID=
session_pids SERVER_PID

version=$(sed -n 's/^project(velkaro VERSION \([0-9.]*\).*/\1/p' "$SRC/CMakeLists.txt")
DEB=velkaro_${version}_amd64.deb
ZIP=velkaro-$version-windows.zip
WEB=velkaro-$version-web.tar.gz

# --- two builds -------------------------------------------------------------------
A=$WORK/a
B=$WORK/second/build-b  # another path, of another length
for run in "$A" "$B"; do
    mkdir -p "$run"
    start=$(date +%s)
    if bash "$SRC/tools/release.sh" "$run/out" "$run/scratch" >"$run.log" 2>&1; then
        pass "release.sh into $run/out ($(($(date +%s) - start)) s)"
    else
        fail "release.sh into $run/out: $(tail -5 "$run.log")"
        finish
    fi
    sleep 2  # a second later at least: a clock that leaks shows
done

# --- the same bytes ---------------------------------------------------------------------
names=$(cd "$A/out" && ls | sort | tr '\n' ' ')
[ "$names" = "$(cd "$B/out" && ls | sort | tr '\n' ' ')" ] && [ "$names" = "SHA256SUMS $WEB $ZIP $DEB " ] &&
    pass "each release holds $names" || fail "files: '$names' and '$(ls "$B/out" | tr '\n' ' ')'"

# Where two files differ, names the members that do.
explain() { # <file>
    local f=$1 x=$WORK/explain
    rm -rf "$x"
    mkdir -p "$x/a" "$x/b"
    case $f in
    *.deb) dpkg-deb -R "$A/out/$f" "$x/a" && dpkg-deb -R "$B/out/$f" "$x/b" ;;
    *.zip) unzip -q "$A/out/$f" -d "$x/a" && unzip -q "$B/out/$f" -d "$x/b" ;;
    *.tar.gz) tar -C "$x/a" -xzf "$A/out/$f" && tar -C "$x/b" -xzf "$B/out/$f" ;;
    esac
    local contents
    contents=$(diff -rq "$x/a" "$x/b" | head -5 | tr '\n' ';')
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
    echo "the same files inside; the listings differ: $(diff <(list "$A/out/$f") <(list "$B/out/$f") | grep '^[<>]' | head -2 | tr '\n' ';')"
}
for f in $DEB $ZIP $WEB SHA256SUMS; do
    if cmp -s "$A/out/$f" "$B/out/$f"; then
        pass "$f: byte for byte the same in both builds"
    else
        fail "$f differs between the builds: $(explain "$f")"
    fi
done
OUT=$A/out

# --- SHA256SUMS ----------------------------------------------------------------------
listed=$(awk '{print $2}' "$OUT/SHA256SUMS" | sort | tr '\n' ' ')
(cd "$OUT" && sha256sum --quiet -c SHA256SUMS) >"$WORK/sums.txt" 2>&1 && [ "$listed" = "$WEB $ZIP $DEB " ] &&
    pass "SHA256SUMS lists the three files and verifies" || fail "SHA256SUMS ($listed): $(cat "$WORK/sums.txt")"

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
