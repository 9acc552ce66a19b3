#!/usr/bin/env bash
# Builds Verlindo with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/install-deps.sh
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVERLINDO_SANITIZE=ON -DVERLINDO_BUILD_BENCH=ON \
  -DVERLINDO_WERROR=ON
cmake --build build-tests

# Leaks that Qt's own libraries and the system libraries under them report at
# exit are suppressed (tools/lsan.supp); everything else fails the run.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-tests --output-on-failure -j2
