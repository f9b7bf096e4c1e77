#!/usr/bin/env bash
# Builds the fuzz tree (clang with libFuzzer, build/fuzz) and runs every fuzz
# harness for SECONDS each (default 60), one after the other. What a run finds
# stays in build/fuzz/fuzz/corpus/<name> and is reused by the next run; a
# crashing input is kept as build/fuzz/fuzz/artifacts/<name>-crash-<hash>.
# Exit code 1 when any harness found a fault.
#
# Usage: scripts/fuzz.sh [SECONDS] [NAME...]
#   NAME   run only these harnesses (fuzz/<NAME>.cpp); default: all of them
# Replay one input: build/fuzz/fuzz/fuzz_<name> <file>
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build/fuzz"
JOBS=$(nproc 2>/dev/null || echo 2)

SECONDS_EACH=60
if [[ $# -gt 0 && $1 =~ ^[0-9]+$ ]]; then
  SECONDS_EACH=$1
  shift
elif [[ $# -gt 0 && ( $1 == -h || $1 == --help ) ]]; then
  sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
  exit 0
fi

bash "$ROOT/scripts/install-deps.sh" --test

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DBEATSTAGE_FUZZ=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS"

names=("$@")
if [[ ${#names[@]} -eq 0 ]]; then
  for source in "$ROOT"/fuzz/*.cpp; do names+=("$(basename "$source" .cpp)"); done
fi

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
failed=()
for name in "${names[@]}"; do
  harness="$BUILD/fuzz/fuzz_$name"
  if [[ ! -x $harness ]]; then
    echo "fuzz: no harness named '$name' (see fuzz/*.cpp)" >&2
    exit 2
  fi
  corpus="$BUILD/fuzz/corpus/$name"
  artifacts="$BUILD/fuzz/artifacts"
  mkdir -p "$corpus" "$artifacts"
  echo "fuzz: $name for ${SECONDS_EACH}s"
  # The game's log goes to stderr; -close_fd_mask=2 hides it, libFuzzer's own
  # report and a sanitizer's still show.
  if ! "$harness" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=2 \
      -print_final_stats=1 -artifact_prefix="$artifacts/$name-" "$corpus" "$ROOT/fuzz/corpus/$name"; then
    failed+=("$name")
  fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz: faults found by: ${failed[*]} (inputs in $BUILD/fuzz/artifacts)" >&2
  exit 1
fi
echo "fuzz: no faults found in ${#names[@]} harnesses"
