#!/usr/bin/env python3
"""End-to-end runner: compiles fixture scripts with the real quorlin binary
and checks the exact console transcript, the exact run log and the PDF as
real readers see it (qpdf --check, qpdf's decompressed QDF form, pdftotext;
pdftotext and pdffonts must read every PDF without a warning).

    run_e2e.py --quorlin BIN --version VERSION --cases FILE_OR_FOLDER [--filter TEXT]
               [--wrap COMMAND] [--every N] [--sanitized] [--jobs N] [--keep]

VERSION is the version the program must show (CMake's project version).
A .cases file holds any number of cases:

    === name of the case
    --- main.qs
    script text (written as is, with its final line feed)
    --- other/file.qs (noeol)          the text without its final line feed
    --- data.bin (py)                  a Python expression giving str or bytes
    --- * (py)                         a Python expression giving {name: data}
    (Python expressions see the modules fixtures and the repository root as repo.)
    +++
    directives, one a line

Files are written into a fresh temporary directory that is also the working
directory of the run. By default the program runs as `quorlin main.qs
out.pdf run.log` and must succeed with that console and run log. Python
literals in directives also see the expected version as version. The
directives are the table DIRECTIVES, each entered once by @directive above
the function that reads or checks it, and this list is made from it; any
other word is an error. Settings are read before the run (the last of a
kind counts), checks are made after it, in their order:

{directives}
"""

import argparse
import ast
import concurrent.futures
import errno
import os
import re
import shutil
import subprocess
import sys
import tempfile
import textwrap
import time
from typing import Callable, NamedTuple

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixtures  # noqa: E402
import readers  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PAGE_COUNTER = "\b" * 13 + "Page: {}"
# The version the program must show in its banner and run log: --version,
# which CMake gives from its project version.
VERSION = None


def banner():
    return f"Quorlin Compiler [Version {VERSION}]\n\n"


def literal(text):
    text = text.strip()
    if text[:1] in ("'", '"') or text[:2] in ("b'", 'b"'):
        try:
            return ast.literal_eval(text)
        except ValueError:
            namespace = {"fixtures": fixtures, "repo": REPO, "version": VERSION}
            return eval(text, namespace)  # noqa: S307 - expectations are ours
    return text


class Case:
    def __init__(self, source, name, line):
        self.source = source
        self.name = name
        self.line = line
        self.files = []  # (name, bytes)
        self.directives = []

    def title(self):
        return f"{os.path.basename(self.source)}:{self.line}: {self.name}"


def parse(path):
    cases = []
    case = None
    section = None  # ('file', name, flags, lines) or ('expect',)
    lines = []

    def close_section():
        nonlocal section, lines
        if section and section[0] == "file":
            _, name, flags = section
            if "py" in flags:
                data = eval("".join(lines), {"fixtures": fixtures, "repo": REPO})  # noqa: S307 - fixtures are ours
                if name == "*":  # a dict of several files
                    for n, d in data.items():
                        case.files.append((n, d.encode("latin-1") if isinstance(d, str) else d))
                    section = None
                    lines = []
                    return
                data = data.encode("latin-1") if isinstance(data, str) else data
            else:
                data = "".join(lines).encode("utf-8")
                if "noeol" in flags and data.endswith(b"\n"):
                    data = data[:-1]
            case.files.append((name, data))
        elif section and section[0] == "expect":
            case.directives.extend(l.rstrip("\n") for l in lines if l.strip() and not l.startswith("#"))
        section = None
        lines = []

    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            if raw.startswith("=== "):
                close_section()
                case = Case(path, raw[4:].strip(), number)
                cases.append(case)
            elif raw.startswith("--- ") and case:
                close_section()
                spec = raw[4:].strip()
                flags = []
                m = re.match(r"^(.*?)\s+\(([a-z, ]+)\)$", spec)
                if m:
                    spec, flags = m.group(1), [x.strip() for x in m.group(2).split(",")]
                section = ("file", spec, flags)
            elif raw.rstrip("\n") == "+++" and case:
                close_section()
                section = ("expect",)
            elif section:
                lines.append(raw)
        close_section()
    return cases


def run(cmd, **kw):
    # A program copied while another thread forks can be briefly held open
    # for writing by that child ("Text file busy"): try again.
    for attempt in range(50):
        try:
            return subprocess.run(cmd, capture_output=True, **kw)
        except OSError as error:
            if error.errno != errno.ETXTBSY or attempt == 49:
                raise
            time.sleep(0.05)


