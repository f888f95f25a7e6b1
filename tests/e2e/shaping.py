#!/usr/bin/env python3
"""Shaped text, bidirectional text and line breaking, read back from the PDF
with real readers (pdftotext, pdffonts, pdftoppm) and compared with HarfBuzz
renderings (hb-view):

  hebrew, arabic, devanagari, thai, chinese
             a text printed in a TrueType font looks like hb-view's rendering
             of it with the same face and size (the same ink box within two
             pixels, the same ink within the renderers' anti-aliasing), and
             pdftotext reads it back in logical order; Arabic digits inside
             right-to-left text read 123; the collection's face is embedded
  cjk_lines  a Japanese PARAGRAPH at a sweep of narrow widths: no line starts
             with 。、，」 and none ends with 「, and no character is lost
  latin_cjk  a Latin word followed by ideographs breaks before the ideograph
             (or, wider than the box, between its letters), never elsewhere
  thai_lines a Thai PARAGRAPH without spaces breaks only between words
  combining  e + U+0301 in Helvetica prints é with no warning; ❤️ (U+2764
             U+FE0F) prints one "?" and warns of one character
  clip       TEXTCLIP of a text of two code pages in Helvetica at widths 1 to
             80: a beginning of the text, no wider than the width, and the
             next character would not fit; TEXTWIDTH matches the Helvetica
             metrics of what pdftotext reads

Every PDF made is read by pdftotext, pdffonts and mutool, which must print
nothing on standard error.

Usage: shaping.py --quorlin BIN [--only NAME]
"""

import json
import os
import re
import subprocess
import sys
import unicodedata
from typing import NamedTuple

from PIL import Image, ImageFilter  # python3-pil: run with /usr/bin/python3

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import readers  # noqa: E402
import scenarios  # noqa: E402

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
LOHIT = "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf"
LOMA = "/usr/share/fonts/truetype/tlwg/Loma.ttf"
WQY = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"
IPA = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"
PACKAGES = {DEJAVU: "fonts-dejavu-core", LOHIT: "fonts-lohit-deva", LOMA: "fonts-tlwg-loma-ttf",
            WQY: "fonts-wqy-zenhei", IPA: "fonts-ipafont-gothic"}
TOOLS = {"hb-view": "libharfbuzz-bin", "pdftotext": "poppler-utils", "pdffonts": "poppler-utils",
         "pdftoppm": "poppler-utils", "mutool": "mupdf-tools"}
TIMEOUT = 120

# Marks pdftotext puts around right-to-left text (and that a reader ignores).
BIDI_CONTROLS = re.compile("[\u200e\u200f\u202a-\u202e\u2066-\u2069]")


def run(command, **options):
    """The finished process; a missing tool or a run over TIMEOUT seconds is a RuntimeError that names it."""
    try:
        return subprocess.run(command, capture_output=True, timeout=TIMEOUT, **options)
    except FileNotFoundError:
        raise RuntimeError(f"{command[0]} is not installed ({TOOLS.get(command[0], 'see tools/setup')})") from None
    except subprocess.TimeoutExpired:
        raise RuntimeError(f"{os.path.basename(command[0])} ran over {TIMEOUT} s: {' '.join(command[1:])[:200]}") \
            from None


def needs(*fonts):
    for font in fonts:
        if not os.path.exists(font):
            raise RuntimeError(f"{font} is missing ({PACKAGES[font]})")


