#!/usr/bin/env bash
# Builds the whole test suite with the address and undefined-behaviour sanitizers and runs it:
# a read or write outside any buffer, a use after free, undefined arithmetic or a leak in our
# own code stops the run. Leaks inside the system's OpenGL, X and D-Bus libraries are theirs and
# suppressed (scripts/lsan.supp). The tests of the real program in a window under Xvfb are left
# out: what they add is Mesa's and X's code (whose drivers are unloaded before the leak check
# can name them), while every path of the program's own is run headless by the other tests.
# Usage: scripts/sanitizers.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-sanitize}
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g1"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDUNKORA_BUILD_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" > /dev/null
# Everything the headless tests need (the window tests' program is not built).
targets=$(cmake --build "$build" --target help | sed -n 's/^\(test_[a-z0-9_]*\): .*/\1/p' | grep -v '^test_app_window$')
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target $targets dunkora_headless system_test_data
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -E '^(test_app_window|window_smoke)$'
