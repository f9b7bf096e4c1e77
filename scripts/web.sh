#!/usr/bin/env bash
# The game as a web page (WebAssembly), beside the desktop build.
#
# Usage: scripts/web.sh [build]         build the page into build/web/ (the default)
#        scripts/web.sh serve [PORT]    serve build/web/ to this machine's network (default port 8080)
#        scripts/web.sh test            build, then play the page in headless chromium (tests/web/)
#        scripts/web.sh bench           build, then print the frame cost and the download size
#
# What is missing is installed first: Debian's emscripten, chromium,
# vorbis-tools and Node.js with apt-get, the desktop build's packages (the
# content generator runs natively) and, for test and bench, npm's
# puppeteer-core into build/web-npm/. The C libraries the game links are built for WebAssembly
# once, from Debian's source packages (build/web-deps/). Every build tree
# stays under build/.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build"
OUT="$BUILD/web"
JOBS=${WEB_JOBS:-3}
# Ogg Vorbis quality (-1..10): 3 keeps the mix clean at about a tenth of the WAV size.
OGG_QUALITY=${WEB_OGG_QUALITY:-3}

# emscripten's JavaScript tools use Debian's node modules (node-acorn); a
# Node.js from elsewhere does not look there by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

command_name=${1:-build}
case "$command_name" in
  build|serve|test|bench) ;;
  -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "web: unknown command '$command_name' (expected build, serve, test or bench)" >&2; exit 2 ;;
esac

install_packages() {
  local missing=() pkg
  for pkg in emscripten chromium vorbis-tools; do
    [[ $(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true) == installed ]] || missing+=("$pkg")
  done
  # emscripten runs on Node.js; the browser tests' driver comes with npm. A
  # Node.js from elsewhere (with its own npm) will do.
  command -v node >/dev/null 2>&1 || missing+=(nodejs)
  command -v npm >/dev/null 2>&1 || missing+=(npm)
  if ((${#missing[@]})); then
    echo "web: installing ${missing[*]}"
    if [[ $(id -u) == 0 ]]; then apt-get update -qq && apt-get install -y --no-install-recommends "${missing[@]}"
    else sudo apt-get update -qq && sudo apt-get install -y --no-install-recommends "${missing[@]}"; fi
  fi
  # The desktop build's packages: the content generator runs natively.
  "$ROOT/scripts/install-deps.sh"
}

install_npm() {
  local dir="$BUILD/web-npm"
  if [[ -d $dir/node_modules/puppeteer-core ]] && cmp -s "$ROOT/tests/web/package-lock.json" "$dir/package-lock.json"; then
    return 0
  fi
  mkdir -p "$dir"
  cp "$ROOT/tests/web/package.json" "$ROOT/tests/web/package-lock.json" "$dir/"
  echo "web: installing puppeteer-core into $dir (it drives the system's chromium; no browser is downloaded)"
  (cd "$dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
}

# The content as the desktop build assembles it, with every sound as Ogg
# Vorbis and the references to them renamed.
prepare_content() {
  echo "web: generating the content (desktop build of the content generator in build/web-native)"
  cmake -S "$ROOT" -B "$BUILD/web-native" -DCMAKE_BUILD_TYPE=Release -DBEATSTAGE_TESTS=OFF \
    -DBEATSTAGE_BENCHMARKS=OFF >/dev/null
  cmake --build "$BUILD/web-native" -j"$JOBS" --target game_content >/dev/null
  local from="$BUILD/web-native/apps/content" to="$BUILD/web-content"
  local stamp="$to/.made-from"
  local wanted
  wanted="$(stat -c %Y "$BUILD/web-native/apps/content.stamp") q$OGG_QUALITY"
  if [[ -f $stamp && $(cat "$stamp") == "$wanted" ]]; then return 0; fi
  echo "web: compressing the sounds (Ogg Vorbis, quality $OGG_QUALITY)"
  rm -rf "$to" && cp -r "$from" "$to"
  find "$to" -name '*.wav' -print0 |
    xargs -0 -P "$JOBS" -I{} sh -c 'oggenc -Q -q "$1" -o "${2%.wav}.ogg" "$2" && rm "$2"' _ "$OGG_QUALITY" {}
  # Every reference to a sound names its file; only those are renamed.
  find "$to" -name '*.json' -print0 | xargs -0 sed -i -E 's#("sounds/[^"]*)\.wav"#\1.ogg"#g'
  if grep -rl --include='*.json' '\.wav"' "$to" >/dev/null; then
    echo "web: a content file still names a .wav sound:" >&2
    grep -rl --include='*.json' '\.wav"' "$to" >&2
    exit 1
  fi
  echo "$wanted" > "$stamp"
}

build_page() {
  install_packages
  "$ROOT/scripts/web/build-deps.sh"
  prepare_content
  echo "web: building the page (emscripten, build/web-wasm)"
  emcmake cmake -S "$ROOT" -B "$BUILD/web-wasm" -DCMAKE_BUILD_TYPE=Release \
    -DBEATSTAGE_WEB_CONTENT="$BUILD/web-content" -DBEATSTAGE_WEB_OUT="$OUT" >/dev/null
  cmake --build "$BUILD/web-wasm" -j"$JOBS"
  # What a server that compresses sends; scripts/web/serve.js serves these.
  local file
  for file in index.js index.wasm index.data; do gzip -9 -n -k -f "$OUT/$file"; done
  local total=0 packed=0 size gz
  for file in index.html index.js index.wasm index.data; do
    size=$(stat -c %s "$OUT/$file")
    gz=$(stat -c %s "$OUT/$file.gz" 2>/dev/null || echo "$size")
    total=$((total + size)); packed=$((packed + gz))
    awk -v f="$file" -v s="$size" -v g="$gz" 'BEGIN { printf "web: %-11s %6.2f MB (%5.2f MB gzip)\n", f, s / 1e6, g / 1e6 }'
  done
  awk -v s="$total" -v g="$packed" 'BEGIN { printf "web: download    %6.2f MB (%5.2f MB gzip) in build/web/\n", s / 1e6, g / 1e6 }'
}

case "$command_name" in
  build) build_page ;;
  serve)
    [[ -f $OUT/index.html ]] || build_page
    exec node "$ROOT/scripts/web/serve.js" "$OUT" "${2:-8080}" 0.0.0.0 ;;
  test)
    build_page
    install_npm
    WEB_TEST_SERVICES=1 NODE_PATH="$BUILD/web-npm/node_modules:$NODE_PATH" node "$ROOT/tests/web/first-play.js" "$OUT" ;;
  bench)
    build_page
    install_npm
    NODE_PATH="$BUILD/web-npm/node_modules:$NODE_PATH" node "$ROOT/bench/web/run.js" "$OUT" ;;
esac
