#!/usr/bin/env bash
# Builds the libFuzzer targets (tools/fuzz) with clang, the address and undefined-behaviour
# sanitizers and coverage, and runs each for a bounded time from its committed seeds; then
# reports what each did and found. Not part of the normal build or of CI.
# Usage: scripts/fuzz.sh [seconds per target, default 60] [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build-fuzz}
targets=(settings_fuzzer irw_fuzzer zip_fuzzer machine_state_fuzzer data_folder_fuzzer datagram_fuzzer)

missing=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -g"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDUNKORA_FUZZERS=ON \
  -DDUNKORA_BUILD_TESTS=OFF -DDUNKORA_BUILD_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" > /dev/null
cmake --build "$build" --target "${targets[@]}" -j "$(nproc 2>/dev/null || echo 2)"

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
summary=""
status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus" "$build/artifacts"
  cp -n tools/fuzz/seeds/"$target"/* "$corpus"/ 2>/dev/null || true
  log="$build/$target.log"
  if "$build/tools/fuzz/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" "$corpus" > "$log" 2>&1; then
    result="nothing found"
  else
    result="FOUND A FAULT (see $log and $build/artifacts/)"
    status=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  summary+=$(printf '%-22s %4ss %10s runs  %s' "$target" "$seconds" "$runs" "$result")$'\n'
done
printf '\n%s' "$summary"
exit $status