def decompressed(pdf, workdir):
    qdf = os.path.join(workdir, "__check.qdf")
    r = run(["qpdf", "--qdf", "--object-streams=disable", pdf, qdf])
    if r.returncode not in (0, 3):
        return None, r.stderr.decode("utf-8", "replace")
    with open(qdf, "rb") as f:
        return f.read().decode("latin-1"), ""


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    parts = data.split(maxsplit=4)
    width, height = int(parts[1]), int(parts[2])
    pixels = parts[4]
    return width, height, pixels


def compare_render(pdf, workdir, spec):
    """Renders page 1 at four device pixels a point and samples the centre
    of every picture pixel, so that the renderer's smoothing at pixel edges
    does not count."""
    x, y, mode, w, h = float(spec[0]), float(spec[1]), spec[2], int(spec[3]), int(spec[4])
    worst_allowed = int(spec[5]) if len(spec) > 5 else 2
    mean_allowed = float(spec[6]) if len(spec) > 6 else worst_allowed
    scale = 4
    prefix = os.path.join(workdir, "__render")
    run(["pdftoppm", "-r", str(72 * scale), "-f", "1", "-l", "1", "-singlefile", pdf, prefix])
    try:
        pw, ph, pixels = read_ppm(prefix + ".ppm")
    except (OSError, IndexError, ValueError) as e:
        return [f"render: no page image ({e})"]
    page_height = ph / scale
    want = fixtures.expected(mode, w, h)
    worst, total, count = 0, 0, 0
    for row in range(h):
        for col in range(w):
            px = int((x + col + 0.5) * scale)
            py = int((page_height - (y + h) + row + 0.5) * scale)
            if not (0 <= px < pw and 0 <= py < ph):
                return [f"render: picture outside the page at {px},{py}"]
            at = (py * pw + px) * 3
            for c in range(3):
                d = abs(pixels[at + c] - want[row][col][c])
                worst = max(worst, d)
                total += d
                count += 1
    mean = total / max(1, count)
    if worst > worst_allowed or mean > mean_allowed:
        return [f"render of {mode}: largest difference {worst}, mean {mean:.2f}"]
    return []


class Settings:
    """What a case's setting directives ask of the run, read before it."""

    def __init__(self):
        self.args = ["main.qs", "out.pdf", "run.log"]
        self.middle = ""  # the console between banner and end of run
        self.console = None  # the whole console, from stdout-exact
        self.stderr = ""  # the whole of standard error, from stderr-exact
        self.error = None  # (line, message)
        self.pdf_name = "out.pdf"
        self.want_log = True
        self.want_pdf = True
        self.program_folders = []
        self.heavy = False
        self.max_memory = None  # megabytes
        self.outcome_any = False


class Outcome:
    """What a run left, for the check directives: its folder, the PDF, the
    PDF's decompressed text (None without a readable PDF) and the run log's path."""

    def __init__(self, workdir, pdf, qdf, log_path):
        self.workdir = workdir
        self.pdf = pdf
        self.qdf = qdf
        self.log_path = log_path
        self.pdf_text = None

    def text(self):
        """pdftotext's output, read once."""
        if self.pdf_text is None:
            r = run(["pdftotext", "-enc", "UTF-8", self.pdf, "-"])
            self.pdf_text = r.stdout.decode("utf-8", "replace")
        return self.pdf_text


def arguments(rest):
    """The words of an args directive: quoted ones as Python literals."""
    return [literal(a) for a in re.findall(r'"[^"]*"|\'[^\']*\'|\S+', rest)]


class Directive(NamedTuple):
    name: str
    form: str  # what follows the name; "" for none
    description: str
    setting: bool  # read before the run (True) or checked after it (False)
    apply: Callable  # settings: (Settings, rest); checks: (Outcome, rest) -> [problem]


SETTING, CHECK = True, False

# The directives a case may use, by name: each enters itself with the
# decorator @directive above its function, which is where its name, form and
# one-line description are written, once.
DIRECTIVES = {}


def directive(setting, usage, description):
    """Enters the function below as the directive `usage` names (its name,
    then the form of what follows it), a setting or a check."""
    def enter(function):
        name, _, form = usage.partition(" ")
        assert name not in DIRECTIVES, name
        DIRECTIVES[name] = Directive(name, form, description, setting, function)
        return function
    return enter


# Settings: each sets a field of Settings from the rest of its line.

@directive(SETTING, "args A B C", "the arguments instead of the default (py-quoted ok)")
def set_args(settings, rest):
    settings.args = arguments(rest)


