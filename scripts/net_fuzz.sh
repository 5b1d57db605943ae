#!/usr/bin/env bash
# Builds the libFuzzer target of the session's datagram handler with clang and runs it for a
# bounded time (default 300 s). Not part of the normal build or of CI.
# Usage: scripts/net_fuzz.sh [seconds] [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
build=${2:-build-fuzz-net}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDUNKORA_NET_FUZZER=ON \
  -DDUNKORA_BUILD_TESTS=OFF -DDUNKORA_BUILD_BENCHMARKS=OFF > /dev/null
cmake --build "$build" --target net_fuzzer -j 2
mkdir -p "$build/net_fuzz_corpus"
"$build/tools/net_fuzz/net_fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
  -artifact_prefix="$build/" "$build/net_fuzz_corpus"
