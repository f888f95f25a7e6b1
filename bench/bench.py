#!/usr/bin/env python3
"""Benchmarks quorlin against libharu itself (see README.md).

    bench.py --quorlin BIN --baseline BIN [--rounds N] [--sizes 100,1000,5000] [--quick] [--work DIR]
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


# quorlin keeps freed memory instead of trimming the heap after every page
# (see main.cpp); the second baseline runs with the same allocator setting, so
# that the comparison with it shows what the script front end itself costs.
SAME_ALLOCATOR = {"GLIBC_TUNABLES": "glibc.malloc.trim_threshold=67108864"}


def measure(command, cwd, env=None):
    """Wall time in seconds and peak resident memory in MiB of one run.

    The program runs under GNU time: a child forked straight from this
    (large) Python process would report this process's memory as its own
    peak, since the peak is carried over a fork."""
    # What earlier runs left to be written back goes to disk first, outside
    # the time: a program that flushes its own output (quorlin, b+d) would
    # otherwise wait for the others' as well.
    os.sync()
    started = time.monotonic()
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, cwd=cwd, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, env=dict(os.environ, **env) if env else None)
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
    print("   b: the baseline as it is; b+: the baseline with quorlin's allocator setting;")
    print("   b+d: b+ saving durably, as quorlin must (temporary file, flushed to disk, renamed)")
    print(f"{'pages':>6} {'b s':>7} {'b+ s':>7} {'b+d s':>7} {'quorlin s':>10} {'q/b':>6} {'q/b+':>6} {'q/b+d':>6} "
          f"{'b MiB':>7} {'b+ MiB':>7} {'q MiB':>7} {'q/b':>6} {'q/b+':>6}  output")
    results = []
    for pages in options.sizes:
        script = os.path.join(work, f"mixed{pages}.qs")
        write(script, gen_scripts.mixed(pages))
        outputs = {who: os.path.join(work, f"{who}.pdf") for who in ("q", "b", "b+", "b+d")}
        times = {who: [] for who in outputs}
        memory = {who: [] for who in outputs}
        # Each program comes first, second, third and last in turn: a run
        # that leaves its output to be written back to disk slows the next.
        names = list(outputs)
        for round_ in range(options.rounds):
            order = names[round_ % 4:] + names[:round_ % 4]
            for who in order:
                if who == "q":
                    t, m = measure([options.quorlin, script, outputs[who]], work)
                else:
                    command = [options.baseline, str(pages), outputs[who]] + (["--durable"] if who == "b+d" else [])
                    t, m = measure(command, work, None if who == "b" else SAME_ALLOCATOR)
                times[who].append(t)
                memory[who].append(m)
        contents = set()
        for path in outputs.values():
            with open(path, "rb") as f:
                contents.add(f.read())
        identical = len(contents) == 1
        t = {who: statistics.median(v) for who, v in times.items()}
        m = {who: statistics.median(v) for who, v in memory.items()}
        results.append((pages, t["q"] / t["b"], m["q"] / m["b"], identical))
        print(f"{pages:>6} {t['b']:>7.3f} {t['b+']:>7.3f} {t['b+d']:>7.3f} {t['q']:>10.3f} {t['q'] / t['b']:>6.3f} "
              f"{t['q'] / t['b+']:>6.3f} {t['q'] / t['b+d']:>6.3f} {m['b']:>7.1f} {m['b+']:>7.1f} {m['q']:>7.1f} "
              f"{m['q'] / m['b']:>6.3f} {m['q'] / m['b+']:>6.3f}  {'byte-identical' if identical else 'DIFFERENT'}")
        # The machine changes speed in stretches of a few runs: the ratio of
        # the runs of one round, taken one after the other, moves less than
        # the ratio of the medians when the stretches fall unevenly.
        paired = {who: statistics.median(q / o for q, o in zip(times["q"], times[who])) for who in ("b+", "b+d")}
        print(f"{'':>6} median of the rounds' own ratios: q/b+ {paired['b+']:.3f}, q/b+d {paired['b+d']:.3f}")
    return results


def scaling(options, work):
    print("\n== scaling (one run each unless said)")
    q = options.quorlin
    rows = []

    def run(label, text_or_builder, size_note="", repeats=1):
        script = os.path.join(work, "scale.qs")
        text = text_or_builder() if callable(text_or_builder) else text_or_builder
        write(script, text)
        runs = [measure([q, script, os.path.join(work, "scale.pdf"), os.path.join(work, "scale.log")], work)
                for _ in range(repeats)]
        t = statistics.median(r[0] for r in runs)
        m = max(r[1] for r in runs)
        with open(os.path.join(work, "scale.log"), encoding="latin-1") as f:
            status = f.readline().strip()
        rows.append((label, t, m, status))
        print(f"{label:<52} {t:>8.3f} s {m:>8.1f} MiB  {status} {size_note}")
        return t, m

    for kind in ("text", "shapes"):
        for pages in (100, 1000):
            run(f"{kind} {pages} pages", lambda k=kind, p=pages: gen_scripts.KINDS[k](p))
    # The ratio of two short runs: each time is the median of several.
    v100, _ = run("vars 100 pages (5,000 variables), median of 7", lambda: gen_scripts.vars_(100), repeats=7)
    v1000, _ = run("vars 1000 pages (50,000 variables), median of 7", lambda: gen_scripts.vars_(1000), repeats=7)
    print(f"{'vars: time at 1000 pages / time at 100 pages':<52} {v1000 / v100:>8.2f}")
    for mb in (5, 50):
        run(f"a {mb} MB string literal", lambda n=mb: 'VAR s = "' + "abcdefghij" * (n * 100_000) + '";\nNEWPAGE("A4", "");\nTEXT(10, 10, "LEFT", TEXTCLIP(s, 100));\n')
    # A long text built piece by piece: every step copies it, so each copy of
    # 128 KiB or more must come from the heap, not a fresh mapping.
    for n in (8_000, 32_000):
        run(f"a text built by {n:,} concatenations of 10 bytes",
            lambda k=n: 'VAR s = "";\n' + 's = s + "xxxxxxxxxx";\n' * k
            + 'NEWPAGE("A4", "");\nTEXT(10, 10, "LEFT", TEXTCLIP(s, 100));\n')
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
    parser.add_argument("--work", help="the folder for scripts and outputs (default: a new one in the temporary "
                        "folder); one in /dev/shm leaves the disk out")
    options = parser.parse_args()
    options.sizes = [int(s) for s in options.sizes.split(",")]
    options.quorlin = os.path.abspath(options.quorlin)
    options.baseline = os.path.abspath(options.baseline)
    with tempfile.TemporaryDirectory(prefix="quorlin-bench-", dir=options.work) as work:
        results = compare_mixed(options, work)
        if not options.quick:
            scaling(options, work)
    if not all(identical for *_, identical in results):
        print("FAIL: quorlin's PDF differs from the baseline's")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
