#!/usr/bin/env python3
"""End-to-end runner: compiles fixture scripts with the real quorlin binary
and checks the exact console transcript, the exact run log and the PDF as
real readers see it (qpdf --check, qpdf's decompressed QDF form, pdftotext).

A .cases file holds any number of cases:

    === name of the case
    --- main.qs
    script text (written as is, with its final line feed)
    --- other/file.qs (noeol)          the text without its final line feed
    --- data.bin (py)                  a Python expression giving str or bytes
    --- * (py)                         a Python expression giving {name: data}
    (Python expressions see the modules fixtures and the repository root as repo.)
    +++
    directives, one a line (see Case.check)

Files are written into a fresh temporary directory that is also the working
directory of the run. By default the program runs as `quorlin main.qs
out.pdf run.log`. Expectation directives:

    args A B C            the arguments instead of the default (py-quoted ok)
    pages N               the console shows the page counter for pages 1..N
    stdout TEXT           the console text between banner and end of run
                          (a Python string literal; <page N> stands for
                          the page counter's backspaces and "Page: N")
    stdout-exact TEXT     the whole console output (a Python string literal)
    error LINE: MESSAGE   the run fails with this line and message
    content REGEX         the decompressed PDF matches (re.S, bytes as latin-1)
    no-content REGEX      the decompressed PDF does not match
    raw REGEX             the PDF file as written matches (bytes as latin-1)
    count N REGEX         the decompressed PDF matches exactly N times
    text TEXT             pdftotext's output contains TEXT (Python literal ok)
    text-exact TEXT       pdftotext's output equals TEXT once stripped
    no-log                no run log is written
    no-pdf                no PDF is written although the run succeeds
    file NAME = TEXT      file NAME holds exactly TEXT (Python literal)
    absent NAME           no file NAME exists after the run
    pdf NAME              the PDF to check is NAME instead of out.pdf
    program DIR           run a copy of the binary placed in folder DIR
    heavy                 a large fixture: left out of runs under --wrap
    max-memory MB         the run's peak resident memory (GNU time) stays below
                          MB megabytes (not checked under --wrap or for a
                          --sanitized build, whose memory the sanitizer grows)
    outcome-any           success or any error, as long as the console, the
                          log and the PDF agree with each other
    sizes WxH WxH ...     the pages and their sizes in points, as pdfinfo reads them
    fonts NAME:EMB ...    the fonts pdffonts lists, in order, with yes/no embedded
    word WORD BOX         the first WORD that pdftotext -bbox finds on page 1 has
                          the box BOX: "x1 y1 x2 y2" in PDF points (y upwards),
                          each number within 0.5, or "*" for any value
    no-word WORD          pdftotext -bbox finds no WORD
    render X Y MODE W H [MAX [MEAN]]
                          page 1 rendered by pdftoppm shows the test picture
                          of fixtures.expected(MODE, W, H) at one point a
                          pixel with its lower-left corner at (X, Y): no
                          channel off by more than MAX (default 2), the mean
                          off by at most MEAN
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
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixtures  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BANNER = "Quorlin Compiler [Version 0.9.2]\n\n"
PAGE_COUNTER = "\b" * 13 + "Page: {}"


def literal(text):
    text = text.strip()
    if text[:1] in ("'", '"') or text[:2] in ("b'", 'b"'):
        try:
            return ast.literal_eval(text)
        except ValueError:
            return eval(text, {"fixtures": fixtures, "repo": REPO})  # noqa: S307 - expectations are ours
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


def check(case, quorlin, keep, wrap=(), sanitized=False):
    errors = []
    workdir = tempfile.mkdtemp(prefix="quorlin-e2e-")
    try:
        for name, data in case.files:
            target = os.path.join(workdir, name)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(data)

        args = ["main.qs", "out.pdf", "run.log"]
        middle = ""
        exact = None
        error = None
        pdf_name = "out.pdf"
        want_log = True
        want_pdf = True
        for d in case.directives:
            key, _, rest = d.partition(" ")
            if key == "args":
                args = [literal(a) for a in re.findall(r'"[^"]*"|\'[^\']*\'|\S+', rest)]
            elif key == "pages":
                middle = "".join(PAGE_COUNTER.format(i) for i in range(1, int(rest) + 1))
            elif key == "stdout":
                middle = re.sub(r"<page (\d+)>", lambda m: PAGE_COUNTER.format(m.group(1)), literal(rest))
            elif key == "stdout-exact":
                exact = literal(rest)
            elif key == "error":
                line, _, message = rest.partition(": ")
                error = (int(line), message)
            elif key == "no-log":
                want_log = False
            elif key == "no-pdf":
                want_pdf = False
            elif key == "pdf":
                pdf_name = rest.strip()

        program = quorlin
        for d in case.directives:
            if d.startswith("program "):
                folder = os.path.join(workdir, d.split(" ", 1)[1].strip())
                os.makedirs(folder, exist_ok=True)
                program = os.path.join(folder, "quorlin")
                shutil.copy(quorlin, program)

        env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
        env["LANG"] = "C"
        memory_limit = None
        measure = []
        for d in case.directives:
            if d.startswith("max-memory ") and not wrap and not sanitized:
                memory_limit = float(d.split()[1])
                measure = ["/usr/bin/time", "-f", "%M", "-o", os.path.join(workdir, "__rss")]
        started = time.monotonic()
        r = run(measure + list(wrap) + [program] + args, cwd=workdir, env=env, timeout=600)
        elapsed = time.monotonic() - started
        stdout = r.stdout.decode("latin-1")
        stderr = r.stderr.decode("utf-8", "replace")
        if r.returncode != 0:
            errors.append(f"exit status {r.returncode}")
        if stderr:
            errors.append("standard error:\n" + stderr[:4000])
        if memory_limit is not None:
            with open(os.path.join(workdir, "__rss")) as f:
                peak = int(f.read().split()[-1]) / 1024
            if peak >= memory_limit:
                errors.append(f"peak memory {peak:.1f} MB, limit {memory_limit:g} MB")

        if "outcome-any" in case.directives:
            m = re.match(r"(?s)" + re.escape(BANNER) + r".*?\n(?:Error on line (\d+): ([^\n]*)\n)?"
                         r"Total Time: \d+:\d\d:\d\d\n$", stdout)
            if not m:
                errors.append(f"console is no report: {stdout[-300:]!r}")
            else:
                exact = stdout
                error = (int(m.group(1)), m.group(2)) if m.group(1) else None
        if exact is None:
            exact = BANNER + middle + "\n"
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
        if len(args) == 3 and args[2] and want_log and "stdout-exact" not in " ".join(case.directives) \
                and not any(d.startswith("file " + args[2] + " ") for d in case.directives):
            if error:
                log = (f"Status: Failed\nTime: {shown}\nError: {error[0]}\nError Description: {error[1]}\n")
            else:
                log = f"Status: Success\nTime: {shown}\nError: 0\nError Description:\n"
            log += f"Input: {args[0]}\nOutput: {args[1]}\nVersion: 0.9.2\n"
            try:
                with open(log_path, encoding="latin-1") as f:
                    actual_log = f.read()
            except OSError as e:
                actual_log = f"<unreadable: {e}>"
            if actual_log != log:
                errors.append(f"run log\n  expected {log!r}\n  actual   {actual_log!r}")
        elif not want_log and log_path and os.path.exists(log_path):
            errors.append("a run log was written")

        pdf = os.path.join(workdir, pdf_name)
        qdf = None
        if error or not want_pdf:
            if os.path.exists(pdf) and not any(n == pdf_name for n, _ in case.files):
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

        leftovers = [n for n in os.listdir(workdir) if re.match(r".*\.pdf\.[A-Za-z0-9]{6}$", n)]
        if leftovers:
            errors.append(f"temporary files left behind: {leftovers}")

        text_cache = None
        for d in case.directives:
            key, _, rest = d.partition(" ")
            if key in ("content", "no-content", "count"):
                count = None
                if key == "count":
                    count, _, rest = rest.partition(" ")
                    count = int(count)
                if qdf is None:
                    errors.append(f"{key} {rest}: no PDF to read")
                    continue
                found = len(re.findall(rest, qdf, re.S))
                if key == "content" and not found:
                    errors.append(f"content not found: {rest}")
                if key == "no-content" and found:
                    errors.append(f"content found but must not be: {rest}")
                if key == "count" and found != count:
                    errors.append(f"content {rest}: expected {count} matches, found {found}")
            elif key in ("text", "text-exact"):
                if text_cache is None:
                    r = run(["pdftotext", "-enc", "UTF-8", pdf, "-"])
                    text_cache = r.stdout.decode("utf-8", "replace")
                want = literal(rest)
                if key == "text" and want not in text_cache:
                    errors.append(f"text not found: {want!r} in {text_cache[:500]!r}")
                if key == "text-exact" and text_cache.strip() != want:
                    errors.append(f"text\n  expected {want!r}\n  actual   {text_cache.strip()!r}")
            elif key == "sizes":
                r = run(["pdfinfo", "-f", "1", "-l", "1000000", pdf])
                found = re.findall(r"Page\s+\d+ size:\s+(\S+) x (\S+) pts", r.stdout.decode())
                found = " ".join(f"{w}x{h}" for w, h in found)
                if found != rest.strip():
                    errors.append(f"page sizes\n  expected {rest.strip()}\n  actual   {found}")
            elif key == "fonts":
                r = run(["pdffonts", pdf])
                rows = r.stdout.decode("utf-8", "replace").splitlines()[2:]
                found = " ".join(
                    f"{row.split()[0]}:{'yes' if row.split()[-5] == 'yes' else 'no'}" for row in rows if row.strip())
                if found != rest.strip():
                    errors.append(f"fonts\n  expected {rest.strip()}\n  actual   {found}")
            elif key in ("word", "no-word"):
                word, _, box = rest.strip().partition(" ")
                r = run(["pdftotext", "-bbox", "-f", "1", "-l", "1", pdf, "-"])
                html = r.stdout.decode("utf-8", "replace")
                page = re.search(r'<page width="([\d.]+)" height="([\d.]+)"', html)
                height = float(page.group(2)) if page else 0
                boxes = [(float(a), height - float(d), float(c), height - float(b))
                         for a, b, c, d, w in re.findall(
                             r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', html)
                         if w == word]
                if key == "no-word":
                    if boxes:
                        errors.append(f"word {word} found at {boxes[0]}")
                elif not boxes:
                    errors.append(f"word {word} not found")
                else:
                    want = box.split()
                    if len(want) != 4 or any(w != "*" and abs(float(w) - a) > 0.5 for w, a in zip(want, boxes[0])):
                        errors.append(f"word {word}: expected box {box}, found "
                                      + " ".join(f"{v:.3f}" for v in boxes[0]))
            elif key == "raw":
                with open(pdf, "rb") as f:
                    if not re.search(rest, f.read().decode("latin-1"), re.S):
                        errors.append(f"raw content not found: {rest}")
            elif key == "render":
                errors.extend(compare_render(pdf, workdir, rest.split()))
            elif key == "file":
                name, _, want = rest.partition(" = ")
                try:
                    with open(os.path.join(workdir, name), "rb") as f:
                        actual = f.read()
                except OSError:
                    actual = None
                want = literal(want)
                want = want.encode("latin-1") if isinstance(want, str) else want
                if log_path and os.path.join(workdir, name) == log_path and actual is not None:
                    # A slow run (valgrind) may take a second or more.
                    actual = re.sub(rb"Time: \d+:\d\d:\d\d", b"Time: 0:00:00", actual)
                if actual != want:
                    errors.append(f"file {name}: expected {want!r}, found {actual!r}")
            elif key == "absent":
                if os.path.exists(os.path.join(workdir, rest.strip())):
                    errors.append(f"{rest.strip()} exists")
    except subprocess.TimeoutExpired:
        errors.append("timed out")
    finally:
        if not keep:
            subprocess.run(["rm", "-rf", workdir])
    return errors


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quorlin", required=True)
    parser.add_argument("--cases", required=True, help="a .cases file or a folder of them")
    parser.add_argument("--filter", default="")
    parser.add_argument("--jobs", type=int, default=max(2, os.cpu_count() or 2))
    parser.add_argument("--keep", action="store_true", help="keep the temporary folders")
    parser.add_argument("--wrap", default="", help="a command line to run the program under, e.g. valgrind")
    parser.add_argument("--every", type=int, default=1, help="run only every n-th case (a sample)")
    parser.add_argument("--sanitized", action="store_true", help="the program is a sanitizer build: no memory limits")
    options = parser.parse_args()

    paths = [options.cases]
    if os.path.isdir(options.cases):
        paths = sorted(os.path.join(options.cases, n) for n in os.listdir(options.cases) if n.endswith(".cases"))
    cases = [c for p in paths for c in parse(p) if options.filter in c.title()]
    wrap = options.wrap.split()
    if wrap:
        cases = [c for c in cases if "heavy" not in c.directives]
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
