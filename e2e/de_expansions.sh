#!/usr/bin/env bash
# Compiles every Deserialize expansion the C++ expansion tests make with the
# real rustc against the runtime: runs the tests/de_*_test binaries of a built
# C++ test tree with KORVO_DE_RUSTC_DIR set, then e2e/tests/deserialize_expansions.rs
# over the files they wrote.
#
#   e2e/de_expansions.sh <C++ build directory, configured with -DKORVO_TESTS=ON>
set -euo pipefail
cd "$(dirname "$0")/.."
export PATH="$HOME/.cargo/bin:$PATH"
build="${1:?usage: e2e/de_expansions.sh <C++ build directory>}"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
shopt -s nullglob
tests=("$build"/de_*_test)
((${#tests[@]} > 0)) || { echo "no de_*_test binaries in $build" >&2; exit 1; }
for test in "${tests[@]}"; do
  KORVO_DE_RUSTC_DIR="$out" "$test" --gtest_brief=1 >/dev/null
done
KORVO_DE_RUSTC_DIR="$out" cargo test --offline -p korvo_e2e --test deserialize_expansions -- --nocapture
