#!/usr/bin/env bash
# Installs what is missing, builds everything (Debug, AddressSanitizer + UBSan, benchmarks
# included so they keep compiling) into build/test, builds the fuzz harnesses with clang
# into build/fuzz, and runs the test suite with ctest; the suite includes a short run of
# each fuzz harness. The last line printed is ctest's summary; the exit code is ctest's.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build/test"
FUZZ_BUILD="$ROOT/build/fuzz"
JOBS=$(nproc 2>/dev/null || echo 2)

bash "$ROOT/scripts/install-deps.sh" --test

# The fuzz tree holds only the libraries and the harnesses (no game, tools, tests or
# benchmarks); its ctest entries join the suite below.
cmake -S "$ROOT" -B "$FUZZ_BUILD" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DBEATSTAGE_FUZZ=ON
cmake --build "$FUZZ_BUILD" -j "$JOBS"

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DBEATSTAGE_SANITIZE=ON -DBEATSTAGE_BENCHMARKS=ON \
  -DBEATSTAGE_FUZZ_TREE="$FUZZ_BUILD"
cmake --build "$BUILD" -j "$JOBS"

# Leaks count as failures. LeakSanitizer stops the world with ptrace at exit, which some
# sandboxes forbid; a probe tells whether it can run here before the suite relies on it.
export ASAN_OPTIONS=detect_leaks=1
probe="$BUILD/lsan-probe"
if [[ ! -x $probe ]]; then
  echo 'int main() { return 0; }' | c++ -x c++ -fsanitize=address -o "$probe" - 2>/dev/null || true
fi
if [[ -x $probe ]] && ! "$probe" >/dev/null 2>&1; then
  echo "note: LeakSanitizer cannot run on this machine (ptrace is restricted); running with detect_leaks=0."
  export ASAN_OPTIONS=detect_leaks=0
fi
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=dummy

exec ctest --test-dir "$BUILD" --output-on-failure --no-tests=error --timeout 300 -j "$JOBS"
