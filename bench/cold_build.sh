#!/usr/bin/env bash
# Cold build times, wall and CPU: the korvo_derive crate with an empty target
# directory (its build script compiles the C++ core), dev and --release, and
# the C++ core alone with CMake from an empty build directory. Runs pinned to
# the first `jobs` cores (taskset) when the machine has that many.
# Usage: bench/cold_build.sh [jobs] (default 8).
set -euo pipefail
export PATH="$HOME/.cargo/bin:$PATH"
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${1:-8}"
work="$(mktemp -d -t korvo-cold-build-XXXXXX)"
trap 'rm -rf "$work"' EXIT

pin=()
if command -v taskset >/dev/null && (($(nproc) >= jobs)); then
  pin=(taskset -c "0-$((jobs - 1))")
fi

# Prints "<wall> <cpu>" in seconds; CPU counts every process the command ran.
measure() {
  python3 - "$work/log" "${pin[@]}" "$@" <<'EOF' || { cat "$work/log" >&2; echo "cold_build: '$*' failed" >&2; exit 1; }
import os, subprocess, sys, time
with open(sys.argv[1], "w") as log:
    start = time.perf_counter()
    child = subprocess.Popen(sys.argv[2:], stdin=subprocess.DEVNULL, stdout=log, stderr=log)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
if os.waitstatus_to_exitcode(status) != 0:
    sys.exit(1)
print(f"{wall:.2f} {usage.ru_utime + usage.ru_stime:.1f}")
EOF
}

cd "$root"
load="$(cut -d' ' -f1-3 /proc/loadavg)"
derive_dev="$(measure env CARGO_TARGET_DIR="$work/target-dev" \
  cargo build --offline -j "$jobs" -p korvo_derive)"
derive_release="$(measure env CARGO_TARGET_DIR="$work/target-release" \
  cargo build --offline -j "$jobs" --release -p korvo_derive)"
configure="$(measure cmake -S "$root" -B "$work/core" -DCMAKE_BUILD_TYPE=Release)"
core="$(measure cmake --build "$work/core" --target korvo_core --parallel "$jobs")"

printf '\ncold builds, -j%s, %s, nproc %s, load average %s\n' "$jobs" \
  "${pin[*]:-not pinned}" "$(nproc)" "$load"
printf '%-40s %8s %8s\n' "" "wall s" "CPU s"
row() { printf '%-40s %8s %8s\n' "$1" $2; }
row "korvo_derive, cargo build (dev)" "$derive_dev"
row "korvo_derive, cargo build --release" "$derive_release"
row "C++ core: cmake configure" "$configure"
row "C++ core: cmake --build (Release)" "$core"
