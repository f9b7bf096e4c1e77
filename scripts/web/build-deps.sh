#!/usr/bin/env bash
# Builds the C libraries the game links (SDL2, FreeType, SDL2_ttf, OpenSSL's
# libcrypto) for WebAssembly from Debian's own source packages, into
# build/web-deps/prefix. Each library is built once; a stamp file marks it done.
# Called by scripts/web.sh.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
DEPS="$ROOT/build/web-deps"
SRC="$DEPS/src"
PREFIX="$DEPS/prefix"
JOBS=${WEB_JOBS:-3}
mkdir -p "$SRC" "$PREFIX"

# Debian's source packages need a deb-src entry for the running suite.
ensure_deb_src() {
  if apt-get source --download-only --print-uris libsdl2 >/dev/null 2>&1 &&
     [[ -n $(apt-get source --download-only --print-uris libsdl2 2>/dev/null | grep -m1 orig) ]]; then
    return 0
  fi
  local suite
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  echo "web: adding a deb-src entry for $suite (Debian's source packages)"
  cat > /etc/apt/sources.list.d/beatstage-web-src.sources <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  apt-get update -qq
}

# fetch PACKAGE DIRGLOB: the package's upstream tarball unpacked under $SRC.
fetch() {
  local pkg=$1 dir=$2
  compgen -G "$SRC/$dir" >/dev/null && return 0
  ensure_deb_src
  (cd "$SRC" && apt-get source --download-only "$pkg" >/dev/null 2>&1)
  local tarball
  tarball=$(ls "$SRC"/"${pkg}"_*.orig.tar.* | grep -v '\.asc$' | head -1)
  tar -xf "$tarball" -C "$SRC"
}

stamp() { [[ -f $PREFIX/.$1.done ]]; }
mark() { touch "$PREFIX/.$1.done"; }

if ! stamp sdl2; then
  fetch libsdl2 'SDL2-2*'
  echo "web: building SDL2 for WebAssembly (a few minutes, once)"
  emcmake cmake -S "$SRC"/SDL2-2* -B "$DEPS/b-sdl2" -DCMAKE_BUILD_TYPE=Release \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DCMAKE_INSTALL_PREFIX="$PREFIX" >/dev/null
  cmake --build "$DEPS/b-sdl2" -j"$JOBS" >/dev/null
  cmake --install "$DEPS/b-sdl2" >/dev/null
  rm -rf "$DEPS/b-sdl2"
  mark sdl2
fi

if ! stamp freetype; then
  fetch freetype 'freetype-2*'
  echo "web: building FreeType for WebAssembly"
  emcmake cmake -S "$SRC"/freetype-2* -B "$DEPS/b-freetype" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DCMAKE_INSTALL_PREFIX="$PREFIX" >/dev/null
  cmake --build "$DEPS/b-freetype" -j"$JOBS" >/dev/null
  cmake --install "$DEPS/b-freetype" >/dev/null
  rm -rf "$DEPS/b-freetype"
  mark freetype
fi

if ! stamp sdl2_ttf; then
  fetch libsdl2-ttf 'SDL2_ttf-2*'
  echo "web: building SDL2_ttf for WebAssembly"
  emcmake cmake -S "$SRC"/SDL2_ttf-2* -B "$DEPS/b-ttf" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
    -DSDL2_DIR="$PREFIX/lib/cmake/SDL2" -DFREETYPE_INCLUDE_DIRS="$PREFIX/include/freetype2" \
    -DFREETYPE_LIBRARY="$PREFIX/lib/libfreetype.a" -DCMAKE_INSTALL_PREFIX="$PREFIX" >/dev/null
  cmake --build "$DEPS/b-ttf" -j"$JOBS" >/dev/null
  cmake --install "$DEPS/b-ttf" >/dev/null
  rm -rf "$DEPS/b-ttf"
  mark sdl2_ttf
fi

if ! stamp crypto; then
  fetch openssl 'openssl-3*'
  echo "web: building OpenSSL's libcrypto for WebAssembly (a few minutes, once)"
  rm -rf "$DEPS/b-openssl" && cp -r "$SRC"/openssl-3* "$DEPS/b-openssl"
  (cd "$DEPS/b-openssl" &&
   emconfigure ./Configure linux-generic32 no-asm no-threads no-shared no-dso no-engine no-sock \
     no-ui-console no-tests no-afalgeng no-async --prefix="$PREFIX" --libdir=lib \
     CFLAGS=-O2 >/dev/null &&
   sed -i 's/^CROSS_COMPILE=.*/CROSS_COMPILE=/' Makefile &&
   emmake make -j"$JOBS" build_generated >/dev/null && emmake make -j"$JOBS" libcrypto.a >/dev/null &&
   mkdir -p "$PREFIX/lib" "$PREFIX/include/crypto" && cp libcrypto.a "$PREFIX/lib/" &&
   cp -r include/openssl "$PREFIX/include/crypto/")
  rm -rf "$DEPS/b-openssl"
  mark crypto
fi

# Header-only libraries come from Debian's own packages, each in a folder of
# its own: the WebAssembly build must not see the rest of /usr/include.
mkdir -p "$PREFIX/include/json" "$PREFIX/include/stb"
rm -rf "$PREFIX/include/json/nlohmann" && cp -r /usr/include/nlohmann "$PREFIX/include/json/"
cp /usr/include/stb/stb_image.h /usr/include/stb/stb_image_write.h /usr/include/stb/stb_vorbis.h "$PREFIX/include/stb/"

# The unpacked sources are not needed once everything is built; they take
# about 150 MB of a disk that builds share.
if stamp sdl2 && stamp freetype && stamp sdl2_ttf && stamp crypto; then rm -rf "$SRC"; fi
