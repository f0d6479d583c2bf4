#!/usr/bin/env python3
"""Recuts derive/core/unity_batches.txt by measured compile cost.

The file lists pieces: runs of neighbouring sources, each with its compile cost
and its class. The build script joins neighbouring pieces of one class into as
many translation units as it has jobs (see derive/build_support.rs); the CMake
build compiles each piece as one.

Classes: `hot` code runs for every token of every derive (the token model,
templates, transport) and is compiled at -O1 in dev profiles; `cold` code
runs a few times per derive or for a few tokens (lexer, literals, printer,
parser, model, checks, generators) and
is compiled at -Og (with GCC, inlining what is called once), which takes two
thirds of the time.

Every source is timed alone and its #include lines alone, at its class's
optimisation (with the build script's GCC options); the difference is what the
file adds to a piece. Each class's sources, in path order, are cut into
pieces of about equal cost: neighbours share headers and template
instantiations, which a batch compiles once. The pieces are then compiled and
each file's cost is scaled by its piece's measured time over its estimate
before cutting again (`--refine` rounds): what neighbours share is seen
only in a whole piece. Then the pieces and each class as one unit are
compiled: what a class saves as one unit over its pieces apart is what each
of its batches pays for being one more (its `overhead` line), and each piece
costs its time less that. Last, the batches that the build script would
compile for some numbers of jobs (`--check`) are timed, and each piece's cost
is scaled by its batch's measured time over its estimate. Run it, pinned to
`--jobs` quiet cores, when the sources have changed much:

    tools/unity_batches.py [--pieces 24] [--cxx g++] [--jobs 8] [--refine 1] [--check 3,8] [--write]
"""
import argparse
import concurrent.futures
import os
import re
import statistics
import subprocess
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CORE = ROOT / "derive" / "core"
BATCHES = CORE / "unity_batches.txt"
FALLBACKS = ["platform/", "src/", "src/internals/", "src/ser/", "src/de/"]
HOT = {
    "platform/ident.cpp", "platform/nesting.cpp", "platform/template.cpp", "platform/token.cpp",
    "platform/wire.cpp", "src/ffi_buffer.cpp", "src/fragment.cpp",
}
# What derive/build_support.rs passes to g++ in dev profiles.
FLAGS = ["-std=c++20", "-fPIC", "-fvisibility=hidden", "-fvisibility-inlines-hidden",
         "-ffunction-sections", "-fdata-sections", "--param=ggc-min-heapsize=524288"]
OPT = {"hot": "-O1", "cold": "-Og -finline-functions-called-once"}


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
        child = subprocess.Popen([cxx, *FLAGS, *opt.split(), f"-I{CORE}", "-c", str(src), "-o", os.devnull])
        _, status, usage = os.wait4(child.pid, 0)
        if os.waitstatus_to_exitcode(status) != 0:
            raise SystemExit(f"unity_batches: {cxx} failed on {text.strip()}")
        took = usage.ru_utime + usage.ru_stime
        best = took if best is None else min(best, took)
    return best


def cost(cxx, rel, scratch):
    """(what the file adds to a batch, what its headers alone cost)."""
    opt = OPT["hot" if rel in HOT else "cold"]
    text = (CORE / rel).read_text()
    includes = "".join(line + "\n" for line in text.splitlines()
                       if re.match(r"\s*#\s*include\b", line))
    whole = seconds(cxx, opt, f'#include "{rel}"\n', scratch)
    headers = seconds(cxx, opt, includes, scratch)
    return max(whole - headers, 0.02), headers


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


def cut_pieces(files, costs, pieces):
    """Each class's files cut into pieces of about the same cost, hot first."""
    out = []
    total = sum(costs.values())
    for cls in ("hot", "cold"):
        members = [f for f in files if (f in HOT) == (cls == "hot")]
        share = sum(costs[f] for f in members)
        count = max(1, round(pieces * share / total))
        out += [(cls, run) for run in partition(members, costs, count)]
    return out


def layout(rows, overheads, jobs):
    """The batches (runs of row indices) that derive/build_support.rs compiles
    on `jobs` compilers: neighbouring rows of one class joined so that the
    compilers finish soonest, costliest first dealt to the one free first."""
    n = len(rows)
    inf = float("inf")

    def cost(a, b):
        if any(r[1] != rows[a][1] for r in rows[a:b]):
            return inf
        return overheads[rows[a][1]] + sum(r[0] for r in rows[a:b])

    least = [[inf] * (n + 1) for _ in range(n + 1)]
    cut = [[0] * (n + 1) for _ in range(n + 1)]
    least[0][0] = 0.0
    for k in range(1, n + 1):
        for i in range(k, n + 1):
            for j in range(k - 1, i):
                worst = max(least[k - 1][j], cost(j, i))
                if worst < least[k][i]:
                    least[k][i], cut[k][i] = worst, j
    best = None
    for k in range(1, n + 1):
        if least[k][n] == inf:
            continue
        runs, end = [], n
        for count in range(k, 0, -1):
            runs.append((cut[count][end], end))
            end = cut[count][end]
        runs.sort(key=lambda r: -cost(*r))
        loads = [0.0] * max(1, min(jobs, k))
        for r in runs:
            loads[loads.index(min(loads))] += cost(*r)
        if best is None or max(loads) < best[0]:
            best = (max(loads), runs)
    return best[1]


