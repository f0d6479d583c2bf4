#!/usr/bin/env python3
"""Build cost of the derives inside rustc, on generated crates.

For every N, one crate of N derived types (the corpus shapes of bench/corpus in
a fixed mix) is generated per mode:

  none     the items without any derive
  builtin  #[derive(Debug, Clone, PartialEq)]
  echo     #[derive(Serialize)] from korvo_bench_echo: the token transport only
  korvo    #[derive(Serialize)] from korvo_derive
  core     korvo's expansion in C++, reply dropped (expansion breakdown only)
  rebuild  the same, reply rebuilt as compiler tokens and dropped (ditto)

Dependencies are built once; each timed run touches the crate's lib.rs and
times `cargo build --offline` of that crate alone (non-incremental, so each
run is a full compile). Repetitions are interleaved across modes and the
medians are reported. For the largest N the compiler's own expansion time
(`-Ztime-passes`, `expand_crate`) and the size of the expanded code
(`-Zunpretty=expanded`) give MB of generated code per second of expansion.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

BENCH = Path(__file__).resolve().parent
ROOT = BENCH.parent
CORPUS = BENCH / "corpus"
MODES = ["none", "builtin", "echo", "korvo"]
# Only in the expansion breakdown (largest N): korvo's C++ expansion with the
# reply dropped, and with the reply rebuilt as compiler tokens and dropped.
SPLIT_MODES = ["core", "rebuild"]

# One cycle of the mix: mostly small structs, a few wide or generic ones, enums
# of both tag styles, the odd remote definition.
MIX = (
    ["small_struct"] * 8
    + ["wide_struct"] * 2
    + ["generic_struct"] * 3
    + ["external_enum"] * 2
    + ["internal_enum"] * 3
    + ["remote_struct"] * 2
)

# The type a remote definition stands for, with the getters it names.
SUPPORT = """\
pub struct Interval {
    start: u64,
    end: u64,
    label: String,
}