class Session:
    """One scenario's runs of quorlin in its own folder; remembers every PDF made."""

    def __init__(self, quorlin, work):
        self.quorlin, self.work, self.pdfs = quorlin, work, []

    def compile(self, script):
        """Compiles script; gives the PDF's path and the warnings (the
        objects of --diagnostics=json). Raises RuntimeError when it fails."""
        n = len(self.pdfs) + 1
        name, pdf, log = f"s{n}.qs", f"s{n}.pdf", f"s{n}.log"
        with open(os.path.join(self.work, name), "w", encoding="utf-8") as f:
            f.write(script)
        done = run([self.quorlin, "-q", "--diagnostics=json", name, pdf, log], cwd=self.work)
        try:
            with open(os.path.join(self.work, log), encoding="utf-8", errors="replace") as f:
                status = f.readline().strip()
        except OSError:
            status = "no run log"
        if status != "Status: Success" or not os.path.exists(os.path.join(self.work, pdf)):
            raise RuntimeError(f"the script did not compile ({status}): "
                               + done.stdout.decode("utf-8", "replace")[-300:]
                               + done.stderr.decode("utf-8", "replace")[-300:])
        self.pdfs.append(os.path.join(self.work, pdf))
        warnings = []
        for line in done.stderr.decode("utf-8", "replace").splitlines():
            if line.startswith("{"):
                warnings.append(json.loads(line))
        return self.pdfs[-1], warnings

    def readers_quiet(self):
        """Problems: whatever pdftotext, pdffonts or mutool says on standard error of a PDF made."""
        problems = []
        for pdf in self.pdfs:
            warned = readers.warning(pdf)
            if warned:
                problems.append(f"{os.path.basename(pdf)}: {warned}")
        return problems


def scenario(check):
    """A scenario of scenarios.run_scenarios from check(session): its problems,
    then those the readers have with every PDF it made."""
    def scenario_(quorlin, work):
        session = Session(quorlin, work)
        try:
            problems = check(session)
        except (RuntimeError, OSError, ValueError) as e:
            problems = [str(e)]
        return problems + session.readers_quiet()
    return scenario_


def text_of(pdf, *options):
    """pdftotext's reading of the PDF, its pages separated by form feeds."""
    return run(["pdftotext", "-enc", "UTF-8", *options, pdf, "-"]).stdout.decode("utf-8", "replace")


def plain(text):
    """A text as a reader compares it: NFC, without bidi marks, single spaces."""
    text = BIDI_CONTROLS.sub("", unicodedata.normalize("NFC", text))
    return " ".join(text.split())


def paragraph_sweep(session, font, size, widths, text):
    """The text as a PARAGRAPH of each width, one a page: the warnings the
    run gave, and (width, lines) of each page."""
    lines = ['NEWPAGE("A4", "");', f'VAR f = LOADFONT("{font}");']
    for i, width in enumerate(widths):
        lines += ['NEWPAGE("A4", "");' if i else "", f"SETFONT(f, {size});",
                  f'PARAGRAPH(40, 100, {width}, 700, "LEFT", "{text}");']
    pdf, warnings = session.compile("\n".join(lines) + "\n")
    problems = [f"warning: {w.get('message')}" for w in warnings]
    return problems, list(zip(widths, page_lines(pdf, len(widths))))


def page_lines(pdf, count):
    """The non-empty lines of each of the count pages, without spaces (pdftotext -raw)."""
    pages = text_of(pdf, "-raw").split("\f")
    if len(pages) < count or any(page.strip() for page in pages[count:]):
        raise RuntimeError(f"pdftotext reads {len(pages) - 1} pages, not {count}")
    return [[re.sub(r"\s", "", line) for line in page.splitlines() if line.strip()] for page in pages[:count]]


def ink(image):
    """The ink of a grey picture, cropped to its bounding box, as black and white."""
    mask = image.point(lambda v: 255 if v < 128 else 0)
    box = mask.getbbox()
    return mask.crop(box) if box else None


def likeness(printed, wanted):
    """1 less the larger share of ink that one picture has where the other,
    widened by two pixels, has none: a mark misplaced or a glyph missing
    counts, the renderers' different edges do not. 0 for sizes that differ
    by more than two pixels."""
    if printed is None or wanted is None:
        return 0.0
    if abs(printed.width - wanted.width) > 2 or abs(printed.height - wanted.height) > 2:
        return 0.0
    wanted = wanted.resize(printed.size)
    wide_printed, wide_wanted = printed.filter(ImageFilter.MaxFilter(5)), wanted.filter(ImageFilter.MaxFilter(5))

    def share(ink_of, other):
        total = sum(1 for v in ink_of.getdata() if v)
        alone = sum(1 for v, w in zip(ink_of.getdata(), other.getdata()) if v and not w)
        return alone / total if total else 0.0

    return 1.0 - max(share(wanted, wide_printed), share(printed, wide_wanted))