def unit_texts(pieces):
    return [(OPT[cls], "".join(f'#include "{rel}"\n' for rel in run)) for cls, run in pieces]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--pieces", type=int, default=24)
    ap.add_argument("--cxx", default="g++")
    ap.add_argument("--jobs", type=int, default=8)
    ap.add_argument("--refine", type=int, default=1)
    ap.add_argument("--check", type=lambda t: [int(j) for j in t.split(",")], default=[3, 8],
                    help="jobs whose batches are timed to correct the costs, the last most (default 3,8)")
    ap.add_argument("--write", action="store_true", help="rewrite unity_batches.txt")
    args = ap.parse_args()

    files = sources()
    with tempfile.TemporaryDirectory() as scratch, \
            concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        measured = dict(zip(files, pool.map(lambda f: cost(args.cxx, f, scratch), files)))
        costs = {f: measured[f][0] for f in files}
        overhead = statistics.mean(measured[f][1] for f in files)
        pieces = cut_pieces(files, costs, args.pieces)

        def timed(units):
            return list(pool.map(lambda t: seconds(args.cxx, t[0], t[1], scratch), units))

        for round_ in range(args.refine):
            took = timed(unit_texts(pieces))
            print(f"round {round_ + 1}: pieces took " + " ".join(f"{t:.1f}" for t in took) + " s")
            for (_, run), t in zip(pieces, took):
                estimate = sum(costs[f] for f in run)
                for rel in run:
                    costs[rel] *= max(t - overhead, 0.05) / estimate
            pieces = cut_pieces(files, costs, args.pieces)

        # What a batch pays for being one more: two pieces compiled as one
        # share their headers and every template and inline function both
        # use, so a class's overhead is what its whole saves on its pieces
        # compiled apart; a piece then costs its time less that.
        took = timed(unit_texts(pieces))
        classes = [(cls, [rel for c, run in pieces if c == cls for rel in run]) for cls in OPT]
        whole = dict(zip(OPT, timed(unit_texts(classes))))
        print("classes as one unit took " + " ".join(f"{c} {t:.1f}" for c, t in whole.items())
              + " s")
        overheads = {}
        for cls in OPT:
            apart = [t for (c, _), t in zip(pieces, took) if c == cls]
            merges = len(apart) - 1
            overheads[cls] = max((sum(apart) - whole[cls]) / merges, 0.0) if merges else overhead

        rows = [[max(t - overheads[cls], 0.05), cls, list(run)]
                for (cls, run), t in zip(pieces, took)]
        # The batches the build script would compile for these jobs, timed:
        # each piece's cost is scaled by its batch's measured time over its
        # estimate, so the balance holds where it matters.
        for jobs in args.check:
            batches = layout(rows, overheads, jobs)
            joined = [(rows[a][1], [rel for r in rows[a:b] for rel in r[2]]) for a, b in batches]
            took = timed(unit_texts(joined))
            print(f"{jobs} jobs: batches took " + " ".join(f"{t:.1f}" for t in took) + " s")
            for (a, b), t in zip(batches, took):
                estimate = sum(r[0] for r in rows[a:b])
                for r in rows[a:b]:
                    r[0] *= max(t - overheads[r[1]], 0.05) / estimate
    for fallback in FALLBACKS:
        holder = [r for r in rows if any(f.startswith(fallback) for f in r[2])][-1]
        holder[2].append(fallback)

    body = "".join(f"overhead {cls} {overheads[cls]:.2f}\n" for cls in OPT) + "".join(
        f"{total:.2f} {cls} " + " ".join(sorted(members)) + "\n" for total, cls, members in rows)
    for rel in sorted(files, key=lambda f: -costs[f]):
        print(f"{costs[rel]:6.2f}  {rel}")
    print(body)
    if args.write:
        text = BATCHES.read_text()
        header = text[: text.index("\n\n") + 2] if "\n\n" in text else ""
        BATCHES.write_text(header + body)


if __name__ == "__main__":
    main()
