#!/usr/bin/env bash
# Cold build times: the korvo_derive crate with an empty target directory (its
# build script builds the C++ core), and the C++ core alone with CMake from an
# empty build directory. Usage: bench/cold_build.sh [jobs] (default 6).
set -euo pipefail
export PATH="$HOME/.cargo/bin:$PATH"
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${1:-6}"
work="$(mktemp -d -t korvo-cold-build-XXXXXX)"
trap 'rm -rf "$work"' EXIT

seconds() {
  local start end
  start="$(date +%s.%N)"
  "$@" >"$work/log" 2>&1 || { cat "$work/log" >&2; echo "cold_build: '$*' failed" >&2; exit 1; }
  end="$(date +%s.%N)"
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }'
}

cd "$root"
derive_dev="$(seconds env CARGO_TARGET_DIR="$work/target-dev" \
  cargo build --offline -j "$jobs" -p korvo_derive)"
derive_release="$(seconds env CARGO_TARGET_DIR="$work/target-release" \
  cargo build --offline -j "$jobs" --release -p korvo_derive)"
configure="$(seconds cmake -S "$root" -B "$work/core" -DCMAKE_BUILD_TYPE=Release)"
core="$(seconds cmake --build "$work/core" --target korvo_core --parallel "$jobs")"

printf '\ncold builds, -j%s, nproc %s (seconds)\n' "$jobs" "$(nproc)"
printf '%-40s %8s\n' "korvo_derive, cargo build (dev)" "$derive_dev"
printf '%-40s %8s\n' "korvo_derive, cargo build --release" "$derive_release"
printf '%-40s %8s\n' "C++ core: cmake configure" "$configure"
printf '%-40s %8s\n' "C++ core: cmake --build (Release)" "$core"
