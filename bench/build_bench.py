#!/usr/bin/env python3
"""Build cost of the derives inside rustc, on generated crates.

For every N, one crate of N derived types (the corpus shapes of bench/corpus in
a fixed mix) is generated per mode:

  none     the items without any derive
  builtin  #[derive(Debug, Clone, PartialEq)]
  echo     #[derive(Serialize)] from korvo_bench_echo: the token transport only
  korvo    #[derive(Serialize)] from korvo_derive

For the largest N, the compiler's own expansion time (`-Ztime-passes`,
`expand_crate`, fastest of the runs) and the size of the expanded code
(`-Zunpretty=expanded`) give MB of generated code per second of expansion
beyond the crate without derives, beside the built-in derives on the same
items. Derives of korvo_bench_echo that stop at each step split korvo's time
into phases: invoking a derive at all (`noop`), the shim reading its input
(`read`), the C++ decode + expand + encode (`core`), the shim rebuilding the
reply as compiler tokens (`rebuild`) and the compiler handling them (`korvo`).
Each derive measured (Serialize, Deserialize) gets its own set of crates of
the same mix.

Dependencies are built once; each timed run touches the crate's lib.rs and
times `cargo build --offline` of that crate alone (non-incremental, so each
run is a full compile). Repetitions are interleaved across modes.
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
# Timed as whole cargo builds, for every N.
MODES = ["none", "builtin", "echo", "korvo"]
# The expansion breakdown (largest N), per derive.
PHASE_MODES = ["none", "builtin", "noop", "read", "core", "rebuild", "korvo"]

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


# What the Deserialize crates add after each remote definition: the remote
# type is built from its definition, whose fields the getters mirror.
REMOTE_FROM = """
impl From<IntervalDef{i}> for Interval {{
    fn from(def: IntervalDef{i}) -> Self {{
        Interval {{ start: def.start, end: def.end, label: def.label }}
    }}
}}
"""

ECHO = "korvo_bench_echo"
# Per derive: the mix, and per mode the derive macro in scope under the
# derive's name (None: no derive).
SUITES = {
    "serialize": {
        "name": "Serialize",
        "mix": MIX,
        "macros": {
            "echo": f"{ECHO}::Serialize",
            "noop": f"{ECHO}::Noop",
            "read": f"{ECHO}::Read",
            "core": f"{ECHO}::SerializeCore",
            "rebuild": f"{ECHO}::SerializeRebuild",
            "korvo": "korvo_derive::Serialize",
        },
    },
    "deserialize": {
        "name": "Deserialize",
        "mix": MIX,
        "macros": {
            "noop": f"{ECHO}::Noop",
            "read": f"{ECHO}::Read",
            "core": f"{ECHO}::DeserializeCore",
            "rebuild": f"{ECHO}::DeserializeRebuild",
            "korvo": "korvo_derive::Deserialize",
        },
    },
}

KORVO_ATTR = re.compile(r"#\[korvo\([^\]]*\)\]\s*")
TYPE_NAME = re.compile(r"\b(?:struct|enum)\s+(\w+)")


def load_corpus():
    items = {}
    for shape in sorted(set(MIX)):
        text = (CORPUS / f"{shape}.rs").read_text()
        items[shape] = (TYPE_NAME.search(text).group(1), text)
    return items


def crate_source(suite, mode, n, corpus):
    spec = SUITES[suite]
    name = spec["name"]
    out = ["#![allow(dead_code)]\n"]
    macro = spec["macros"].get(mode)
    if macro:
        out.append(f"use {macro} as {name};\n")
    out.append("\n" + SUPPORT)
    derive = {
        "none": "",
        "builtin": "#[derive(Debug, Clone, PartialEq)]\n",
    }.get(mode, f"#[derive({name})]\n")
    mix = spec["mix"]
    for i in range(n):
        type_name, text = corpus[mix[i % len(mix)]]
        text = re.sub(rf"\b{type_name}\b", f"{type_name}{i}", text)
        if mode in ("none", "builtin"):
            # Nothing in scope declares the helper attribute.
            text = KORVO_ATTR.sub("", text)
        # The derive goes after the doc comment, where people write it.
        lines = text.splitlines(keepends=True)
        at = next(k for k, line in enumerate(lines) if not line.lstrip().startswith("///"))
        out.append("\n" + "".join(lines[:at]) + derive + "".join(lines[at:]))
        if suite == "deserialize" and mix[i % len(mix)] == "remote_struct":
            # A remote definition read through getters hands its value over by `From`.
            out.append(REMOTE_FROM.format(i=i))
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


def crate_manifest(suite, mode, n, source, opt_level):
    macro = SUITES[suite]["macros"].get(mode, "")
    deps = []
    if macro.startswith(ECHO):
        deps.append((ECHO, source / "bench" / "echo_derive"))
    elif macro.startswith("korvo_derive"):
        deps += [("korvo", source / "runtime"), ("korvo_derive", source / "derive")]
    text = (f'[package]\nname = "bench_{suite}_{mode}_{n}"\nversion = "0.0.0"\n'
            'edition = "2021"\npublish = false\n\n[workspace]\n\n[dependencies]\n')
    text += "".join(f'{dep} = {{ path = "{path}" }}\n' for dep, path in deps)
    if opt_level is not None:
        # The setting the README recommends to users of the derive.
        for dep, _ in deps:
            if dep != "korvo":
                text += f"\n[profile.dev.package.{dep}]\nopt-level = {opt_level}\n"
    return text


def generate(work, sizes, suites, corpus, opt_level):
    source = snapshot(work)
    crates = {}
    largest = max(sizes)
    for suite in suites:
        for n in sizes:
            modes = []
            if suite == "serialize":
                modes += MODES
            if n == largest:
                modes += [m for m in PHASE_MODES if m not in modes]
            for mode in modes:
                path = work / "crates" / f"{suite}_{mode}_{n}"
                (path / "src").mkdir(parents=True, exist_ok=True)
                (path / "Cargo.toml").write_text(crate_manifest(suite, mode, n, source, opt_level))
                (path / "src" / "lib.rs").write_text(crate_source(suite, mode, n, corpus))
                crates[(suite, mode, n)] = path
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
    ap.add_argument("--reps", type=int, default=5,
                    help="timed builds per crate (default 5; 0 skips the build table)")
    ap.add_argument("--expand-reps", type=int, default=3,
                    help="-Ztime-passes runs per mode for the largest N (default 3)")
    ap.add_argument("--derives", default="serialize,deserialize",
                    help="derives to measure (default serialize,deserialize)")
    ap.add_argument("--opt-level", help="opt-level of the derive crates in the dev profile "
                    "(default: cargo's, 0)")
    ap.add_argument("--jobs", type=int, default=6, help="cargo -j (default 6)")
    ap.add_argument("--work", type=Path, help="work directory (default: a fresh temp dir)")
    ap.add_argument("--keep", action="store_true", help="keep the work directory")
    args = ap.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    suites = [s for s in args.derives.split(",") if s]
    unknown = [s for s in suites if s not in SUITES]
    if unknown or not suites:
        raise SystemExit(f"build_bench: unknown derive(s) {unknown}; known: {list(SUITES)}")

    work = args.work or Path(tempfile.mkdtemp(prefix="korvo-build-bench-"))
    work.mkdir(parents=True, exist_ok=True)
    try:
        run(args, sizes, suites, work)
    finally:
        if not args.keep and not args.work:
            shutil.rmtree(work, ignore_errors=True)


def run(args, sizes, suites, work):
    crates = generate(work, sizes, suites, load_corpus(), args.opt_level)
    runner = Runner(work / "target", args.jobs)
    opt = f", derive opt-level {args.opt_level}" if args.opt_level is not None else ""
    print(f"build_bench: {len(crates)} crates in {work}, cargo -j{args.jobs}, "
          f"nproc {os.cpu_count()}{opt}")

    # Dependencies (the C++ core included) and a first compile, untimed.
    for crate in crates.values():
        runner.cargo(crate, "build")

    if args.reps > 0 and "serialize" in suites:
        build_table(args, sizes, crates, runner)
    n = max(sizes)
    keys = [key for key in crates if key[2] == n and key[1] in PHASE_MODES]
    expand = {key: [] for key in keys}
    for rep in range(args.expand_reps):
        # Interleaved, in a rotating order, so that a burst of load on a shared
        # machine does not fall on one mode only.
        shift = rep % len(keys)
        for key in keys[shift:] + keys[:shift]:
            expand[key].append(runner.expand_crate_seconds(crates[key]))
    size = {key: runner.expanded_bytes(crates[key]) for key in keys}
    figures = {}
    for suite in suites:
        figures[suite] = expansion_tables(args, suite, n, expand, size)
    summary(figures)


def build_table(args, sizes, crates, runner):
    times = {(mode, n): [] for n in sizes for mode in MODES}
    for rep in range(args.reps):
        order = MODES[rep % len(MODES):] + MODES[:rep % len(MODES)]
        for n in sizes:
            for mode in order:
                times[(mode, n)].append(runner.timed_build(crates[("serialize", mode, n)]))
        print(f"  repetition {rep + 1}/{args.reps} done", flush=True)

    print(f"\ncargo build of the crate alone (Serialize), median of {args.reps} (seconds)")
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


def expansion_tables(args, suite, n, expand, size):
    """Prints one derive's throughput and phase tables; returns its figures."""
    name = SUITES[suite]["name"]
    fastest = {mode: min(expand[(suite, mode, n)]) for mode in PHASE_MODES}
    median = {mode: statistics.median(expand[(suite, mode, n)]) for mode in PHASE_MODES}
    nbytes = {mode: size[(suite, mode, n)] for mode in PHASE_MODES}
    # What a derive adds. korvo's baseline is the no-op derive, which keeps the
    # helper attributes and generates nothing; the built-ins' is the crate
    # without derives (their items carry no helper attributes).
    generated = {
        "builtin": nbytes["builtin"] - nbytes["none"],
        "korvo": nbytes["korvo"] - nbytes["noop"],
    }
    print(f"\n{name}: expand_crate (-Ztime-passes, fastest of {args.expand_reps}; median "
          f"beside it) and -Zunpretty=expanded size, N = {n}")
    print(f"{'mode':<8} {'expand_s':>9} {'median_s':>9} {'expanded_MB':>12} {'generated_MB':>13} "
          f"{'net_s':>8} {'MB/net_s':>9}")
    rate = {}
    for mode in PHASE_MODES:
        cols = (f"{mode:<8} {fastest[mode]:9.3f} {median[mode]:9.3f} "
                f"{nbytes[mode] / 1e6:12.3f}")
        gen = generated.get(mode)
        if gen is None:
            print(cols)
            continue
        if gen <= 0:
            print(f"{cols}  (expands to nothing)")
            continue
        net = fastest[mode] - fastest["none"]
        rate[mode] = gen / 1e6 / net if net > 0 else float("nan")
        print(f"{cols} {gen / 1e6:13.3f} {net:8.3f} {rate[mode]:9.2f}")

    per_k = 1000.0 / n * 1000.0  # seconds for N types -> ms per 1,000 types
    phases = [
        ("invocation", fastest["noop"] - fastest["none"]),
        ("shim reads input", fastest["read"] - fastest["noop"]),
        ("C++ decode + expand + encode", fastest["core"] - fastest["read"]),
        ("shim rebuilds compiler tokens", fastest["rebuild"] - fastest["core"]),
        ("compiler handles the returned tokens", fastest["korvo"] - fastest["rebuild"]),
    ]
    total = fastest["korvo"] - fastest["none"]
    print(f"\n{name}: expand_crate beyond the crate without derives, by phase "
          f"(ms per 1,000 types; differences of the fastest runs)")
    for what, t in phases:
        share = 100 * t / total if total > 0 else float("nan")
        print(f"  {what:<40} {t * per_k:8.1f}  {share:5.1f}%")
    print(f"  {'total (korvo - none)':<40} {total * per_k:8.1f}")
    print(f"  {'built-in Debug, Clone, PartialEq':<40} "
          f"{(fastest['builtin'] - fastest['none']) * per_k:8.1f}")
    return rate


def summary(figures):
    print("\nthroughput: MB of generated code per second of expand_crate beyond none")
    for suite, rate in figures.items():
        name = SUITES[suite]["name"]
        if "korvo" not in rate or "builtin" not in rate:
            print(f"  {name:<12} -  (korvo generates nothing yet)")
            continue
        ratio = rate["korvo"] / rate["builtin"]
        line = (f"  {name:<12} {rate['korvo']:6.2f} MB/s, built-ins {rate['builtin']:6.2f} MB/s,"
                f" ratio {ratio:.2f}x")
        if suite == "serialize":
            met = rate["korvo"] >= 8.5 and ratio >= 0.45
            line += f"  (target >= 8.5 MB/s and >= 0.45x: {'met' if met else 'missed'})"
        print(line)


if __name__ == "__main__":
    main()
