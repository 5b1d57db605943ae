#!/usr/bin/env bash
# Builds the network tests with the address and undefined-behaviour sanitizers and runs
# them: every malformed datagram of the tests is handed over in a buffer of its exact size,
# so a read past it stops the run. Usage: scripts/net_sanitizers.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-sanitize-net}
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDUNKORA_BUILD_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" > /dev/null
cmake --build "$build" --target test_net -j 2
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/tests/test_net"
