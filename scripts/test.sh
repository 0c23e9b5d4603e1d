#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite with CTest,
# once in the normal build and once with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

echo "== normal build" >&2
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
# The long chaos soak (300 cycles, label chaos) runs only when asked for.
(cd build && ctest --output-on-failure -j "$jobs" -LE chaos)

echo "== sanitizer build (ASan + UBSan)" >&2
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTREL_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure -j "$jobs" -LE no-sanitizer)

echo "== fuzzing (libFuzzer, half a minute per target)" >&2
tests/fuzz/run_fuzzers.sh 30
