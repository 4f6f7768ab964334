#!/usr/bin/env bash
# make web: the whole game for phone browsers in build-web/ (index.html, flipdrive.js,
# flipdrive.wasm, flipdrive.data). Installs emscripten when missing, builds the libraries
# once (tools/web/libs.sh, cached in .cache/web), then the game.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${JOBS:-$(nproc)}
need=()
command -v emcc >/dev/null || need+=(emscripten)
command -v tclsh >/dev/null || need+=(tcl)
if [ ${#need[@]} -gt 0 ]; then
  echo "web: installing ${need[*]}"
  sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
# Debian's emscripten finds its JavaScript tools (acorn) among Debian's node modules.
export NODE_PATH=/usr/share/nodejs
JOBS=$jobs tools/web/libs.sh
# The libraries' prefix as libs.sh made it (WEB_CACHE moves it), told to every configure.
prefix=${WEB_CACHE:-$PWD/.cache/web}/prefix
if [ ! -f build-web/build.ninja ] || ! grep -qx "WEB_PREFIX:PATH=$prefix" build-web/CMakeCache.txt; then
  emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DWEB_PREFIX="$prefix" >/dev/null
fi
cmake --build build-web -j "$jobs"
