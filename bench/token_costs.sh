#!/usr/bin/env bash
# Times, inside rustc, the ways the shim can build compiler tokens (see
# bench/token_costs/src/lib.rs), on the Serialize expansion of the wide struct,
# with the macro built at opt-level 0 (a user's dev profile) and 3.
# Usage: bench/token_costs.sh <expand_benchmark binary> [item] (default wide_struct)
set -euo pipefail
export PATH="$HOME/.cargo/bin:$PATH"
bench="$(cd "$(dirname "$0")" && pwd)"
binary="$1"
item="${2:-wide_struct}"
work="$(mktemp -d -t korvo-token-costs-XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/user/src"
{
  echo 'korvo_bench_token_costs::token_costs! {'
  "$binary" --print_expansions | awk -v want="== serialize $item" '$0 == want { on = 1; next } /^== / { on = 0 } on'
  echo '}'
} >"$work/user/src/lib.rs"
for opt in 0 3; do
  cat >"$work/user/Cargo.toml" <<TOML
[package]
name = "token_costs_user"
version = "0.0.0"
edition = "2021"
publish = false

[workspace]

[dependencies]
korvo_bench_token_costs = { path = "$bench/token_costs" }

[profile.dev.package.korvo_bench_token_costs]
opt-level = $opt
TOML
  echo "opt-level $opt (fastest of 300 runs per figure; three builds):"
  for _ in 1 2 3; do
    touch "$work/user/src/lib.rs"
    CARGO_TARGET_DIR="$work/target" cargo build --offline -q --manifest-path "$work/user/Cargo.toml" 2>&1 |
      grep '^token_costs:' | grep -v 'identifiers' || true
  done
done
