#!/usr/bin/env bash
# Builds the web page with Debian's emscripten through CMake (emcmake; see
# platform/web/CMakeLists.txt): the unchanged program, the platform layer and
# the web back end as WebAssembly, with the page around it.
#   tools/build-web.sh [output folder, default build-web]
# The output is a static folder (index.html, velkaro-page.css, velkaro-page.js,
# velkaro.js, velkaro.wasm, the start view's picture) that any static web
# server serves; the build's own files go to "<output folder>.obj".
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-build-web}
case "$out" in /*) ;; *) out="$root/$out" ;; esac
# Intermediate files stay out of the folder that gets served.
obj="$out.obj"

# Debian's emcc finds its JavaScript modules only through NODE_PATH when a
# newer Node.js than Debian's comes first on the PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
command -v emcmake >/dev/null || { echo "build-web.sh: emcmake not found (apt-get install emscripten)" >&2; exit 1; }

# The page's flags are the build's own (EMCC_CFLAGS still reaches emcc): the
# native compilers' CFLAGS, CXXFLAGS and LDFLAGS are not for WebAssembly.
unset CFLAGS CXXFLAGS LDFLAGS
emcmake cmake -S "$root" -B "$obj" -DCMAKE_BUILD_TYPE=Release -DVELKARO_WEB_OUTPUT_DIR="$out" >/dev/null
cmake --build "$obj" -j2
echo "built $out (index.html, velkaro-page.css, velkaro-page.js, velkaro.js, velkaro.wasm)"
