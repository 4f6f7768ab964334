#!/usr/bin/env bash
# Builds the libraries of the web build (SDL2, Bullet, SQLite) with emscripten from Debian's
# source packages, into a prefix that later builds reuse. Nothing is fetched from anywhere but
# Debian's archive: a sources list of our own (deb-src, bookworm main) and package lists kept
# in a folder of our own, so the system's binary package lists are left as they are.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cache=${WEB_CACHE:-$root/.cache/web}
prefix=$cache/prefix
jobs=${JOBS:-$(nproc)}
mkdir -p "$cache/src" "$cache/lists/partial" "$prefix/include" "$prefix/lib"
[ -f "$prefix/.done" ] && exit 0

export NODE_PATH=/usr/share/nodejs
echo "deb-src http://deb.debian.org/debian bookworm main" > "$cache/sources.list"
apt_opts=(-o Dir::Etc::SourceList="$cache/sources.list" -o Dir::Etc::SourceParts=/dev/null
          -o Dir::State::Lists="$cache/lists")
if ! ls "$cache"/src/libsdl2_*.orig.tar.* >/dev/null 2>&1 || ! ls "$cache"/src/bullet_*.orig.tar.* >/dev/null 2>&1 \
   || ! ls "$cache"/src/sqlite3_*.orig.tar.xz >/dev/null 2>&1; then
  apt-get "${apt_opts[@]}" update -qq
  (cd "$cache/src" && apt-get "${apt_opts[@]}" source --download-only libsdl2 bullet sqlite3 >/dev/null)
fi

work=$cache/work; rm -rf "$work"; mkdir -p "$work"
untar() { mkdir -p "$work/$1" && tar -xf "$2" -C "$work/$1" --strip-components=1; }
untar sdl2 "$(ls "$cache"/src/libsdl2_*.orig.tar.*)"
untar bullet "$(ls "$cache"/src/bullet_*.orig.tar.*)"
untar sqlite "$(ls "$cache"/src/sqlite3_*.orig.tar.xz | grep -v www)"

echo "web libs: SDL2"
emcmake cmake -S "$work/sdl2" -B "$work/sdl2-build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF >"$work/sdl2.log" 2>&1
cmake --build "$work/sdl2-build" -j "$jobs" >>"$work/sdl2.log" 2>&1
cmake --install "$work/sdl2-build" >>"$work/sdl2.log" 2>&1

echo "web libs: Bullet"
b=$work/bullet/src
for lib in LinearMath BulletCollision BulletDynamics; do
  srcs=$(cd "$b" && find $lib -name '*.cpp')
  objs=()
  for s in $srcs; do
    o=$work/bullet-obj/${s%.cpp}.o; mkdir -p "$(dirname "$o")"; objs+=("$o")
    echo "em++ -O2 -I$b -c $b/$s -o $o"
  done | xargs -P "$jobs" -I{} sh -c '{}'
  objs=($(cd "$work/bullet-obj" && find $lib -name '*.o' | sed "s|^|$work/bullet-obj/|"))
  emar rcs "$prefix/lib/lib$lib.a" "${objs[@]}"
done
mkdir -p "$prefix/include/bullet"
(cd "$b" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)

echo "web libs: SQLite"
(cd "$work/sqlite" && ./configure --disable-tcl >"$work/sqlite.log" 2>&1 && make sqlite3.c >>"$work/sqlite.log" 2>&1)
emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$work/sqlite/sqlite3.c" -o "$work/sqlite3.o"
emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
cp "$work/sqlite/sqlite3.h" "$prefix/include/"

echo "web libs: header-only libraries from their Debian packages"
for d in glm nlohmann stb spdlog fmt; do
  [ -d /usr/include/$d ] && cp -r /usr/include/$d "$prefix/include/"
done
rm -rf "$work"
touch "$prefix/.done"
echo "web libs: ready in $prefix"