@directive(SETTING, "pages N", "the console shows the page counter for pages 1..N")
def set_pages(settings, rest):
    settings.middle = "".join(PAGE_COUNTER.format(i) for i in range(1, int(rest) + 1))


@directive(SETTING, "stdout TEXT", "the console between banner and end of run (a Python string literal; "
           "<page N> stands for the page counter's backspaces and \"Page: N\")")
def set_stdout(settings, rest):
    settings.middle = re.sub(r"<page (\d+)>", lambda m: PAGE_COUNTER.format(m.group(1)), literal(rest))


@directive(SETTING, "stdout-exact TEXT", "the whole console output (a Python string literal); the run "
           "log's text is then not checked (a file directive can)")
def set_stdout_exact(settings, rest):
    settings.console = literal(rest)


@directive(SETTING, "stderr-exact TEXT", "the whole of standard error (a Python string literal); "
           "without it, standard error must stay empty")
def set_stderr_exact(settings, rest):
    settings.stderr = literal(rest)


@directive(SETTING, "error LINE: MESSAGE", "the run fails with this line and message")
def set_error(settings, rest):
    line, _, message = rest.partition(": ")
    settings.error = (int(line), message)


@directive(SETTING, "no-log", "no run log is written")
def set_no_log(settings, rest):
    settings.want_log = False


@directive(SETTING, "no-pdf", "no PDF is written although the run succeeds")
def set_no_pdf(settings, rest):
    settings.want_pdf = False


@directive(SETTING, "pdf NAME", "the PDF to check is NAME instead of out.pdf")
def set_pdf(settings, rest):
    settings.pdf_name = rest.strip()


@directive(SETTING, "program DIR", "run a copy of the binary placed in folder DIR")
def set_program(settings, rest):
    settings.program_folders.append(rest.strip())


@directive(SETTING, "heavy", "a large fixture: left out of runs under --wrap")
def set_heavy(settings, rest):
    settings.heavy = True


@directive(SETTING, "max-memory MB", "the run's peak resident memory (GNU time) stays below MB megabytes "
           "(not checked under --wrap or for a --sanitized build, whose memory the sanitizer grows)")
def set_max_memory(settings, rest):
    settings.max_memory = float(rest.split()[0])


@directive(SETTING, "outcome-any", "success or any error, as long as the console, the log and the PDF "
           "agree with each other")
def set_outcome_any(settings, rest):
    settings.outcome_any = True


# Checks: each returns the problems it finds in the Outcome.

def matches(outcome, key, regex):
    """How often regex matches the decompressed PDF, or a problem text."""
    if outcome.qdf is None:
        return f"{key} {regex}: no PDF to read"
    return len(re.findall(regex, outcome.qdf, re.S))


@directive(CHECK, "content REGEX", "the decompressed PDF matches (re.S, bytes as latin-1)")
def check_content(outcome, rest):
    found = matches(outcome, "content", rest)
    if isinstance(found, str):
        return [found]
    return [] if found else [f"content not found: {rest}"]


@directive(CHECK, "no-content REGEX", "the decompressed PDF does not match")
def check_no_content(outcome, rest):
    found = matches(outcome, "no-content", rest)
    if isinstance(found, str):
        return [found]
    return [f"content found but must not be: {rest}"] if found else []


@directive(CHECK, "count N REGEX", "the decompressed PDF matches exactly N times")
def check_count(outcome, rest):
    count, _, regex = rest.partition(" ")
    count = int(count)
    found = matches(outcome, "count", regex)
    if isinstance(found, str):
        return [found]
    return [f"content {regex}: expected {count} matches, found {found}"] if found != count else []


@directive(CHECK, "raw REGEX", "the PDF file as written matches (bytes as latin-1)")
def check_raw(outcome, rest):
    with open(outcome.pdf, "rb") as f:
        if not re.search(rest, f.read().decode("latin-1"), re.S):
            return [f"raw content not found: {rest}"]
    return []


@directive(CHECK, "text TEXT", "pdftotext's output contains TEXT (Python literal ok)")
def check_text(outcome, rest):
    want = literal(rest)
    if want not in outcome.text():
        return [f"text not found: {want!r} in {outcome.text()[:500]!r}"]
    return []


@directive(CHECK, "text-exact TEXT", "pdftotext's output equals TEXT once stripped")
def check_text_exact(outcome, rest):
    want = literal(rest)
    if outcome.text().strip() != want:
        return [f"text\n  expected {want!r}\n  actual   {outcome.text().strip()!r}"]
    return []


