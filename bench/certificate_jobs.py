#!/usr/bin/env python3
"""Writes a jobs file of N certificates of attendance for examples/attendance.qs
with the name printed in the Japanese font (IPAGothic, fonts-ipafont-gothic).

Usage: certificate_jobs.py N FOLDER   (writes FOLDER/jobs.csv; outputs FOLDER/out/cert-K.pdf)
"""

import csv
import os
import sys

FAMILY = ["山田", "佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "中村"]
GIVEN = ["遥", "花子", "一郎", "美咲", "健太", "さくら", "大輔", "陽菜"]
FONT = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"


def main():
    count, folder = int(sys.argv[1]), sys.argv[2]
    os.makedirs(os.path.join(folder, "out"), exist_ok=True)
    with open(os.path.join(folder, "jobs.csv"), "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f)
        w.writerow(["output", "name", "namefont", "hours", "date"])
        for k in range(count):
            name = FAMILY[k % len(FAMILY)] + GIVEN[(k // len(FAMILY)) % len(GIVEN)]
            w.writerow([f"out/cert-{k}.pdf", name, FONT, 8 + k % 9, f"{1 + k % 28} March 2027"])


if __name__ == "__main__":
    main()
