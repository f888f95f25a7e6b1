#!/usr/bin/env python3
"""Makes the documents of a jobs file (bench/batch_jobs.py) three ways and
times each: (a) one quorlin run per record with -D, (b) quorlin --batch,
(c) the C program bench/batch_baseline (libharu in one process), then
checks that (a) and (b) wrote the same bytes.

Usage: batch_compare.py QUORLIN FOLDER [--baseline BIN] [--skip-separate]
                        [--workers N] [--template SCRIPT]
(the template is invoice_template.qs in FOLDER unless given)
"""

import argparse
import csv
import filecmp
import os
import shutil
import subprocess
import time


def timed(command, cwd):
    started = time.monotonic()
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
    return time.monotonic() - started


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("quorlin")
    parser.add_argument("folder")
    parser.add_argument("--baseline")
    parser.add_argument("--skip-separate", action="store_true")
    parser.add_argument("--workers", default="1")
    parser.add_argument("--template", default="invoice_template.qs")
    options = parser.parse_args()
    quorlin = os.path.abspath(options.quorlin)
    folder = options.folder
    with open(os.path.join(folder, "jobs.csv"), encoding="utf-8") as f:
        rows = list(csv.DictReader(f))
    results = {}
    if not options.skip_separate:
        shutil.rmtree(os.path.join(folder, "out"), ignore_errors=True)
        os.makedirs(os.path.join(folder, "out"))
        started = time.monotonic()
        for row in rows:
            defines = []
            for key, value in row.items():
                if key != "output":
                    defines += ["-D", f"{key}={value}"]
            subprocess.run([quorlin, "-q"] + defines + [options.template, row["output"]], cwd=folder,
                           check=True, stdout=subprocess.DEVNULL)
        results["a: separate runs"] = time.monotonic() - started
        shutil.rmtree(os.path.join(folder, "out-a"), ignore_errors=True)
        os.rename(os.path.join(folder, "out"), os.path.join(folder, "out-a"))
    shutil.rmtree(os.path.join(folder, "out"), ignore_errors=True)
    os.makedirs(os.path.join(folder, "out"))
    results["b: --batch -j " + options.workers] = timed(
        [quorlin, "-q", "-j", options.workers, "--batch", "jobs.csv", options.template], folder)
    if options.baseline:
        os.makedirs(os.path.join(folder, "out-c"), exist_ok=True)
        results["c: libharu in one process"] = timed([os.path.abspath(options.baseline), "jobs.csv", "out-c"], folder)
    for what, seconds in results.items():
        print(f"{what:32} {seconds:7.2f} s  ({len(rows) / seconds:7.0f} documents a second)")
    if not options.skip_separate:
        same = sum(1 for row in rows if filecmp.cmp(os.path.join(folder, "out-a", os.path.basename(row["output"])),
                                                   os.path.join(folder, row["output"]), shallow=False))
        print(f"byte-identical (a) and (b): {same} of {len(rows)}")


if __name__ == "__main__":
    main()