def pdf_page(session, pdf):
    """The first page of the PDF rendered at 72 dpi (a point a pixel), in grey."""
    out = os.path.join(session.work, "page")
    done = run(["pdftoppm", "-r", "72", "-gray", "-singlefile", "-f", "1", "-l", "1", pdf, out])
    if done.returncode or not os.path.exists(out + ".pgm"):
        raise RuntimeError("pdftoppm could not render the PDF: " + done.stderr.decode("utf-8", "replace")[:300])
    with Image.open(out + ".pgm") as image:
        return image.convert("L")


def hb_view(session, font, face, size, text, direction):
    """hb-view's rendering of text (HarfBuzz shaping, FreeType drawing), size pixels to the em."""
    source, out = os.path.join(session.work, "hb.txt"), os.path.join(session.work, "hb.png")
    with open(source, "w", encoding="utf-8") as f:
        f.write(text)
    # The language comes from the locale: C, HarfBuzz's default, as for a program that sets none.
    environment = dict(os.environ, LANG="C", LC_ALL="C")
    done = run(["hb-view", f"--font-size={size}", "--margin=0", "--output-format=png", "--background=FFFFFF",
                "--foreground=000000", f"--face-index={face}", f"--direction={direction}", f"--text-file={source}",
                "-o", out, font], env=environment)
    if done.returncode or not os.path.exists(out):
        raise RuntimeError("hb-view failed: " + done.stderr.decode("utf-8", "replace")[:300])
    with Image.open(out) as image:
        return image.convert("L")


# -- Single lines in TrueType fonts, drawn as HarfBuzz draws them ------------

class Shaped(NamedTuple):
    font: str
    face: int
    text: str
    direction: str        # the direction of hb-view's single run
    drawn: str = ""       # the text hb-view draws in the same visual order, when not text
    embedded: str = ""    # the name pdffonts must list, embedded, after the subset tag


SIZE = 40
SHAPED = {
    "hebrew": Shaped(DEJAVU, 0, "שלום עולם, מה שלומך היום?", "rtl"),
    # hb-view lays the whole text out as one right-to-left run; the bidi
    # algorithm keeps the number left to right inside it. Reversing the
    # digits makes hb-view draw them in that order (digits do not join).
    "arabic": Shaped(DEJAVU, 0, "مرحبا 123 بالعالم", "rtl", drawn="مرحبا 321 بالعالم"),
    "devanagari": Shaped(LOHIT, 0, "क्षत्रिय हिन्दी", "ltr"),
    "thai": Shaped(LOMA, 0, "ผู้ใหญ่ที่น่ารักฝั่งน้ำ", "ltr"),
    "chinese": Shaped(WQY, 0, "简体中文测试", "ltr", embedded="WenQuanYiZenHei"),
}


