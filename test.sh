#!/usr/bin/env bash
# Runs every test of korvo on a fresh machine: installs what is missing, then
# the C++ suite (g++, and clang++ under AddressSanitizer + UBSan), then the
# Rust workspace (the derives inside the real compiler).
set -euo pipefail
cd "$(dirname "$0")"
export PATH="$HOME/.cargo/bin:$PATH"
jobs="$(nproc)"

step() { printf '\n==> %s\n' "$*"; }

step "checking the toolchain"
apt_updated=0
install() {
  local sudo=()
  [[ "$(id -u)" -eq 0 ]] || sudo=(sudo)
  echo "installing: $*"
  if ((!apt_updated)); then
    "${sudo[@]}" apt-get update
    apt_updated=1
  fi
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "$@"
}
missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v make >/dev/null || missing+=(make)
command -v g++ >/dev/null || missing+=(g++)
command -v clang++ >/dev/null || missing+=(clang)
[[ -f /usr/include/gtest/gtest.h ]] || missing+=(libgtest-dev)
[[ -f /usr/include/benchmark/benchmark.h ]] || missing+=(libbenchmark-dev)
((${#missing[@]} == 0)) || install "${missing[@]}"
# clang's sanitizer and libFuzzer runtimes are only a recommendation of clang.
if [[ ! -f "$(clang++ -print-resource-dir)/lib/linux/libclang_rt.asan-x86_64.a" ]]; then
  install "libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev"
fi
if ! command -v cargo >/dev/null; then
  echo "error: cargo not found; install a Rust toolchain (rustup) into \$HOME/.cargo" >&2
  exit 1
fi
# Clippy checks the crates' minimum Rust versions below; it comes with the
# toolchain, and rustup cannot fetch it offline.
if ! cargo clippy --version >/dev/null 2>&1; then
  echo "error: cargo clippy not found; add it to the toolchain (rustup component add clippy)" >&2
  exit 1
fi
cmake --version | head -n1
g++ --version | head -n1
clang++ --version | head -n1
cargo --version
cargo clippy --version

# Debug with g++: the C++ suite, warnings as errors, benchmarks compiled.
step "C++ suite: g++ build"
cmake -S . -B build-test-gcc -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++ \
  -DKORVO_TESTS=ON -DKORVO_WERROR=ON -DKORVO_BENCH=ON >/dev/null
cmake --build build-test-gcc --parallel "$jobs"
step "C++ suite: ctest (g++)"
ctest --test-dir build-test-gcc --output-on-failure --parallel "$jobs"

# Every source of the core in one translation unit: file-local names must not
# clash, whatever batches the unity build uses.
step "C++ core as one unity file (g++)"
cmake -S . -B build-test-unity -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++ \
  -DKORVO_WERROR=ON -DKORVO_UNITY=ONE >/dev/null
cmake --build build-test-unity --target korvo_core --parallel "$jobs"

# clang++ with AddressSanitizer + UBSan: checks clang's warnings and memory
# safety in one build.
step "C++ suite: clang++ build with AddressSanitizer and UBSan"
cmake -S . -B build-test-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DKORVO_TESTS=ON -DKORVO_WERROR=ON -DKORVO_SANITIZE=ON >/dev/null
cmake --build build-test-asan --parallel "$jobs"
step "C++ suite: ctest (clang++, sanitizers)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-test-asan --output-on-failure --parallel "$jobs"

# Every fuzz target replays its committed seeds, which is deterministic;
# fuzz/run.sh does the open-ended fuzzing.
step "fuzz targets: build (clang++, libFuzzer, sanitizers) and replay the seeds"
cmake -S . -B build-test-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DKORVO_FUZZ=ON -DKORVO_WERROR=ON >/dev/null
cmake --build build-test-fuzz --parallel "$jobs"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for fuzzer in build-test-fuzz/fuzz/*_fuzzer; do
  name="$(basename "$fuzzer")"
  seeds=()
  [[ -d "fuzz/corpus/$name" ]] && seeds=("fuzz/corpus/$name")
  if ! "$fuzzer" -runs=0 -artifact_prefix="$scratch/" "${seeds[@]}" >"$scratch/$name.log" 2>&1; then
    grep -E 'ERROR:|runtime error:|invariant broken|SUMMARY:|Running:' "$scratch/$name.log" | tail -n 20
    echo "error: $name failed on its seed corpus" >&2
    exit 1
  fi
  echo "$name: $(grep -E '^Done' "$scratch/$name.log")"
done

# ---- bounded fuzzing (fuzz/run.sh) ------------------------------------------
# Every fuzz target fuzzes for KORVO_CI_FUZZ_SECONDS (default 20), built
# optimised (a Debug build runs the derives ten times slower); any crash,
# leak, timeout or sanitizer report fails the run.
step "fuzz targets: ${KORVO_CI_FUZZ_SECONDS:-20} s each"
KORVO_FUZZ_BUILD=build-test-fuzz-opt fuzz/run.sh "${KORVO_CI_FUZZ_SECONDS:-20}"
# ---- end of bounded fuzzing ------------------------------------------------------

step "Rust workspace: cargo test"
log="$scratch/cargo-test.log"
cargo test --offline --workspace 2>&1 | tee "$log"

# Each crate's rust-version must hold: clippy flags every standard library item
# stabilised after it, in build scripts too (the derive's is compiled by the
# user's toolchain).
step "minimum Rust: clippy's incompatible_msrv over every crate"
cargo clippy --offline --quiet --workspace --all-targets -- -A clippy::all -D clippy::incompatible_msrv
echo "every crate keeps to its rust-version"

# Every Deserialize expansion the C++ tests compare token by token must also
# compile under the real rustc against the runtime.
step "Deserialize expansions of the C++ tests through rustc"
e2e/de_expansions.sh build-test-gcc 2>&1 | tee -a "$log"

# The crates as users get them: the packaged .crate files of korvo,
# korvo_testfmt and korvo_derive, unpacked, build and run a user crate and the
# quick start of the derive's docs offline, with nothing but cargo and a C++
# compiler on PATH (no CMake), with g++ and with clang++.
step "package: the quick start and a user crate against the packaged crates, without CMake"
pkg="$scratch/package"
mkdir -p "$pkg/bin" "$pkg/user/src/bin"
cargo package --offline --quiet --allow-dirty --no-verify -p korvo -p korvo_testfmt -p korvo_derive \
  --target-dir "$pkg/target"
for crate in "$pkg"/target/package/*.crate; do tar -xzf "$crate" -C "$pkg"; done
unpacked() {
  local dirs=("$pkg/$1"-[0-9]*/)
  [[ -d "${dirs[0]}" ]] || { echo "error: package $1 was not unpacked" >&2; exit 1; }
  echo "${dirs[0]%/}"
}
korvo_dir="$(unpacked korvo)"
testfmt_dir="$(unpacked korvo_testfmt)"
derive_dir="$(unpacked korvo_derive)"
rust_bin="$(rustc --print sysroot)/bin"
ln -s "$rust_bin/cargo" "$rust_bin/rustc" "$pkg/bin/"
for tool in cc g++ clang++ ar as ld; do ln -s "$(command -v "$tool")" "$pkg/bin/"; done
if PATH="$pkg/bin" command -v cmake >/dev/null; then
  echo "error: cmake is reachable from the package build's PATH" >&2
  exit 1
fi
# The quick start's manifest and main.rs, as the docs show them.
quick_start() {
  awk -v fence='```'"$1" '
    /^# Quick start$/ { on = 1; next }
    !on { next }
    code && /^```$/ { exit }
    code { print; next }
    /^# / { exit }
    $0 == fence { code = 1 }
  ' derive/docs/crate.md
}
quick_toml="$(quick_start toml)"
quick_rust="$(quick_start rust)"
if [[ -z "$quick_toml" || -z "$quick_rust" ]]; then
  echo "error: no quick start manifest and code found in derive/docs/crate.md" >&2
  exit 1
fi
if grep -qE '^[[:space:]]*#( |$)' <<<"$quick_rust"; then
  echo "error: the quick start hides lines from its reader" >&2
  exit 1
fi
quick_deps="$(sed -e "s|\"\.\./korvo/runtime\"|\"$korvo_dir\"|" \
  -e "s|\"\.\./korvo/testfmt\"|\"$testfmt_dir\"|" \
  -e "s|\"\.\./korvo/derive\"|\"$derive_dir\"|" <<<"$quick_toml")"
if grep -q '\.\./korvo/' <<<"$quick_deps"; then
  echo "error: the quick start names a path that is not one of the packages:" >&2
  grep '\.\./korvo/' <<<"$quick_deps" >&2
  exit 1
fi
cat >"$pkg/user/Cargo.toml" <<TOML
[package]
name = "korvo_package_user"
version = "0.1.0"
edition = "2021"
publish = false

$quick_deps

# The packaged korvo_testfmt names korvo by version, as from the registry.
[patch.crates-io]
korvo = { path = "$korvo_dir" }

[workspace]
TOML
printf '%s\n' "$quick_rust" >"$pkg/user/src/bin/quick_start.rs"
cat >"$pkg/user/src/main.rs" <<'RUST'
use korvo_derive::{Deserialize, Serialize};

#[derive(Serialize, Deserialize)]
#[korvo(rename_all = "camelCase")]
pub struct Customer {
    pub display_name: String,
    #[korvo(skip_serializing_if = "Option::is_none")]
    pub email: Option<String>,
}

#[derive(Serialize, Deserialize)]
#[korvo(tag = "kind")]
pub enum Event {
    Created { id: u64 },
    Closed,
}

fn serializable<T: korvo::Serialize>() {}
fn deserializable<T: for<'de> korvo::Deserialize<'de>>() {}

fn main() {
    serializable::<Customer>();
    serializable::<Event>();
    deserializable::<Customer>();
    deserializable::<Event>();
    println!("the packaged derive works");
}
RUST
for cxx in g++ clang++; do
  echo "CXX=$cxx"
  for bin in korvo_package_user quick_start; do
    PATH="$pkg/bin" CXX="$cxx" CARGO_TARGET_DIR="$pkg/target-$cxx" \
      cargo run --offline --quiet -j "$jobs" --manifest-path "$pkg/user/Cargo.toml" --bin "$bin"
  done
done

step "summary"
grep -E '^test result:' "$log" | awk '{p += $4; f += $6} END {printf "cargo test: %d passed, %d failed\n", p, f}'
echo "all tests passed"
