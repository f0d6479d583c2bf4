#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UBSan) and runs each
# for a bounded time. Fails on any crash, leak, timeout, out-of-memory or
# sanitizer report; the input that caused it is left in the artifact
# directory, ready to become a regression input under tests/regressions/.
#
#   fuzz/run.sh [seconds per target, default 60]
#
# Environment:
#   KORVO_FUZZ_BUILD    build directory (default build-fuzz)
#   KORVO_FUZZ_TARGETS  space-separated target names (default: every fuzz/*_fuzzer.cpp)
#   KORVO_FUZZ_WORKERS  parallel fuzzing processes per target (default 1)
#   KORVO_FUZZ_BUILD_TYPE  CMake build type (default RelWithDebInfo)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
build="${KORVO_FUZZ_BUILD:-build-fuzz}"
workers="${KORVO_FUZZ_WORKERS:-1}"
targets="${KORVO_FUZZ_TARGETS:-$(for f in fuzz/*_fuzzer.cpp; do basename "$f" .cpp; done)}"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="${KORVO_FUZZ_BUILD_TYPE:-RelWithDebInfo}" -DCMAKE_CXX_COMPILER=clang++ \
  -DKORVO_FUZZ=ON -DKORVO_WERROR=ON >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" --parallel "$(nproc)" --target $targets >/dev/null

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=()
for target in $targets; do
  # The committed seeds are read only; what the fuzzer finds goes to a scratch
  # corpus in the build tree, kept between runs.
  work="$build/fuzz-corpus/$target"
  artifacts="$build/fuzz-artifacts/$target"
  log="$build/fuzz-logs/$target.log"
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  seeds=()
  [[ -d "fuzz/corpus/$target" ]] && seeds=("fuzz/corpus/$target")
  dict=()
  [[ -f "fuzz/$target.dict" ]] && dict=(-dict="fuzz/$target.dict")
  parallel=()
  ((workers > 1)) && parallel=(-fork="$workers")

  printf '%-16s %ss ... ' "$target" "$seconds"
  status=0
  "$build/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 \
    -max_len=8192 -print_final_stats=1 -artifact_prefix="$artifacts/" "${dict[@]}" "${parallel[@]}" \
    "$work" "${seeds[@]}" >"$log" 2>&1 || status=$?

  # Executions: the last stats line of a plain run, or of the fork driver.
  runs="$(grep -oE '^(Done [0-9]+ runs|#[0-9]+)' "$log" | tail -n1 | grep -oE '[0-9]+' || true)"
  if ((status != 0)) || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$log"; then
    echo "FAILED (status $status)"
    grep -E 'ERROR:|runtime error:|invariant broken|SUMMARY:|Test unit written' "$log" | head -n 20 || true
    echo "  log: $log"
    echo "  reproduce: $build/fuzz/$target <artifact from $artifacts/>"
    failed+=("$target")
  else
    echo "ok, ${runs:-?} executions"
  fi
done

if ((${#failed[@]})); then
  echo "fuzzing failed: ${failed[*]}" >&2
  exit 1
fi
