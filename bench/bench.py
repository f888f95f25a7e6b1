#!/usr/bin/env python3
"""Benchmarks quorlin against libharu itself (see README.md).

    bench.py --quorlin BIN --baseline BIN [--rounds N] [--sizes 100,1000,5000] [--quick]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_scripts  # noqa: E402


def measure(command, cwd):
    """Wall time in seconds and peak resident memory in MiB of one run.

    The program runs under GNU time: a child forked straight from this
    (large) Python process would report this process's memory as its own
    peak, since the peak is carried over a fork."""
    started = time.monotonic()
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, cwd=cwd, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    elapsed = time.monotonic() - started
    lines = result.stderr.decode(errors="replace").strip().splitlines()
    if result.returncode != 0 or len(lines) != 1:
        raise RuntimeError(f"{command} failed: {result.returncode} {lines[:20]!r}")
    return elapsed, int(lines[0]) / 1024


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def compare_mixed(options, work):
    print("== mixed: quorlin against the baseline (median of paired, alternating runs)")
    print(f"{'pages':>6} {'baseline s':>11} {'quorlin s':>10} {'ratio':>6} {'baseline MiB':>13} {'quorlin MiB':>12} {'ratio':>6}  output")
    results = []
    for pages in options.sizes:
        script = os.path.join(work, f"mixed{pages}.qs")
        write(script, gen_scripts.mixed(pages))
        ours = os.path.join(work, "quorlin.pdf")
        theirs = os.path.join(work, "baseline.pdf")
        times = {"q": [], "b": []}
        memory = {"q": [], "b": []}
        for round_ in range(options.rounds):
            order = ["b", "q"] if round_ % 2 == 0 else ["q", "b"]
            for who in order:
                command = [options.quorlin, script, ours] if who == "q" else [options.baseline, str(pages), theirs]
                t, m = measure(command, work)
                times[who].append(t)
                memory[who].append(m)
        with open(ours, "rb") as a, open(theirs, "rb") as b:
            identical = a.read() == b.read()
        bt, qt = statistics.median(times["b"]), statistics.median(times["q"])
        bm, qm = statistics.median(memory["b"]), statistics.median(memory["q"])
        results.append((pages, qt / bt, qm / bm, identical))
        print(f"{pages:>6} {bt:>11.3f} {qt:>10.3f} {qt / bt:>6.3f} {bm:>13.1f} {qm:>12.1f} {qm / bm:>6.3f}  "
              f"{'byte-identical' if identical else 'DIFFERENT'}")
    return results


def scaling(options, work):
    print("\n== scaling (one run each)")
    q = options.quorlin
    rows = []

    def run(label, text_or_builder, size_note=""):
        script = os.path.join(work, "scale.qs")
        text = text_or_builder() if callable(text_or_builder) else text_or_builder
        write(script, text)
        t, m = measure([q, script, os.path.join(work, "scale.pdf"), os.path.join(work, "scale.log")], work)
        with open(os.path.join(work, "scale.log"), encoding="latin-1") as f:
            status = f.readline().strip()
        rows.append((label, t, m, status))
        print(f"{label:<52} {t:>8.3f} s {m:>8.1f} MiB  {status} {size_note}")
        return t, m

    for kind in ("text", "shapes"):
        for pages in (100, 1000):
            run(f"{kind} {pages} pages", lambda k=kind, p=pages: gen_scripts.KINDS[k](p))
    v100, _ = run("vars 100 pages (5,000 variables)", lambda: gen_scripts.vars_(100))
    v1000, _ = run("vars 1000 pages (50,000 variables)", lambda: gen_scripts.vars_(1000))
    print(f"{'vars: time at 1000 pages / time at 100 pages':<52} {v1000 / v100:>8.2f}")
    for mb in (5, 50):
        run(f"a {mb} MB string literal", lambda n=mb: 'VAR s = "' + "abcdefghij" * (n * 100_000) + '";\nNEWPAGE("A4", "");\nTEXT(10, 10, "LEFT", TEXTCLIP(s, 100));\n')
    for n in (100_000, 1_000_000):
        run(f"{n:,} statements without semicolons",
            lambda k=n: 'VAR x NEWPAGE("A4", "")\n' + 'TRIM(" a ")\n' * k)
    inc = os.path.join(work, "small.qs")
    write(inc, 'x = x + 1;\n')
    for n in (1_000, 10_000):
        run(f"INCLUDE of a small file {n:,} times", lambda k=n: "VAR x = 0;\n" + 'INCLUDE("small.qs");\n' * k)
    if not options.quick:
        t, m = run("a 40,000-page document", lambda: 'NEWPAGE("A6", "");\n'.replace("A6", "A5") * 40_000)
        check = subprocess.run(["qpdf", "--check", os.path.join(work, "scale.pdf")], capture_output=True)
        print(f"{'  qpdf --check of the 40,000-page document':<52} {'passed' if check.returncode == 0 else 'FAILED'}")
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quorlin", required=True)
    parser.add_argument("--baseline", required=True)
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--sizes", default="100,1000,5000")
    parser.add_argument("--quick", action="store_true", help="a small run: byte-identity and a few sizes")
    options = parser.parse_args()
    options.sizes = [int(s) for s in options.sizes.split(",")]
    options.quorlin = os.path.abspath(options.quorlin)
    options.baseline = os.path.abspath(options.baseline)
    with tempfile.TemporaryDirectory(prefix="quorlin-bench-") as work:
        results = compare_mixed(options, work)
        if not options.quick:
            scaling(options, work)
    if not all(identical for *_, identical in results):
        print("FAIL: quorlin's PDF differs from the baseline's")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
