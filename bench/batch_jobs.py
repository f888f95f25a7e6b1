#!/usr/bin/env python3
"""Writes a jobs file of N invoices for bench/invoice_template.qs.

Usage: batch_jobs.py N FOLDER   (writes FOLDER/jobs.csv; outputs FOLDER/out/inv-K.pdf)
"""

import csv
import os
import random
import sys


def main():
    count, folder = int(sys.argv[1]), sys.argv[2]
    os.makedirs(os.path.join(folder, "out"), exist_ok=True)
    rng = random.Random(7)
    names = ["Northwind Paper Co.", "Łódź Office Supply", "Café Müller", "Acme Ltd.", "Blue Harbour GmbH"]
    with open(os.path.join(folder, "jobs.csv"), "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f)
        w.writerow(["output", "number", "date", "customer", "street", "city", "item1", "qty1", "price1",
                    "item2", "qty2", "price2"])
        for k in range(count):
            w.writerow([f"out/inv-{k}.pdf", f"2026-{k:05d}", f"{1 + k % 28} December 2026", rng.choice(names),
                        f"{rng.randint(1, 200)} Mill Lane", "Riverside", "Recycled A4 paper, box of 500",
                        rng.randint(1, 40), f"{rng.randint(100, 900) / 100:.2f}", "Toner cartridge, black",
                        rng.randint(1, 9), f"{rng.randint(1000, 3000) / 100:.2f}"])


if __name__ == "__main__":
    main()
