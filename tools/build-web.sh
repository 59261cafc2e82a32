#!/usr/bin/env bash
# Builds the web page with Debian's emscripten: the unchanged program, the
# platform layer and the web back end as WebAssembly, with the page around it.
#   tools/build-web.sh [output folder, default build-web]
# The output is a static folder (index.html, velkaro-page.css, velkaro-page.js,
# velkaro.js, velkaro.wasm, the start view's picture) that any static web
# server serves.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-build-web}
case "$out" in /*) ;; *) out="$root/$out" ;; esac
# Intermediate files stay out of the folder that gets served.
obj="$out.obj"
mkdir -p "$obj" "$out"

# Debian's emcc finds its JavaScript modules only through NODE_PATH when a
# newer Node.js than Debian's comes first on the PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
command -v emcc >/dev/null || { echo "build-web.sh: emcc not found (apt-get install emscripten)" >&2; exit 1; }

cmake -DVELKARO_RES_MODE=embed -DRES_DIR="$root/res" -DOUTPUT="$obj/embedded_resources.cpp" \
    -P "$root/res/resources.cmake"

sources=("$root"/shell/*.cpp "$root"/display/*.cpp "$root"/scene/*.cpp
    "$root"/platform/portable/{window,input,ddraw,damage,system}.cpp
    "$root"/platform/common/*.cpp
    "$root"/platform/web/{web_backend,web_input}.cpp
    "$obj/embedded_resources.cpp")

# Compiled one by one so that an edit rebuilds only its file.
flags=(-std=c++20 -O2 -Wall -Wextra -fno-exceptions -fno-rtti
    -I"$root" -I"$root/platform/portable" -I"$root/platform/common")
objects=()
for src in "${sources[@]}"; do
    rel=${src#"$root"/}
    o="$obj/$(echo "$rel" | tr / _).o"
    if [ ! -f "$o" ] || [ "$src" -nt "$o" ] || [ -n "$(find "$root/platform" "$root/shell" "$root/display" \
            "$root/scene" "$root/res" -name '*.h' -newer "$o" -print -quit)" ]; then
        emcc "${flags[@]}" -c "$src" -o "$o"
    fi
    objects+=("$o")
done

# Asyncify lets the flip wait for the browser's next frame; its saved stack
# holds the deepest wait, a fatal message box under a mode switch. No eval:
# the page's Content-Security-Policy allows none. The memory is the page's,
# so that the next start reuses it.
emcc -O2 -fno-exceptions -fno-rtti "${objects[@]}" -o "$out/velkaro.js" \
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sMODULARIZE -sEXPORT_NAME=createVelkaro \
    -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=33554432 -sIMPORTED_MEMORY -sTOTAL_STACK=1048576 \
    -sFILESYSTEM=0 -sDYNAMIC_EXECUTION=0

cp "$root"/platform/web/page/{index.html,velkaro-page.css,velkaro-page.js} \
    "$root/docs/velkaro-800x600.png" "$out/"
echo "built $out (index.html, velkaro-page.css, velkaro-page.js, velkaro.js, velkaro.wasm)"
