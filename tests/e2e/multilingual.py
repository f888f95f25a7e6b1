#!/usr/bin/env python3
"""Text in other scripts, read back from the PDF with real readers:

  glyphs     composed letters of DejaVu Sans (ё, ế, ợ ...) rendered by
             pdftoppm look like the same letter rendered straight from the
             font file by FreeType (through PIL), or like "?"; never like a
             letter that lost a part
  clip       TEXTCLIP of Greek and Japanese text at every width of a sweep
             is a prefix of the text that ends between characters and is no
             wider than the width
  paragraph  a Japanese PARAGRAPH wraps inside its rectangle in all four
             alignments, placed as the alignment says

Usage: multilingual.py --quorlin BIN [--only NAME]
"""

import os
import re
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont  # python3-pil

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import render_fonts  # noqa: E402

import scenarios

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
IPA = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"
GREEK = "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία"
JAPANESE = "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"


def compile_(quorlin, script, work):
    path = os.path.join(work, "main.qs")
    with open(path, "w", encoding="utf-8") as f:
        f.write(script)
    subprocess.run([quorlin, "main.qs", "out.pdf", "run.log"], cwd=work, capture_output=True, timeout=300)
    with open(os.path.join(work, "run.log"), encoding="utf-8", errors="replace") as f:
        log = f.read()
    if not log.startswith("Status: Success"):
        raise RuntimeError("the script did not compile: " + log)
    return os.path.join(work, "out.pdf")


def ink(image):
    """The ink of a grey picture, cropped to its bounding box, as black and white."""
    mask = image.point(lambda v: 255 if v < 128 else 0)
    box = mask.getbbox()
    return mask.crop(box) if box else None


def likeness(printed, wanted):
    """1 less the larger share of ink that one picture has where the other,
    widened by two pixels, has none: a missing or extra part (an accent)
    counts, the renderers' different edges do not. 0 for other sizes."""
    if printed is None or wanted is None:
        return 0.0
    if abs(printed.width - wanted.width) > 4 or abs(printed.height - wanted.height) > 4:
        return 0.0
    wanted = wanted.resize(printed.size)
    wide_printed, wide_wanted = printed.filter(ImageFilter.MaxFilter(5)), wanted.filter(ImageFilter.MaxFilter(5))

    def share(ink_of, other):
        total = sum(1 for v in ink_of.getdata() if v)
        alone = sum(1 for v, w in zip(ink_of.getdata(), other.getdata()) if v and not w)
        return alone / total if total else 0.0

    return 1.0 - max(share(wanted, wide_printed), share(printed, wide_wanted))


def reference(letter, size):
    """The letter drawn by FreeType straight from the font file."""
    font = ImageFont.truetype(DEJAVU, size)
    canvas = Image.new("L", (size * 3, size * 3), 255)
    ImageDraw.Draw(canvas).text((size, size), letter, font=font, fill=0)
    return ink(canvas)