@directive(CHECK, "page-lines N COUNT REGEX", "page N, as pdftotext -layout reads it, has COUNT lines that REGEX "
           "finds something in")
def check_page_lines(outcome, rest):
    page, count, pattern = rest.split(" ", 2)
    r = run(["pdftotext", "-layout", "-enc", "UTF-8", "-f", page, "-l", page, outcome.pdf, "-"])
    lines = r.stdout.decode("utf-8", "replace").splitlines()
    found = [line for line in lines if re.search(pattern, line)]
    if len(found) != int(count):
        return [f"page {page}: {len(found)} lines match {pattern!r}, expected {count}:\n  " + "\n  ".join(found)]
    return []


@directive(CHECK, "sizes WxH WxH ...", "the pages and their sizes in points, as pdfinfo reads them")
def check_sizes(outcome, rest):
    r = run(["pdfinfo", "-f", "1", "-l", "1000000", outcome.pdf])
    found = re.findall(r"Page\s+\d+ size:\s+(\S+) x (\S+) pts", r.stdout.decode())
    found = " ".join(f"{w}x{h}" for w, h in found)
    if found != rest.strip():
        return [f"page sizes\n  expected {rest.strip()}\n  actual   {found}"]
    return []


@directive(CHECK, "fonts NAME:EMB ...", "the fonts pdffonts lists, in order, with yes/no embedded")
def check_fonts(outcome, rest):
    r = run(["pdffonts", outcome.pdf])
    rows = r.stdout.decode("utf-8", "replace").splitlines()[2:]
    found = " ".join(
        f"{row.split()[0]}:{'yes' if row.split()[-5] == 'yes' else 'no'}" for row in rows if row.strip())
    if found != rest.strip():
        return [f"fonts\n  expected {rest.strip()}\n  actual   {found}"]
    return []