def shaped(case):
    def check(session):
        needs(case.font)
        script = (f'NEWPAGE("A4", "LANDSCAPE");\nVAR f = LOADFONT("{case.font}", {case.face});\n'
                  f'SETFONT(f, {SIZE});\nTEXT(40, 300, "LEFT", "{case.text}");\n')
        pdf, warnings = session.compile(script)
        problems = [f"warning: {w.get('message')}" for w in warnings]
        printed = ink(pdf_page(session, pdf))
        wanted = ink(hb_view(session, case.font, case.face, SIZE, case.drawn or case.text, case.direction))
        if printed is None:
            problems.append("the page has no ink")
        elif wanted is None:
            problems.append("hb-view drew no ink")
        else:
            if abs(printed.width - wanted.width) > 2 or abs(printed.height - wanted.height) > 2:
                problems.append(f"the ink is {printed.width}x{printed.height} pixels, "
                                f"hb-view's {wanted.width}x{wanted.height}")
            alike = likeness(printed, wanted)
            if alike < 0.98:
                problems.append(f"drawn unlike hb-view's rendering (likeness {alike:.3f}, wanted 0.98)")
        # Spaces are left out: pdftotext places them by the gaps it sees
        # where the direction changes; the drawing shows where they are.
        read = plain(text_of(pdf))
        if read.replace(" ", "") != plain(case.text).replace(" ", ""):
            problems.append(f"pdftotext reads {read!r}, not {case.text!r}")
        if "123" in case.text and "123" not in read:
            problems.append(f"the number does not read 123 from left to right in {read!r}")
        if case.embedded:
            fonts = run(["pdffonts", pdf]).stdout.decode("utf-8", "replace").splitlines()[2:]
            rows = [line.split() for line in fonts if line.strip()]
            ours = [row for row in rows if re.sub(r"^[A-Z]{6}\+", "", row[0]) == case.embedded]
            if not ours:
                problems.append(f"pdffonts lists no {case.embedded}: {[row[0] for row in rows]}")
            for row in ours:   # name, type, encoding, emb, sub, uni, object, generation
                if row[-5] != "yes":
                    problems.append(f"pdffonts lists {row[0]} as not embedded: {' '.join(row)}")
        return problems
    return check


# -- Line breaking ---------------------------------------------------------

JAPANESE = ("「吾輩は猫である。」と、彼は言った。名前は、まだ無い。「どこで生れたか」とんと見当がつかぬ，"
            "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。")
NO_LINE_START = "。、，」"
NO_LINE_END = "「"
JAPANESE_WIDTHS = range(50, 150, 4)   # 12-point characters: four to twelve a line


def cjk_lines(session):
    needs(IPA)
    problems, widths_and_lines = paragraph_sweep(session, IPA, 12, JAPANESE_WIDTHS, JAPANESE)
    for width, rows in widths_and_lines:
        if "".join(rows) != JAPANESE:
            problems.append(f"width {width}: the lines {rows} do not make the text")
        if len(rows) < 2:
            problems.append(f"width {width}: {len(rows)} line(s), wanted the text broken")
        for i, row in enumerate(rows, 1):
            if row[:1] and row[0] in NO_LINE_START:
                problems.append(f"width {width}: line {i} {row!r} starts with {row[0]}")
            if row[-1:] and row[-1] in NO_LINE_END:
                problems.append(f"width {width}: line {i} {row!r} ends with {row[-1]}")
    return problems


# (the text, the width as the script computes it in IPAGothic 12, the first
# line, what the second starts with)
LATIN_CJK = (
    # The Latin word fits and the ideograph after it does not.
    ("Quorlinは日本語の文章をPDFにする。", 'TEXTWIDTH("Quorlin") + (TEXTWIDTH("は") / 2)', "Quorlin", "は日本"),
    # The word and two ideographs fit.
    ("Quorlinは日本語の文章をPDFにする。", 'TEXTWIDTH("Quorlinは日") + 1', "Quorlinは日", "本語"),
    # Ideographs before the word: the break goes before it, not into it.
    ("日本語のQuorlinは文章をPDFにする。", 'TEXTWIDTH("日本語のQuorl") + 1', "日本語の", "Quorlinは"),
    # The word is wider than the box: broken between its letters, as many as fit.
    ("Quorlinは日本語の文章をPDFにする。", 'TEXTWIDTH("Quor") + 1', "Quor", "l"),
)


def latin_cjk(session):
    needs(IPA)
    lines = ['NEWPAGE("A4", "");', f'VAR f = LOADFONT("{IPA}");', "SETFONT(f, 12);"]
    for i, (text, width, _, _) in enumerate(LATIN_CJK):
        lines += ['NEWPAGE("A4", "");' if i else "", f'PARAGRAPH(40, 100, {width}, 700, "LEFT", "{text}");']
    pdf, warnings = session.compile("\n".join(lines) + "\n")
    problems = [f"warning: {w.get('message')}" for w in warnings]
    for (text, width, first, second), rows in zip(LATIN_CJK, page_lines(pdf, len(LATIN_CJK))):
        case = f"{text[:12]}… in {width}"
        if "".join(rows) != text:
            problems.append(f"{case}: the lines {rows} do not make the text")
        elif len(rows) < 2 or rows[0] != first or not rows[1].startswith(second):
            problems.append(f"{case}: lines {rows[:3]}, wanted {first!r} and then a line starting {second!r}")
    return problems