def glyphs(quorlin, work):
    letters = ["ё", "ế", "ợ", "ừ", "ậ", "ǖ", "ḯ", "ǻ", "Ộ", "ẫ", "ṩ", "é", "Ж", "ά"]
    size = 120
    lines = ['NEWPAGE("A3", "");', f'VAR f = LOADFONT("{DEJAVU}");', f"SETFONT(f, {size});"]
    places = []
    for i, letter in enumerate(letters):
        x, y = 30 + (i % 4) * 180, 1000 - (i // 4) * 240
        places.append((x, y))
        lines.append(f'TEXT({x}, {y}, "LEFT", "{letter}");')
    pdf = compile_(quorlin, "\n".join(lines) + "\n", work)
    subprocess.run(["pdftoppm", "-r", "72", "-gray", "-singlefile", pdf, os.path.join(work, "page")], check=True,
                   env=render_fonts.environment(work))
    page = Image.open(os.path.join(work, "page.pgm"))
    question = reference("?", size)
    errors = []
    for letter, (x, y) in zip(letters, places):
        top = page.height - y
        printed = ink(page.crop((x - 20, top - 160, x + 160, top + 60)))
        own, fallback = likeness(printed, reference(letter, size)), likeness(printed, question)
        if own < 0.97 and fallback < 0.97:
            errors.append(f"{letter} (U+{ord(letter):04X}) drawn unlike itself ({own:.2f}) and unlike ? ({fallback:.2f})")
    return errors


def clip(quorlin, work):
    errors = []
    for font, text, widths in ((DEJAVU, GREEK, range(0, 240, 3)), (IPA, JAPANESE, range(0, 400, 5))):
        lines = ['NEWPAGE("A3", "");', f'VAR f = LOADFONT("{font}");', "SETFONT(f, 11);", f'VAR s = "{text}";']
        for i, w in enumerate(widths):
            lines.append(f"VAR c{i} = TEXTCLIP(s, {w}); VAR w{i} = TEXTWIDTH(c{i});")
        lines.append("SETFONT(f, 4);")
        for i, w in enumerate(widths):
            lines.append(f'TEXT(10, {1180 - 8 * i}, "LEFT", "{w}|" + c{i} + "|" + w{i});')
        pdf = compile_(quorlin, "\n".join(lines) + "\n", work)
        out = subprocess.run(["pdftotext", "-enc", "UTF-8", pdf, "-"], capture_output=True).stdout.decode()
        found = [line for line in out.splitlines() if "|" in line]
        if len(found) != len(widths):
            errors.append(f"{len(found)} of {len(widths)} clipped lines read back")
        previous = ""
        for line in found:
            w, clipped, width = line.split("|")
            if not text.startswith(clipped):
                errors.append(f"width {w}: {clipped!r} is no prefix of the text")
            elif len(clipped) < len(previous):
                errors.append(f"width {w}: {clipped!r} shorter than at a smaller width")
            elif float(width) > float(w) + 0.01:
                errors.append(f"width {w}: the clipped text is {width} wide")
            previous = clipped
    return errors


def boxes(pdf, page):
    """(x1, y1, x2, y2) of every word on a page, in points with y upwards."""
    html = subprocess.run(["pdftotext", "-bbox", "-f", str(page), "-l", str(page), pdf, "-"],
                          capture_output=True).stdout.decode("utf-8", "replace")
    height = float(re.search(r'<page width="[\d.]+" height="([\d.]+)"', html).group(1))
    return [(float(a), height - float(d), float(c), height - float(b))
            for a, b, c, d in re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">',
                                         html)]


def paragraph(quorlin, work):
    errors = []
    left, bottom, width, height = 50, 500, 200, 150
    alignments = ["LEFT", "RIGHT", "CENTRE", "JUSTIFY"]
    lines = ['NEWPAGE("A4", "");', f'VAR f = LOADFONT("{IPA}");']
    for i, alignment in enumerate(alignments):
        lines += ['NEWPAGE("A4", "");' if i else "", "SETFONT(f, 12);",
                  f'PARAGRAPH({left}, {bottom}, {width}, {height}, "{alignment}", "{JAPANESE * 2}");']
    pdf = compile_(quorlin, "\n".join(lines) + "\n", work)
    right, top = left + width, bottom + height
    for page, alignment in enumerate(alignments, 1):
        words = boxes(pdf, page)
        rows = {}
        for x1, y1, x2, y2 in words:
            if x1 < left - 1 or x2 > right + 1 or y1 < bottom - 4 or y2 > top + 1:
                errors.append(f"{alignment}: a word at {x1:.1f},{y1:.1f}-{x2:.1f},{y2:.1f} leaves the rectangle")
            row = rows.setdefault(round(y1), [x1, x2])
            row[0], row[1] = min(row[0], x1), max(row[1], x2)
        if len(rows) < 4:
            errors.append(f"{alignment}: {len(rows)} lines, expected the text wrapped over several")
            continue
        ordered = [rows[k] for k in sorted(rows, reverse=True)]
        for i, (x1, x2) in enumerate(ordered):
            last = i == len(ordered) - 1
            ok = {"LEFT": abs(x1 - left) < 1.5,
                  "RIGHT": abs(x2 - right) < 1.5,
                  "CENTRE": abs((x1 + x2) / 2 - (left + right) / 2) < 1.5,
                  "JUSTIFY": abs(x1 - left) < 1.5 and (last or abs(x2 - right) < 1.5)}[alignment]
            if not ok:
                errors.append(f"{alignment}: line {i + 1} spans {x1:.1f} to {x2:.1f}")
    return errors


if __name__ == "__main__":
    sys.exit(scenarios.main((("glyphs", glyphs), ("clip", clip), ("paragraph", paragraph)), "quorlin-multilingual-",
                            (RuntimeError, OSError, ValueError)))
