#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test BeatStage.
# Only missing packages are installed; when everything is present this prints nothing.
#
# Usage: scripts/install-deps.sh [--test]
#   --test   also install what only the test suite needs (Node.js and npm for test peers,
#            openssl for throwaway test certificates, clang with libFuzzer for the fuzz
#            harnesses and the second-compiler build).
set -euo pipefail

WANT_TEST=0
for arg in "$@"; do
  case "$arg" in
    --test) WANT_TEST=1 ;;
    -h|--help)
      sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
      exit 0 ;;
    *)
      echo "install-deps: unknown argument '$arg' (expected --test)" >&2
      exit 2 ;;
  esac
done

BUILD_PACKAGES=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  nlohmann-json3-dev libcurl4-openssl-dev libssl-dev zlib1g-dev libbrotli-dev libboost-dev
  libcpp-httplib-dev libstb-dev libcairo2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core
)
TEST_PACKAGES=(nodejs npm openssl clang libclang-rt-14-dev)

PACKAGES=("${BUILD_PACKAGES[@]}")
REASON="to build and run BeatStage (compiler, SDL2, networking, test and benchmark libraries, Xvfb for machines without a display)"
if [[ $WANT_TEST == 1 ]]; then
  PACKAGES+=("${TEST_PACKAGES[@]}")
  REASON="${REASON}, plus Node.js and npm for the test suite's peers, openssl for its throwaway certificates and clang with libFuzzer for its fuzz harnesses"
fi

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  echo "install-deps: this is not a Debian-based system; make sure these are installed: ${PACKAGES[*]}" >&2
  exit 0
fi

# A package counts as present when dpkg says it is installed. Node.js builds from other
# sources ship npm inside the nodejs package and conflict with Debian's npm, so a working
# command is enough for those two.
is_present() {
  local pkg=$1 status
  status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
  [[ $status == installed ]] && return 0
  case "$pkg" in
    nodejs) command -v node >/dev/null 2>&1 ;;
    npm) command -v npm >/dev/null 2>&1 ;;
    *) return 1 ;;
  esac
}

MISSING=()
for pkg in "${PACKAGES[@]}"; do
  is_present "$pkg" || MISSING+=("$pkg")
done

# The test suite's Socket.IO peer (tools/session_server) needs the npm socket.io
# package; it goes into the build tree, pinned by the committed lock file.
install_test_npm() {
  [[ $WANT_TEST == 1 ]] && command -v npm >/dev/null 2>&1 || return 0
  local root npm_dir
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  npm_dir="$root/build/test/npm"
  if [[ -d $npm_dir/node_modules/socket.io ]] && cmp -s "$root/tools/session_server/package-lock.json" "$npm_dir/package-lock.json"; then
    return 0
  fi
  mkdir -p "$npm_dir"
  cp "$root/tools/session_server/package.json" "$root/tools/session_server/package-lock.json" "$npm_dir/"
  echo "install-deps: installing the npm socket.io test peer into $npm_dir."
  (cd "$npm_dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
}

if [[ ${#MISSING[@]} -eq 0 ]]; then
  install_test_npm
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
INSTALL_CMD=(apt-get install -y -q "${MISSING[@]}")

if [[ $(id -u) -eq 0 ]]; then
  echo "install-deps: installing ${MISSING[*]} ${REASON}."
  apt-get update -q >/dev/null
  "${INSTALL_CMD[@]}" >/dev/null
  install_test_npm
  exit 0
fi

echo "install-deps: missing packages: ${MISSING[*]}"
echo "install-deps: they are needed ${REASON}."
echo "install-deps: to install them, run as root:"
echo "  apt-get update && DEBIAN_FRONTEND=noninteractive ${INSTALL_CMD[*]}"
if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  echo "install-deps: running it with sudo."
  sudo -n env DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null
  sudo -n env DEBIAN_FRONTEND=noninteractive "${INSTALL_CMD[@]}" >/dev/null
  exit 0
fi
echo "install-deps: not root and sudo is not available without a password; install them and run again." >&2
exit 1
