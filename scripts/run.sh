#!/usr/bin/env bash
# Installs what is missing, builds the game (Release) and starts it.
# Arguments are passed to the game, e.g. scripts/run.sh --scene menu --seed 7
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build/release"
JOBS=$(nproc 2>/dev/null || echo 2)

bash "$ROOT/scripts/install-deps.sh"

# Tests and benchmarks live in build/test (scripts/test.sh); this build is only for playing.
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DBEATSTAGE_TESTS=OFF -DBEATSTAGE_BENCHMARKS=OFF
cmake --build "$BUILD" -j "$JOBS"

GAME="$BUILD/apps/beatstage"

# A window needs a display; without one, a virtual X server stands in so the game
# still runs the same way. Headless runs and --help need no display at all.
needs_display=1
for arg in "$@"; do
  case "$arg" in
    --headless|--help|-h) needs_display=0 ;;
  esac
done

if [[ $needs_display == 1 && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: running the game under Xvfb (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x720x24" "$GAME" "$@"
fi
exec "$GAME" "$@"
