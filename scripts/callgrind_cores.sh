#!/usr/bin/env bash
# Host instructions per emulated frame and per emulated instruction of each processor core, on
# board A's busy program and system test, counted by callgrind (deterministic, unlike timings
# on a shared machine).
#
#   scripts/callgrind_cores.sh [BUILD_DIR] [SHORT_FRAMES] [LONG_FRAMES]
#
# BUILD_DIR (default build) must hold dunkora_headless and system_test_data. Each program runs
# twice under callgrind, SHORT_FRAMES (default 100) and LONG_FRAMES (default 300) frames; the
# differences leave out start-up. A core's share is the self cost of the functions named after
# it (its interpreter, decode and pixel code; not the board's bus or the blitter it starts),
# divided by the instructions it executed as the runner's --bench reports them.
set -euo pipefail

build=${1:-build}
short=${2:-100}
long=${3:-300}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

command -v valgrind >/dev/null || { echo "valgrind is needed (apt-get install valgrind)" >&2; exit 1; }

# Self cost of every function whose name matches a pattern, summed.
share() {  # FILE PATTERN
    callgrind_annotate --auto=no --threshold=100 "$1" 2>/dev/null |
        awk -v pattern="$2" '$2 ~ /^\(/ && $0 ~ pattern { gsub(",", "", $1); sum += $1 } END { printf "%.0f\n", sum }'
}

# The instruction count the runner printed for a processor.
executed() {  # LOG CPU
    awk -v cpu="$2" '$1 == "bench:" && $2 == "cpu" && $3 == cpu { sub("instructions=", "", $4); print $4 }' "$1"
}

measure() {  # NAME SOURCE_FOLDER
    local name=$1 base="$work/$1"
    "$build/system_test_data" "$root/tests/boards/$2" "$base" dunkora
    local frames
    for frames in "$short" "$long"; do
        valgrind --tool=callgrind --callgrind-out-file="$work/$name.$frames.out" \
            "$build/dunkora_headless" --base "$base" --frames "$frames" --bench dunkora \
            >"$work/$name.$frames.log" 2>/dev/null
    done
    local span=$((long - short))
    total() { callgrind_annotate "$1" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'; }
    local t1 t2
    t1=$(total "$work/$name.$short.out")
    t2=$(total "$work/$name.$long.out")
    echo "$name: $(((t2 - t1) / span)) host instructions a frame"
    local labels=(TMS34010 MC6809) patterns=('tms34010[a-z0-9_]*::' '(mc6809|m6809)[a-z0-9_]*::') cpus=(maincpu adpcm:cpu)
    local k a b i1 i2
    for k in 0 1; do
        a=$(share "$work/$name.$short.out" "${patterns[k]}")
        b=$(share "$work/$name.$long.out" "${patterns[k]}")
        i1=$(executed "$work/$name.$short.log" "${cpus[k]}")
        i2=$(executed "$work/$name.$long.log" "${cpus[k]}")
        if [ -n "$i1" ] && [ -n "$i2" ] && [ "$((i2 - i1))" -gt 0 ]; then
            awk -v l="${labels[k]}" -v c=$((b - a)) -v i=$((i2 - i1)) -v f="$span" 'BEGIN {
                printf "  %-11s %10.0f host a frame, %7.0f instructions a frame, %5.1f host an instruction\n", l, c / f, i / f, c / i }'
        else
            echo "  ${labels[k]}: the runner reported no executed instructions for ${cpus[k]}"
        fi
    done
    labels=("DMA blitter" YM2151)
    patterns=('dma_blitter::|\\(anonymous namespace\\)::(draw|draw_row|draw_planned_row|fetch|fetch_planned|apply_span|make_plan|plan_row)<'
              'ym2151[a-z0-9_]*::')
    for k in 0 1; do
        a=$(share "$work/$name.$short.out" "${patterns[k]}")
        b=$(share "$work/$name.$long.out" "${patterns[k]}")
        awk -v l="${labels[k]}" -v c=$((b - a)) -v f="$span" 'BEGIN { printf "  %-11s %10.0f host a frame\n", l, c / f }'
    done
}

measure busy busy_test
measure system-test system_test
