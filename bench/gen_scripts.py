#!/usr/bin/env python3
"""Writes deterministic benchmark scripts of N pages.

    gen_scripts.py KIND PAGES OUT      KIND: mixed, text, shapes, vars

mixed is the typical report page that baseline.c draws with the same
libharu calls: a heading, 20 body lines, two justified paragraphs, a
30-line table grid, rectangles, circles, colour and line-style changes,
with positions computed in variables (whole numbers, so that the script's
arithmetic and the C program's give the same values).
"""

import sys

PARAGRAPH_1 = ("Scripts that other programs write describe each page as statements: pages, fonts, "
               "text, paragraphs, lines and shapes. This paragraph is set justified inside its box.")
PARAGRAPH_2 = ("The second paragraph repeats the idea with other words so that the line breaks fall "
               "elsewhere, which exercises the layout of text in rectangles on every page.")


def mixed_page():
    s = []
    s.append('NEWPAGE("A4", "PORTRAIT");\n')
    s.append("p = p + 1;\n")
    s.append("y = 800;\n")
    s.append('SETFONT("Helvetica-Bold", 16);\n')
    s.append('TEXT(left, y, "LEFT", "Monthly report, page " + p);\n')
    s.append('SETFONT("Helvetica", 9);\n')
    s.append('TEXT(right, y, "RIGHT", "Quorlin benchmark");\n')
    s.append('SETSTROKECOLOR(#336699);\nSETLINESTYLE(2, "round", "butt");\n')
    s.append("LINE(left, y - 8, right, y - 8);\n")
    s.append('SETLINESTYLE(1, "miter", "butt");\n')
    s.append('SETFONT("Times-Roman", 11);\n')
    s.append("y = y - 30;\n")
    for i in range(1, 21):
        s.append(f'TEXT(left, y, "LEFT", "Body line {i} of the page, with a few words to print");\n')
        s.append("y = y - 13;\n")
    s.append("y = y - 80;\n")
    s.append(f'PARAGRAPH(left, y, width, 70, "JUSTIFY", "{PARAGRAPH_1}");\n')
    s.append("y = y - 80;\n")
    s.append(f'PARAGRAPH(left, y, width, 70, "JUSTIFY", "{PARAGRAPH_2}");\n')
    s.append('SETSTROKECOLOR(#999);\n')
    s.append("gy = y - 20;\n")
    for _ in range(15):
        s.append("LINE(left, gy, right, gy);\ngy = gy - 12;\n")
    s.append("gx = left;\n")
    for _ in range(15):
        s.append("LINE(gx, y - 20, gx, y - 188);\ngx = gx + 32;\n")
    s.append('SETFILLCOLOR(#F2A541);\nRECTANGLE(left, 60, 120, 50, TRUE);\n')
    s.append('SETFILLCOLOR(#5B8E7D);\nRECTANGLE(left + 140, 60, 120, 50, TRUE);\n')
    s.append('SETSTROKECOLOR(#000);\nRECTANGLE(left + 280, 60, 120, 50);\n')
    s.append('SETFILLCOLOR(#BC4B51);\nCIRCLE(right - 40, 85, 25, TRUE);\n')
    s.append("CIRCLE(right - 100, 85, 20);\n")
    s.append('SETFILLCOLOR(#000);\nSETFONT("Helvetica", 8);\n')
    s.append('TEXT(PAGE_CENTRE, 30, "CENTRE", "Page " + p);\n')
    return "".join(s)


def mixed(pages):
    head = "VAR p = 0;\nVAR y;\nVAR gx;\nVAR gy;\nVAR left = 50;\nVAR right = 545;\nVAR width = 495;\n"
    return head + mixed_page() * pages


def text(pages):
    out = ["VAR y;\n"]
    for page in range(pages):
        out.append('NEWPAGE("LETTER", "");\ny = 760;\n')
        for i in range(50):
            out.append(f'TEXT(60, y, "LEFT", "Line {i} of page {page}: the quick brown fox jumps over the lazy dog");\n')
            out.append("y = y - 14;\n")
    return "".join(out)


def shapes(pages):
    out = ["VAR x;\n"]
    for _ in range(pages):
        out.append('NEWPAGE("A4", "");\nx = 40;\n')
        for i in range(40):
            out.append(f"SETFILLCOLOR(#{(i * 37) % 256:02X}{(i * 91) % 256:02X}80);\n")
            out.append(f"RECTANGLE(x, {100 + (i % 10) * 60}, 30, 40, TRUE);\nCIRCLE(x + 15, {700 - (i % 5) * 20}, 10);\n")
            out.append("LINE(x, 50, x + 30, 80);\nx = x + 12;\n")
    return "".join(out)


def vars_(pages):
    """Front-end load: 50 new variables a page, each computed from earlier
    ones, some named in another letter case, and long sums."""
    out = ["VAR total = 0;\n"]
    for page in range(pages):
        out.append(f"VAR a{page}_0 = {page % 97};\n")
        for i in range(1, 50):
            earlier = f"a{page}_{i - 1}" if i % 3 else f"A{page}_{i - 1}"
            out.append(f"VAR a{page}_{i} = {earlier} + {i} * 2 - (a{page}_0 + 1) + {earlier};\n")
        out.append("total = total + " + " + ".join(f"A{page}_{i}" for i in range(0, 50, 5)) + ";\n")
        out.append(f'NEWPAGE("A5", "");\nTEXT(40, 500, "LEFT", "total " + total + " " + a{page}_49);\n')
    return "".join(out)


KINDS = {"mixed": mixed, "text": text, "shapes": shapes, "vars": vars_}


def main():
    kind, pages, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with open(path, "w", encoding="utf-8") as f:
        f.write(KINDS[kind](pages))


if __name__ == "__main__":
    main()