# Written from these words, each of which ICU's Thai dictionary keeps whole.
THAI_WORDS = ("ฉัน", "ชอบ", "กิน", "ข้าว", "ผัด", "กับ", "ไข่", "ดาว", "ทุก", "วัน", "ที่", "บ้าน", "ของ", "คุณ",
              "แม่", "เมื่อ", "ฝน", "ตก", "หนัก", "เรา", "จะ", "อ่าน", "หนังสือ", "ด้วย", "กัน")
THAI = "".join(THAI_WORDS)
THAI_WIDTHS = range(70, 180, 12)   # Loma 14: about three to eight words a line


def thai_lines(session):
    needs(LOMA)
    ends, end = set(), 0
    for word in THAI_WORDS:
        end += len(word)
        ends.add(end)
    problems, widths_and_lines = paragraph_sweep(session, LOMA, 14, THAI_WIDTHS, THAI)
    for width, rows in widths_and_lines:
        if "".join(rows) != THAI:
            problems.append(f"width {width}: the lines {rows} do not make the text")
            continue
        if len(rows) < 2:
            problems.append(f"width {width}: {len(rows)} line(s), wanted the text broken")
        at = 0
        for i, row in enumerate(rows[:-1], 1):
            at += len(row)
            if at not in ends:
                problems.append(f"width {width}: line {i} {row!r} ends inside a word")
    return problems


# -- Standard fonts ----------------------------------------------------------

COMBINING = (
    # (the text, what pdftotext reads, the characters printed as "?")
    ("cafe\u0301", "café", 0),
    ("I \u2764\ufe0f PDF", "I ? PDF", 1),
)


def combining(session):
    lines = ['NEWPAGE("A4", "");', 'SETFONT("Helvetica", 12);']
    for i, (text, read, _) in enumerate(COMBINING):
        lines += [f'TEXT(40, {700 - 40 * i}, "LEFT", "{text}");',
                  f'TEXT(300, {700 - 40 * i}, "LEFT", "" + (TEXTWIDTH("{text}") - TEXTWIDTH("{read}")));']
    pdf, warnings = session.compile("\n".join(lines) + "\n")
    problems = []
    read_lines = [plain(line) for line in text_of(pdf, "-layout").splitlines() if line.strip()]
    for i, (text, read, replaced) in enumerate(COMBINING):
        line = 3 + 2 * i   # the TEXT's line in the script
        name = ascii(text)
        got = read_lines[i] if i < len(read_lines) else ""
        shown, _, difference = got.rpartition(" ")
        if plain(shown) != read:
            problems.append(f"{name}: pdftotext reads {shown!r}, not {read!r}")
        try:
            if abs(float(difference)) > 0.001:
                problems.append(f"{name}: TEXTWIDTH differs from that of {read!r} by {difference}")
        except ValueError:
            problems.append(f"{name}: no width difference read back in {got!r}")
        ours = [w for w in warnings if w.get("line") == line]
        if not replaced and ours:
            problems.append(f"{name}: warned {[w.get('message') for w in ours]}")
        if replaced and not (len(ours) == 1 and ours[0].get("code") == "W002"
                             and ours[0].get("message", "").startswith(f"{replaced} character(s)")):
            problems.append(f"{name}: warnings {[w.get('message') for w in ours]}, wanted one of "
                            f"{replaced} character(s) printed as '?'")
    return problems


MIXED = "ĞĞĞĞ łłłłłłł"      # Ğ is Turkish (1254) only, ł Central European (1250) and Baltic (1257)
CLIP_WIDTHS = range(1, 81)
# Helvetica's advance widths (thousandths of the size) of what it can print here.
HELVETICA = {"Ğ": 778, "ł": 222, " ": 278, "?": 556}


