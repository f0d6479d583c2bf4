#!/usr/bin/env python3
"""Rebalances derive/core/unity_batches.txt by measured compile cost.

Times every source of the core alone and its #include lines alone, at the
optimisation the builds use; the difference is what the file adds to a unity
batch (the headers are parsed once per batch). The sources, in path order, are
then cut into runs of neighbours whose largest total cost is the least possible:
neighbours share headers and template instantiations, which a batch compiles
once, so runs cost less than the same files dealt across batches. Each
directory fallback joins the batch that holds that directory's last source.
The batches so cut are then compiled, and each file's cost is scaled by its
batch's measured time over its estimate before cutting again (`--refine`
rounds): what neighbours share is seen only in a whole batch. Run it when the
sources have changed much, with as many jobs as batches:

    tools/unity_batches.py [--batches 8] [--cxx g++] [--opt=-O1] [--jobs 8] [--refine 2] [--write]
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CORE = ROOT / "derive" / "core"
BATCHES = CORE / "unity_batches.txt"
FALLBACKS = ["platform/", "src/", "src/internals/", "src/ser/", "src/de/"]


def sources():
    found = []
    for top in ("platform", "src"):
        for path in (CORE / top).rglob("*.cpp"):
            found.append(path.relative_to(CORE).as_posix())
    return sorted(found)


def seconds(cxx, opt, text, scratch):
    """CPU seconds of one compile (best of two): unlike wall time, it hardly
    depends on what else the machine runs."""
    src = Path(tempfile.mkstemp(suffix=".cpp", dir=scratch)[1])
    src.write_text(text)
    best = None
    for _ in range(2):
        child = subprocess.Popen([cxx, "-std=c++20", opt, "-fPIC", f"-I{CORE}", "-c", str(src),
                                  "-o", os.devnull])
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            raise SystemExit(f"unity_batches: {cxx} failed on {text.strip()}")
        took = usage.ru_utime + usage.ru_stime
        best = took if best is None else min(best, took)
    return best


def cost(cxx, opt, rel, scratch):
    text = (CORE / rel).read_text()
    includes = "".join(line + "\n" for line in text.splitlines()
                       if re.match(r"\s*#\s*include\b", line))
    whole = seconds(cxx, opt, f'#include "{rel}"\n', scratch)
    headers = seconds(cxx, opt, includes, scratch)
    return max(whole - headers, 0.05)


def partition(files, costs, count):
    """Cuts `files` (in order) into at most `count` runs, minimising the
    costliest run."""
    prefix = [0.0]
    for f in files:
        prefix.append(prefix[-1] + costs[f])
    n = len(files)
    count = max(1, min(count, n))
    # best[k][i]: the least costliest run when the first i files form k runs.
    inf = float("inf")
    best = [[inf] * (n + 1) for _ in range(count + 1)]
    cut = [[0] * (n + 1) for _ in range(count + 1)]
    best[0][0] = 0.0
    for k in range(1, count + 1):
        for i in range(1, n + 1):
            for j in range(k - 1, i):
                worst = max(best[k - 1][j], prefix[i] - prefix[j])
                if worst < best[k][i]:
                    best[k][i], cut[k][i] = worst, j
    runs, i = [], n
    for k in range(count, 0, -1):
        j = cut[k][i]
        runs.append(files[j:i])
        i = j
    return [run for run in reversed(runs) if run]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--batches", type=int, default=8)
    ap.add_argument("--cxx", default="g++")
    ap.add_argument("--opt", default="-O1")
    ap.add_argument("--jobs", type=int, default=8)
    ap.add_argument("--refine", type=int, default=2)
    ap.add_argument("--write", action="store_true", help="rewrite unity_batches.txt")
    args = ap.parse_args()

    files = sources()
    with tempfile.TemporaryDirectory() as scratch, \
            concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        costs = dict(zip(files, pool.map(lambda f: cost(args.cxx, args.opt, f, scratch), files)))
        runs = partition(files, costs, args.batches)
        for round_ in range(args.refine):
            texts = ["".join(f'#include "{rel}"\n' for rel in run) for run in runs]
            measured = list(pool.map(lambda t: seconds(args.cxx, args.opt, t, scratch), texts))
            print(f"round {round_ + 1}: batches took " +
                  " ".join(f"{m:.1f}" for m in measured) + " s")
            for run, took in zip(runs, measured):
                estimate = sum(costs[f] for f in run)
                for rel in run:
                    costs[rel] *= took / estimate
            runs = partition(files, costs, args.batches)

    batches = [[sum(costs[f] for f in run), run] for run in runs]
    for fallback in FALLBACKS:
        holder = [b for b in batches if any(f.startswith(fallback) for f in b[1])][-1]
        holder[1].append(fallback)

    lines = []
    for total, members in sorted(batches, key=lambda b: -b[0]):
        lines.append(f"# {total:.1f} s\n" + " ".join(sorted(members)) + "\n")
    body = "".join(lines)
    for rel in sorted(files, key=lambda f: -costs[f]):
        print(f"{costs[rel]:6.2f}  {rel}")
    print(body)
    if args.write:
        text = BATCHES.read_text()
        header = text[: text.index("\n\n") + 2] if "\n\n" in text else ""
        BATCHES.write_text(header + body)


if __name__ == "__main__":
    main()
