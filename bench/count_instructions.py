#!/usr/bin/env python3
"""Instructions per item of each expand_benchmark case, counted by callgrind.

Timings on a busy machine wander; instruction counts do not. Each benchmark
runs alone under callgrind for a fixed number of iterations, collecting only
inside its benchmark function, and the table gives instructions per item and
the same ratios to the floors as the timed table.

  bench/count_instructions.py build-bench/bench/expand_benchmark [--iterations 20]
"""

import argparse
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ITEMS = ["small_struct", "wide_struct", "generic_struct", "external_enum", "internal_enum",
         "remote_struct"]
KINDS = ["entry", "expand", "floor_lex", "floor_wire"]


def count(binary, name, iterations, out_dir):
    out = Path(out_dir) / f"{name.replace('/', '_')}.cg"
    cmd = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
           f"--toggle-collect=*bm_{name.split('/')[1]}(*", binary, f"--benchmark_filter=^{name}/",
           f"--iterations={iterations}"]
    result = subprocess.run(cmd, text=True, capture_output=True)
    if result.returncode != 0 or "ERROR OCCURRED" in result.stdout:
        return None
    m = re.search(r"^summary:\s+(\d+)", out.read_text(), re.M)
    return int(m.group(1)) / iterations if m else None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("binary")
    ap.add_argument("--iterations", type=int, default=20)
    ap.add_argument("--derives", default="serialize,deserialize")
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        for derive in args.derives.split(","):
            rows = []
            for item in ITEMS:
                rows.append([count(args.binary, f"{derive}/{kind}/{item}",
                                   args.iterations, tmp) for kind in KINDS])
            print_table(derive, rows)


def print_table(derive, rows):
    print(f"\n{derive}: instructions per item, thousands (callgrind; ratios: entry / floor)")
    print(f"{'item':<15} {'entry':>9} {'expand':>9} {'floor_lex':>10} {'floor_wire':>10} "
          f"{'/lex':>7} {'/wire':>7}")
    sums = [0.0] * 4
    complete = True
    for item, row in zip(ITEMS, rows):
        if any(v is None for v in row):
            print(f"{item:<15} {'-':>9}  (not run or failed)")
            complete = False
            continue
        sums = [s + v for s, v in zip(sums, row)]
        print_row(item, row)
    if complete:
        print_row("corpus (sum)", sums)
    sys.stdout.flush()


def print_row(name, row):
    e, x, lex, wire = row
    print(f"{name:<15} {e / 1e3:9.1f} {x / 1e3:9.1f} {lex / 1e3:10.1f} {wire / 1e3:10.1f} "
          f"{e / lex:6.2f}x {e / wire:6.2f}x")


if __name__ == "__main__":
    main()