def clip(session):
    needs(DEJAVU)
    lines = ['NEWPAGE("A3", "");', f'VAR d = LOADFONT("{DEJAVU}");', 'SETFONT("Helvetica", 12);',
             f'VAR s = "{MIXED}";']
    for w in CLIP_WIDTHS:
        lines.append(f"VAR c{w} = TEXTCLIP(s, {w}); VAR w{w} = TEXTWIDTH(c{w});")
    for k in range(len(MIXED) + 1):
        lines.append(f'VAR p{k} = TEXTWIDTH("{MIXED[:k]}");')
        # Each beginning as Helvetica prints it, to weigh against its metrics.
        lines.append(f'TEXT(20, {1150 - 14 * k}, "LEFT", "<{MIXED[:k]}>");')
    # The results, in a face that holds every character, out of Helvetica's way.
    lines.append("SETFONT(d, 6);")
    for k in range(len(MIXED) + 1):
        lines.append(f'TEXT(400, {1150 - 8 * k}, "LEFT", "P{k}|" + p{k});')
    for i, w in enumerate(CLIP_WIDTHS):
        lines.append(f'TEXT(600, {1150 - 8 * i}, "LEFT", "C{w}|" + c{w} + "|" + w{w});')
    pdf, warnings = session.compile("\n".join(lines) + "\n")
    problems = []
    out = text_of(pdf, "-raw")
    printed = re.findall(r"<([^<>\n]*)>", out)
    measured = dict(re.findall(r"^P(\d+)\|(\S+)$", out, re.M))
    clipped = re.findall(r"^C(\d+)\|([^|\n]*)\|(\S+)$", out, re.M)
    if len(printed) != len(MIXED) + 1 or len(measured) != len(MIXED) + 1:
        return [f"read back {len(printed)} printed and {len(measured)} measured beginnings of {len(MIXED) + 1}"]
    widths = []
    for k, shown in enumerate(printed):
        width = float(measured[str(k)])
        widths.append(width)
        if len(shown) != k or any(a != b and a != "?" for a, b in zip(shown, MIXED)):
            problems.append(f"Helvetica prints {MIXED[:k]!r} as {shown!r}")
        elif abs(sum(HELVETICA[c] for c in shown) * 12 / 1000 - width) > 0.01:
            problems.append(f"TEXTWIDTH({MIXED[:k]!r}) is {width}, but what prints ({shown!r}) is "
                            f"{sum(HELVETICA[c] for c in shown) * 12 / 1000:.3f} wide")
    if len(clipped) != len(CLIP_WIDTHS):
        problems.append(f"{len(clipped)} of {len(CLIP_WIDTHS)} clipped texts read back")
    for w, result, width in clipped:
        w, width = int(w), float(width)
        if not MIXED.startswith(result):
            problems.append(f"width {w}: {result!r} is no beginning of {MIXED!r}")
        elif width > w + 0.01:
            problems.append(f"width {w}: {result!r} is {width} wide")
        elif abs(width - widths[len(result)]) > 0.01:
            problems.append(f"width {w}: {result!r} measures {width}, as a literal {widths[len(result)]}")
        elif len(result) < len(MIXED) and widths[len(result) + 1] < w - 0.01:
            problems.append(f"width {w}: {result!r} is clipped short, {MIXED[:len(result) + 1]!r} "
                            f"({widths[len(result) + 1]}) fits")
    return problems


SCENARIOS = tuple((name, scenario(shaped(case))) for name, case in SHAPED.items()) + (
    ("cjk_lines", scenario(cjk_lines)),
    ("latin_cjk", scenario(latin_cjk)),
    ("thai_lines", scenario(thai_lines)),
    ("combining", scenario(combining)),
    ("clip", scenario(clip)),
)

if __name__ == "__main__":
    sys.exit(scenarios.main(SCENARIOS, "quorlin-shaping-", (RuntimeError, OSError, ValueError)))
