#!/usr/bin/env python3
"""bench/alternate.py OLD NEW [--rounds N] [--only CASE...] [--old-env K=V] [--new-env K=V] [--work DIR]: times two
quorlin binaries on the mixed report pages and the linear scaling cases of
bench.py, alternating them
run by run (old first in even rounds, new first in odd ones) so that both
see the same stretch of the machine, and prints the median time and the
peak memory of each. For checking that a change leaves those cases no
slower when single runs move with the machine. Beside the ratio of the
medians it prints the median of each round's own ratio (new/old paired),
which moves less when the machine changes speed in stretches. The same
binary may run on both sides with another environment for one of them, e.g.
`--old-env QUORLIN_ONE_LOOK=off` to time the reading of plain expressions
in one look against the same build without it.
"""

import argparse
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_scripts  # noqa: E402
from bench import measure, write  # noqa: E402

CASES = {
    "mixed 1000": lambda: gen_scripts.mixed(1000),
    "mixed 5000": lambda: gen_scripts.mixed(5000),
    "50 MB literal": lambda: 'VAR s = "' + "abcdefghij" * 5_000_000
    + '";\nNEWPAGE("A4", "");\nTEXT(10, 10, "LEFT", TEXTCLIP(s, 100));\n',
    "1M statements": lambda: 'VAR x NEWPAGE("A4", "")\n' + 'TRIM(" a ")\n' * 1_000_000,
    "10k INCLUDE": lambda: "VAR x = 0;\n" + 'INCLUDE("small.qs");\n' * 10_000,
    "40k pages": lambda: 'NEWPAGE("A5", "");\n' * 40_000,
    "vars 100": lambda: gen_scripts.vars_(100),
    "vars 1000": lambda: gen_scripts.vars_(1000),
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--only", nargs="*", choices=sorted(CASES), default=None)
    parser.add_argument("--old-env", action="append", default=[], metavar="K=V", help="environment of the old runs")
    parser.add_argument("--new-env", action="append", default=[], metavar="K=V", help="environment of the new runs")
    parser.add_argument("--work", help="the folder for scripts and outputs (default: a new one in the temporary "
                        "folder); one in /dev/shm leaves the disk out")
    options = parser.parse_args()
    envs = {which: dict(item.split("=", 1) for item in getattr(options, which + "_env")) for which in ("old", "new")}
    binaries = {"old": os.path.abspath(options.old), "new": os.path.abspath(options.new)}
    with tempfile.TemporaryDirectory(prefix="quorlin-alternate-", dir=options.work) as work:
        write(os.path.join(work, "small.qs"), "x = x + 1;\n")
        script = os.path.join(work, "scale.qs")
        for name in options.only or CASES:
            write(script, CASES[name]())
            runs = {"old": [], "new": []}
            for r in range(options.rounds):
                for which in ("old", "new") if r % 2 == 0 else ("new", "old"):
                    command = [binaries[which], script, os.path.join(work, "scale.pdf"), os.path.join(work, "scale.log")]
                    runs[which].append(measure(command, work, envs[which]))
            old, new = (statistics.median(t for t, _ in runs[w]) for w in ("old", "new"))
            old_mib, new_mib = (max(m for _, m in runs[w]) for w in ("old", "new"))
            paired = statistics.median(n / o for (n, _), (o, _) in zip(runs["new"], runs["old"]))
            print(f"{name:<16} old {old:.3f} s {old_mib:6.1f} MiB   new {new:.3f} s {new_mib:6.1f} MiB"
                  f"   new/old {new / old:.3f}   paired {paired:.3f}", flush=True)


if __name__ == "__main__":
    main()