def word_boxes(outcome, word):
    """The boxes of every WORD pdftotext -bbox finds on page 1, in PDF points (y upwards)."""
    r = run(["pdftotext", "-bbox", "-f", "1", "-l", "1", outcome.pdf, "-"])
    html = r.stdout.decode("utf-8", "replace")
    page = re.search(r'<page width="([\d.]+)" height="([\d.]+)"', html)
    height = float(page.group(2)) if page else 0
    return [(float(a), height - float(d), float(c), height - float(b))
            for a, b, c, d, w in re.findall(
                r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', html)
            if w == word]


@directive(CHECK, "word WORD BOX", "the first WORD that pdftotext -bbox finds on page 1 has the box BOX: "
           "\"x1 y1 x2 y2\" in PDF points (y upwards), each number within 0.5, or \"*\" for any value")
def check_word(outcome, rest):
    word, _, box = rest.strip().partition(" ")
    boxes = word_boxes(outcome, word)
    if not boxes:
        return [f"word {word} not found"]
    want = box.split()
    if len(want) != 4 or any(w != "*" and abs(float(w) - a) > 0.5 for w, a in zip(want, boxes[0])):
        return [f"word {word}: expected box {box}, found " + " ".join(f"{v:.3f}" for v in boxes[0])]
    return []


@directive(CHECK, "no-word WORD", "pdftotext -bbox finds no WORD")
def check_no_word(outcome, rest):
    word = rest.strip().partition(" ")[0]
    boxes = word_boxes(outcome, word)
    return [f"word {word} found at {boxes[0]}"] if boxes else []


@directive(CHECK, "render X Y MODE W H [MAX [MEAN]]", "page 1 rendered by pdftoppm shows the test "
           "picture of fixtures.expected(MODE, W, H) at one point a pixel with its lower-left corner at "
           "(X, Y): no channel off by more than MAX (default 2), the mean off by at most MEAN")
def check_render(outcome, rest):
    return compare_render(outcome.pdf, outcome.workdir, rest.split())


@directive(CHECK, "file NAME = TEXT", "file NAME holds exactly TEXT (Python literal)")
def check_file(outcome, rest):
    name, _, want = rest.partition(" = ")
    path = os.path.join(outcome.workdir, name)
    try:
        with open(path, "rb") as f:
            actual = f.read()
    except OSError:
        actual = None
    want = literal(want)
    want = want.encode("latin-1") if isinstance(want, str) else want
    if outcome.log_path and path == outcome.log_path and actual is not None:
        # A slow run (valgrind) may take a second or more.
        actual = re.sub(rb"Time: \d+:\d\d:\d\d", b"Time: 0:00:00", actual)
    if actual != want:
        return [f"file {name}: expected {want!r}, found {actual!r}"]
    return []


@directive(CHECK, "absent NAME", "no file NAME exists after the run")
def check_absent(outcome, rest):
    if os.path.exists(os.path.join(outcome.workdir, rest.strip())):
        return [f"{rest.strip()} exists"]
    return []


def directive_list():
    """The table as the module's help shows it: settings, then checks."""
    lines = []
    for setting in (SETTING, CHECK):
        for d in DIRECTIVES.values():
            if d.setting != setting:
                continue
            head = f"    {d.name} {d.form}".rstrip()
            text = textwrap.wrap(d.description, 79 - 26)
            if len(head) < 26:
                lines.append(head.ljust(26) + text[0])
            else:
                lines += [head, " " * 26 + text[0]]
            lines += [" " * 26 + t for t in text[1:]]
    return "\n".join(lines)


__doc__ = __doc__.replace("{directives}", directive_list())


def split(line):
    """(the line's Directive, the rest of the line), or (None, a problem) for a line that is none."""
    name, _, rest = line.partition(" ")
    entry = DIRECTIVES.get(name)
    if entry is None:
        return None, f"unknown directive {name!r} in {line!r} (run_e2e.py --help lists them)"
    if not entry.form and rest:
        return None, f"{name} takes nothing after it: {line!r}"
    return entry, rest


def read_settings(case):
    """(Settings, [problem]) of a case: a problem for each line that is no directive."""
    settings, problems = Settings(), []
    for line in case.directives:
        entry, rest = split(line)
        if entry is None:
            problems.append(rest)
        elif entry.setting:
            entry.apply(settings, rest)
    return settings, problems


def check(case, quorlin, keep, wrap=(), sanitized=False):
    settings, errors = read_settings(case)
    if errors:
        return errors
    workdir = tempfile.mkdtemp(prefix="quorlin-e2e-")
    try:
        for name, data in case.files:
            target = os.path.join(workdir, name)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(data)

        args = settings.args
        error = settings.error
        program = quorlin
        for folder in settings.program_folders:
            folder = os.path.join(workdir, folder)
            os.makedirs(folder, exist_ok=True)
            program = os.path.join(folder, "quorlin")
            shutil.copy(quorlin, program)

        env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
        env["LANG"] = "C"
        memory_limit = None
        measure = []
        if settings.max_memory is not None and not wrap and not sanitized:
            memory_limit = settings.max_memory
            measure = ["/usr/bin/time", "-f", "%M", "-o", os.path.join(workdir, "__rss")]
        started = time.monotonic()
        r = run(measure + list(wrap) + [program] + args, cwd=workdir, env=env, timeout=600)
        elapsed = time.monotonic() - started
        stdout = r.stdout.decode("latin-1")
        stderr = r.stderr.decode("utf-8", "replace")
        if r.returncode != 0:
            errors.append(f"exit status {r.returncode}")
        if stderr != settings.stderr:
            errors.append("standard error:\n" + stderr[:4000])
        if memory_limit is not None:
            with open(os.path.join(workdir, "__rss")) as f:
                peak = int(f.read().split()[-1]) / 1024
            if peak >= memory_limit:
                errors.append(f"peak memory {peak:.1f} MB, limit {memory_limit:g} MB")

        exact = settings.console
        if settings.outcome_any:
            m = re.match(r"(?s)" + re.escape(banner()) + r".*?\n(?:Error on line (\d+): ([^\n]*)\n)?"
                         r"Total Time: \d+:\d\d:\d\d\n$", stdout)
            if not m:
                errors.append(f"console is no report: {stdout[-300:]!r}")
            else:
                exact = stdout
                error = (int(m.group(1)), m.group(2)) if m.group(1) else None
        if exact is None:
            exact = banner() + settings.middle + "\n"
            if error:
                exact += f"Error on line {error[0]}: {error[1]}\n"
            exact += "Total Time: 0:00:00\n"
        shown = "0:00:00"
        if elapsed > 0.45:
            # A slow run (a big fixture, a sanitizer build) may show more than
            # 0:00:00; accept the time it shows when it fits the run's duration.
            m = re.search(r"Total Time: (\d+):(\d\d):(\d\d)\n$", stdout)
            if m:
                seconds = int(m.group(1)) * 3600 + int(m.group(2)) * 60 + int(m.group(3))
                if seconds <= elapsed + 1:
                    shown = f"{m.group(1)}:{m.group(2)}:{m.group(3)}"
                    exact = exact.replace("Total Time: 0:00:00", "Total Time: " + shown)
        if stdout != exact:
            errors.append(f"console\n  expected {exact!r}\n  actual   {stdout!r}")

        log_path = os.path.join(workdir, args[2]) if len(args) >= 3 and args[2] else None
        if len(args) == 3 and args[2] and settings.want_log and settings.console is None \
                and not any(d.startswith("file " + args[2] + " ") for d in case.directives):
            if error:
                log = (f"Status: Failed\nTime: {shown}\nError: {error[0]}\nError Description: {error[1]}\n")
            else:
                log = f"Status: Success\nTime: {shown}\nError: 0\nError Description:\n"
            log += f"Input: {args[0]}\nOutput: {args[1]}\nVersion: {VERSION}\n"
            try:
                with open(log_path, encoding="latin-1") as f:
                    actual_log = f.read()
            except OSError as e:
                actual_log = f"<unreadable: {e}>"
            if actual_log != log:
                errors.append(f"run log\n  expected {log!r}\n  actual   {actual_log!r}")
        elif not settings.want_log and log_path and os.path.exists(log_path):
            errors.append("a run log was written")

        pdf = os.path.join(workdir, settings.pdf_name)
        qdf = None
        if error or not settings.want_pdf:
            if os.path.exists(pdf) and not any(n == settings.pdf_name for n, _ in case.files):
                errors.append("a PDF was written")
        elif not os.path.exists(pdf):
            errors.append("no PDF was written")
        else:
            r = run(["qpdf", "--check", pdf])
            if r.returncode != 0:
                errors.append("qpdf --check failed:\n" + r.stdout.decode() + r.stderr.decode())
            qdf, problem = decompressed(pdf, workdir)
            if qdf is None:
                errors.append("qpdf could not decompress the PDF: " + problem)
            # Readers take every PDF without a word of warning (one without
            # pages, which the language makes of a script without NEWPAGE,
            # they call invalid).
            pages = run(["qpdf", "--show-npages", pdf]).stdout.strip()
            if not settings.heavy and pages not in (b"", b"0"):
                warned = readers.warning(pdf)
                if warned:
                    errors.append(warned)

        leftovers = [n for n in os.listdir(workdir) if re.match(r".*\.pdf\.[A-Za-z0-9]{6}$", n)]
        if leftovers:
            errors.append(f"temporary files left behind: {leftovers}")

        outcome = Outcome(workdir, pdf, qdf, log_path)
        for line in case.directives:
            entry, rest = split(line)
            if not entry.setting:
                errors.extend(entry.apply(outcome, rest))
    except subprocess.TimeoutExpired:
        errors.append("timed out")
    finally:
        if not keep:
            subprocess.run(["rm", "-rf", workdir])
    return errors


def main():
    global VERSION
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--quorlin", required=True)
    parser.add_argument("--version", required=True, help="the version the program must show")
    parser.add_argument("--cases", required=True, help="a .cases file or a folder of them")
    parser.add_argument("--filter", default="")
    parser.add_argument("--jobs", type=int, default=max(2, os.cpu_count() or 2))
    parser.add_argument("--keep", action="store_true", help="keep the temporary folders")
    parser.add_argument("--wrap", default="", help="a command line to run the program under, e.g. valgrind")
    parser.add_argument("--every", type=int, default=1, help="run only every n-th case (a sample)")
    parser.add_argument("--sanitized", action="store_true", help="the program is a sanitizer build: no memory limits")
    options = parser.parse_args()
    VERSION = options.version

    paths = [options.cases]
    if os.path.isdir(options.cases):
        paths = sorted(os.path.join(options.cases, n) for n in os.listdir(options.cases) if n.endswith(".cases"))
    cases = [c for p in paths for c in parse(p) if options.filter in c.title()]
    wrap = options.wrap.split()
    if wrap:
        cases = [c for c in cases if not read_settings(c)[0].heavy]
    cases = cases[::options.every]
    quorlin = os.path.abspath(options.quorlin)

    failed = 0
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        results = list(pool.map(lambda c: (c, check(c, quorlin, options.keep, wrap, options.sanitized)), cases))
    for case, errors in results:
        if errors:
            failed += 1
            print(f"FAIL {case.title()}")
            for e in errors:
                print("    " + e.replace("\n", "\n    "))
    print(f"{len(cases) - failed} passed, {failed} failed")
    return 1 if failed or not cases else 0


if __name__ == "__main__":
    sys.exit(main())
