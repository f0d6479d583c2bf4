#!/usr/bin/env bash
# Runs every korvo benchmark and keeps the report in bench/out/report.txt:
#   1. in-process expansion against its floors (Google Benchmark), and the same
#      cases in instructions under callgrind when valgrind is installed,
#   2. cargo builds of generated crates (korvo, echo, built-in, no derive),
#      with the compiler's expansion time and the expanded code size,
#   3. cold builds of korvo_derive and of the C++ core.
# Usage: bench/run.sh [--quick] [-jN]   (--quick: N = 100 only, fewer repetitions)
set -euo pipefail
export PATH="$HOME/.cargo/bin:$PATH"
bench="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$bench")"
jobs=6
quick=0
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    -j*) jobs="${arg#-j}" ;;
    *) echo "usage: bench/run.sh [--quick] [-jN]" >&2; exit 2 ;;
  esac
done

missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v python3 >/dev/null || missing+=(python3)
[[ -f /usr/include/benchmark/benchmark.h ]] || missing+=(libbenchmark-dev)
if ((${#missing[@]})); then
  sudo=()
  [[ "$(id -u)" -eq 0 ]] || sudo=(sudo)
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

mkdir -p "$bench/out"
exec > >(tee "$bench/out/report.txt") 2>&1
echo "korvo benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?'), nproc $(nproc), -j$jobs"
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

echo
echo "==> in-process expansion (bench/expand_benchmark.cpp)"
build="$root/build-bench"
# Compiler output goes to a log: the report is for numbers.
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVO_BENCH=ON -DKORVO_TESTS=OFF &&
  cmake --build "$build" --target expand_benchmark --parallel "$jobs"; } >"$bench/out/build.log" 2>&1; then
  cat "$bench/out/build.log"
  exit 1
fi
reps=5
((quick)) && reps=3
"$build/bench/expand_benchmark" --benchmark_min_time=0.1 --benchmark_repetitions="$reps" \
  --benchmark_report_aggregates_only=true

if command -v valgrind >/dev/null; then
  echo
  echo "==> instructions per item, load-independent (bench/count_instructions.py)"
  python3 "$bench/count_instructions.py" "$build/bench/expand_benchmark"
fi

echo
echo "==> cargo builds of generated crates (bench/build_bench.py)"
if ((quick)); then
  "$bench/build_bench.sh" --sizes 100 --reps 3 --expand-reps 1 --jobs "$jobs"
else
  "$bench/build_bench.sh" --sizes 100,1000 --reps 5 --expand-reps 3 --jobs "$jobs"
fi

echo
echo "==> cold builds (bench/cold_build.sh)"
"$bench/cold_build.sh" 8
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
