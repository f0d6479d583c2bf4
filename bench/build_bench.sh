#!/usr/bin/env bash
# Times cargo builds of generated crates of N derived types: korvo's derive,
# the transport-only echo derive, the built-in derives, and no derive.
# Options: see `bench/build_bench.sh --help` (sizes, repetitions, jobs).
set -euo pipefail
export PATH="$HOME/.cargo/bin:$PATH"
exec python3 "$(dirname "$0")/build_bench.py" "$@"