impl Interval {
    pub fn start(&self) -> u64 {
        self.start
    }
    pub fn end(&self) -> u64 {
        self.end
    }
    pub fn label(&self) -> String {
        self.label.clone()
    }
}
"""

KORVO_ATTR = re.compile(r"#\[korvo\([^\]]*\)\]\s*")
TYPE_NAME = re.compile(r"\b(?:struct|enum)\s+(\w+)")


def load_corpus():
    items = {}
    for shape in sorted(set(MIX)):
        text = (CORPUS / f"{shape}.rs").read_text()
        items[shape] = (TYPE_NAME.search(text).group(1), text)
    return items


def crate_source(mode, n, corpus):
    out = ["#![allow(dead_code)]\n"]
    if mode == "korvo":
        out.append("use korvo_derive::Serialize;\n")
    elif mode == "echo":
        out.append("use korvo_bench_echo::Serialize;\n")
    elif mode == "core":
        out.append("use korvo_bench_echo::SerializeCore as Serialize;\n")
    elif mode == "rebuild":
        out.append("use korvo_bench_echo::SerializeRebuild as Serialize;\n")
    out.append("\n" + SUPPORT)
    derive = {
        "none": "",
        "builtin": "#[derive(Debug, Clone, PartialEq)]\n",
    }.get(mode, "#[derive(Serialize)]\n")
    for i in range(n):
        name, text = corpus[MIX[i % len(MIX)]]
        text = re.sub(rf"\b{name}\b", f"{name}{i}", text)
        if mode in ("none", "builtin"):
            # Nothing in scope declares the helper attribute.
            text = KORVO_ATTR.sub("", text)
        # The derive goes after the doc comment, where people write it.
        lines = text.splitlines(keepends=True)
        at = next(k for k, line in enumerate(lines) if not line.lstrip().startswith("///"))
        out.append("\n" + "".join(lines[:at]) + derive + "".join(lines[at:]))
    return "".join(out)


def snapshot(work):
    """Copies what the derives build from, so that edits made to the tree while
    the benchmark runs neither rebuild the dependencies inside a timed build nor
    mix two versions of the core in one table."""
    root = work / "source"
    shutil.rmtree(root, ignore_errors=True)
    skip = shutil.ignore_patterns("Cargo.lock", "target*", "build-*")
    for part in ["derive", "runtime", "bench/echo_derive"]:
        shutil.copytree(ROOT / part, root / part, ignore=skip)
    manifest = (ROOT / "Cargo.toml").read_text()
    manifest = re.sub(r"(?m)^members\s*=.*$", 'members = ["derive", "runtime"]', manifest)
    (root / "Cargo.toml").write_text(manifest)
    return root


def crate_manifest(mode, n, source):
    deps = {
        "none": [],
        "builtin": [],
        "echo": [f'korvo_bench_echo = {{ path = "{source / "bench" / "echo_derive"}" }}'],
        "core": [f'korvo_bench_echo = {{ path = "{source / "bench" / "echo_derive"}" }}'],
        "rebuild": [f'korvo_bench_echo = {{ path = "{source / "bench" / "echo_derive"}" }}'],
        "korvo": [
            f'korvo = {{ path = "{source / "runtime"}" }}',
            f'korvo_derive = {{ path = "{source / "derive"}" }}',
        ],
    }[mode]
    return (
        f'[package]\nname = "bench_{mode}_{n}"\nversion = "0.0.0"\nedition = "2021"\n'
        "publish = false\n\n[workspace]\n\n[dependencies]\n" + "".join(d + "\n" for d in deps)
    )


def generate(work, sizes, corpus):
    source = snapshot(work)
    crates = {}
    for n in sizes:
        for mode in MODES + (SPLIT_MODES if n == max(sizes) else []):
            path = work / "crates" / f"{mode}_{n}"
            (path / "src").mkdir(parents=True, exist_ok=True)
            (path / "Cargo.toml").write_text(crate_manifest(mode, n, source))
            (path / "src" / "lib.rs").write_text(crate_source(mode, n, corpus))
            crates[(mode, n)] = path
    return crates


class Runner:
    def __init__(self, target, jobs):
        self.jobs = jobs
        self.env = dict(os.environ, CARGO_TARGET_DIR=str(target), CARGO_INCREMENTAL="0")

    def cargo(self, crate, *args, env=None, capture=False):
        cmd = ["cargo", *args[:1], "--offline", "-j", str(self.jobs),
               "--manifest-path", str(crate / "Cargo.toml"), *args[1:]]
        result = subprocess.run(cmd, env=dict(self.env, **(env or {})), text=True,
                                stdout=subprocess.PIPE if capture else subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        if result.returncode != 0:
            sys.stderr.write(result.stderr[-4000:])
            raise SystemExit(f"build_bench: `{' '.join(cmd)}` failed")
        return result

    def timed_build(self, crate):
        os.utime(crate / "src" / "lib.rs")
        start = time.perf_counter()
        self.cargo(crate, "build")
        return time.perf_counter() - start

    def expand_crate_seconds(self, crate):
        os.utime(crate / "src" / "lib.rs")
        result = self.cargo(crate, "rustc", "--", "-Ztime-passes", env={"RUSTC_BOOTSTRAP": "1"})
        for line in result.stderr.splitlines():
            m = re.match(r"time:\s+([\d.]+);.*\sexpand_crate\s*$", line)
            if m:
                return float(m.group(1))
        raise SystemExit("build_bench: no expand_crate line in -Ztime-passes output")

    def expanded_bytes(self, crate):
        os.utime(crate / "src" / "lib.rs")
        result = self.cargo(crate, "rustc", "--", "-Zunpretty=expanded",
                            env={"RUSTC_BOOTSTRAP": "1"}, capture=True)
        return len(result.stdout.encode())


def fmt_ratio(a, b):
    return f"{a / b:6.2f}x" if b > 0 else "      -"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--sizes", default="100,1000", help="comma-separated N (default 100,1000)")
    ap.add_argument("--reps", type=int, default=5, help="timed builds per crate (default 5)")
    ap.add_argument("--expand-reps", type=int, default=3,
                    help="-Ztime-passes runs per mode for the largest N (default 3)")
    ap.add_argument("--jobs", type=int, default=6, help="cargo -j (default 6)")
    ap.add_argument("--work", type=Path, help="work directory (default: a fresh temp dir)")
    ap.add_argument("--keep", action="store_true", help="keep the work directory")
    args = ap.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]

    work = args.work or Path(tempfile.mkdtemp(prefix="korvo-build-bench-"))
    work.mkdir(parents=True, exist_ok=True)
    try:
        run(args, sizes, work)
    finally:
        if not args.keep and not args.work:
            shutil.rmtree(work, ignore_errors=True)


def run(args, sizes, work):
    crates = generate(work, sizes, load_corpus())
    runner = Runner(work / "target", args.jobs)
    print(f"build_bench: {len(crates)} crates in {work}, cargo -j{args.jobs}, nproc {os.cpu_count()}")

    # Dependencies (the C++ core included) and a first compile, untimed.
    for crate in crates.values():
        runner.cargo(crate, "build")

    times = {key: [] for key in crates if key[0] in MODES}
    for rep in range(args.reps):
        order = MODES[rep % len(MODES):] + MODES[:rep % len(MODES)]
        for n in sizes:
            for mode in order:
                times[(mode, n)].append(runner.timed_build(crates[(mode, n)]))
        print(f"  repetition {rep + 1}/{args.reps} done", flush=True)

    print(f"\ncargo build of the crate alone, median of {args.reps} (seconds)")
    print(f"{'N':>6} {'mode':<8} {'median':>8} {'min':>8} {'/none':>8} {'/builtin':>9} "
          f"{'/echo':>8} {'ms/type over none':>18}")
    for n in sizes:
        med = {mode: statistics.median(times[(mode, n)]) for mode in MODES}
        for mode in MODES:
            per_type = (med[mode] - med["none"]) * 1000 / n
            print(f"{n:>6} {mode:<8} {med[mode]:8.3f} {min(times[(mode, n)]):8.3f} "
                  f"{fmt_ratio(med[mode], med['none']):>8} "
                  f"{fmt_ratio(med[mode], med['builtin']):>9} "
                  f"{fmt_ratio(med[mode], med['echo']):>8} {per_type:18.3f}")

    n = max(sizes)
    expand = {mode: [] for mode in MODES + SPLIT_MODES}
    for _ in range(args.expand_reps):
        for mode in expand:
            expand[mode].append(runner.expand_crate_seconds(crates[(mode, n)]))
    seconds = {mode: statistics.median(v) for mode, v in expand.items()}
    size = {mode: runner.expanded_bytes(crates[(mode, n)]) for mode in MODES}
    # What a derive adds: korvo's baseline is the echo crate, which keeps the
    # helper attributes and expands to nothing.
    generated = {
        "builtin": size["builtin"] - size["none"],
        "korvo": size["korvo"] - size["echo"],
    }
    print(f"\nexpand_crate (-Ztime-passes, median of {args.expand_reps}) and "
          f"-Zunpretty=expanded size, N = {n}")
    print(f"{'mode':<8} {'expand_s':>9} {'expanded_MB':>12} {'generated_MB':>13} "
          f"{'MB/s':>8} {'net_s':>8} {'MB/net_s':>9}")
    for mode in MODES:
        gen = generated.get(mode)
        net = seconds[mode] - seconds["none"]
        cols = f"{mode:<8} {seconds[mode]:9.3f} {size[mode] / 1e6:12.3f}"
        if gen is None:
            print(cols)
            continue
        if gen <= 0:
            print(f"{cols}  (expands to nothing)")
            continue
        print(f"{cols} {gen / 1e6:13.3f} {gen / 1e6 / seconds[mode]:8.2f} {net:8.3f} "
              f"{(gen / 1e6 / net if net > 0 else float('nan')):9.2f}")
    if generated["korvo"] > 0 and seconds["korvo"] > 0 and seconds["builtin"] > 0:
        k = generated["korvo"] / seconds["korvo"]
        b = generated["builtin"] / seconds["builtin"]
        verdict = "met" if k >= b else "missed"
        print(f"\nthroughput korvo / builtin: {k / b:.2f}x (target >= 1.00x: {verdict})")

    # Where korvo's expand_crate goes, each step the difference of two crates.
    steps = [
        ("the compiler's own expansion, no derive", seconds["none"]),
        ("transport floor (flatten, C++ decode/encode, rebuild input)",
         seconds["echo"] - seconds["none"]),
        ("C++ expansion (parse, model, generate, encode)", seconds["core"] - seconds["echo"]),
        ("rebuilding the expansion as compiler tokens", seconds["rebuild"] - seconds["core"]),
        ("the compiler taking the tokens (parse, collect, resolve)",
         seconds["korvo"] - seconds["rebuild"]),
    ]
    print(f"\nkorvo's expand_crate, N = {n}, by step (seconds; differences of medians)")
    for what, t in steps:
        print(f"  {what:<60} {t:7.3f}  {100 * t / seconds['korvo']:5.1f}%")
    print(f"  {'total (korvo)':<60} {seconds['korvo']:7.3f}")


if __name__ == "__main__":
    main()
