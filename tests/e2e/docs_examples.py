#!/usr/bin/env python3
"""The examples of docs/language.md and examples/*.qs, each compiled and
rendered to a PNG preview; a script NAME.qs with a folder examples/NAME of
JSON files is also compiled with --data for each of them (preview NAME-FILE).

    docs_examples.py --quorlin BIN --write   compile, render and store the previews
    docs_examples.py --quorlin BIN --check   compile and render each example and
                                             compare its pixels with the stored preview;
                                             run each `quorlin check` block and compare
                                             what it prints, reports or shows with the
                                             sentence after it
    docs_examples.py --installed ROOT        compile every example of an installed
                                             copy (ROOT/usr/...) from its documentation folder

Writing and checking render with the same faces (render_fonts.py), whatever
other fonts the machine has.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import readers  # noqa: E402
import render_fonts  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DOC = os.path.join(REPO, "docs", "language.md")
EXAMPLE_BLOCK = re.compile(r"```quorlin example=([\w-]+)\n(.*?)```\n(?:\n!\[[^\]]*\]\([^)]*\)\n)?", re.S)


def doc_examples(doc=DOC):
    """(name, script text) for every example block of the language reference."""
    with open(doc, encoding="utf-8") as f:
        return [(m.group(1), m.group(2)) for m in EXAMPLE_BLOCK.finditer(f.read())]


# An example whose result the text beside it states: the sentence after the
# block says what it prints (pdftotext's lines, joined by " / "), reports
# (the error line) or shows on the console (one of its lines).
CHECK_BLOCK = re.compile(r"```quorlin check\n(.*?)```\n\n([^\n]+(?:\n[^\n]+)*)", re.S)
CLAIM = re.compile(r"\b([Pp]rints|[Rr]eports|[Ss]hows) `([^`]*)`")


def checked_examples(doc=DOC):
    """(script, [(verb, expected)]) for every check block of the reference."""
    with open(doc, encoding="utf-8") as f:
        return [(m.group(1), [(v.lower(), t) for v, t in CLAIM.findall(m.group(2))])
                for m in CHECK_BLOCK.finditer(f.read())]


def check_claims(quorlin, script, claims, workdir, cwd=REPO):
    """A problem text, or None when the example does what its text says."""
    if not claims:
        return "no sentence saying what it prints, reports or shows"
    path = os.path.join(workdir, "check.qs")
    with open(path, "w", encoding="utf-8") as f:
        f.write(script)
    pdf = os.path.join(workdir, "check.pdf")
    result = subprocess.run([quorlin, path, pdf], cwd=cwd, capture_output=True)
    console = result.stdout.decode("utf-8", "replace").replace("\b", "").split("\n")
    for verb, expected in claims:
        if verb == "prints":
            if not os.path.exists(pdf):
                return f"no PDF, expected it to print {expected!r}"
            text = subprocess.run(["pdftotext", "-enc", "UTF-8", pdf, "-"], capture_output=True).stdout.decode()
            printed = " / ".join(line.strip() for line in text.splitlines() if line.strip())
            if printed != expected:
                return f"prints {printed!r}, the text says {expected!r}"
        elif verb == "reports":
            if expected not in console:
                return f"the console has no line {expected!r}: {console}"
        elif expected not in console:
            return f"the console shows no line {expected!r}: {console}"
    return None


# Templates that need their data: compiled only with each of their data
# files (examples/NAME/*.json), never alone.
DATA_ONLY = {"invoice"}


def gallery(top=REPO):
    """(name, script path) for every example script."""
    folder = os.path.join(top, "examples")
    return [(n[:-3], os.path.join(folder, n)) for n in sorted(os.listdir(folder)) if n.endswith(".qs")]


def gallery_alone(top=REPO):
    """The example scripts that compile without data."""
    return [(name, path) for name, path in gallery(top) if name not in DATA_ONLY]


def gallery_data(top=REPO):
    """(name, script path, data path) for every data file of an example:
    examples/NAME/FILE.json filled into examples/NAME.qs, named NAME-FILE."""
    items = []
    for name, script in gallery(top):
        folder = script[:-3]
        if os.path.isdir(folder):
            items += [(f"{name}-{n[:-5]}", script, os.path.join(folder, n))
                      for n in sorted(os.listdir(folder)) if n.endswith(".json")]
    return items


def compile_script(quorlin, script_path, workdir, cwd=REPO, options=()):
    """Compiles a script (run from the top of the tree) with the command-line
    options given; a problem text, or None."""
    pdf = os.path.join(workdir, "out.pdf")
    log = os.path.join(workdir, "run.log")
    result = subprocess.run([quorlin, *options, script_path, pdf, log], cwd=cwd, capture_output=True)
    with open(log, encoding="latin-1") as f:
        status = f.read()
    if result.returncode != 0 or result.stderr or not status.startswith("Status: Success"):
        return f"did not compile: {status.splitlines()[3] if len(status.splitlines()) > 3 else status}" \
               f" {result.stderr.decode(errors='replace')[:2000]}"
    # Readers take it without a word of warning.
    return readers.warning(pdf)


def compile_and_render(quorlin, script_path, png_path, resolution, workdir, env, options=()):
    """Compiles a script and renders page 1 under the environment env (the
    font configuration of render_fonts, the same for writing and checking)."""
    problem = compile_script(quorlin, script_path, workdir, options=options)
    if problem:
        return problem
    pdf = os.path.join(workdir, "out.pdf")
    stem = png_path[:-4]
    subprocess.run(["pdftoppm", "-r", str(resolution), "-f", "1", "-l", "1", "-singlefile", "-png", pdf, stem],
                   check=True, env=env)
    return None


# A pixel counts as changed when a channel is off by more than CHANNEL_SLACK;
# a preview matches when at most CHANGED_PIXELS pixels changed. So
# rounding noise of another renderer build passes, while a changed colour,
# word or shape fails (today every preview renders pixel for pixel the same).
CHANNEL_SLACK = 4
CHANGED_PIXELS = 8


def compare_previews(stored, rendered):
    """A problem text, or None when the rendering matches the stored preview."""
    from PIL import Image, ImageChops  # python3-pil

    with Image.open(stored) as a, Image.open(rendered) as b:
        a, b = a.convert("RGB"), b.convert("RGB")
        if a.size != b.size:
            return f"preview size {b.size} differs from the stored {a.size}"
        difference = ImageChops.difference(a, b).convert("RGB")
        # The largest channel difference of each pixel, as one grey band.
        worst = ImageChops.lighter(ImageChops.lighter(*difference.split()[:2]), difference.split()[2])
        changed = sum(worst.point(lambda v: 255 if v > CHANNEL_SLACK else 0).histogram()[255:])
        if changed > CHANGED_PIXELS:
            box = worst.point(lambda v: 255 if v > CHANNEL_SLACK else 0).getbbox()
            return f"{changed} pixels differ from the stored preview (inside {box})"
    return None


def all_examples():
    """(name, script path or text, preview path, resolution, options)."""
    previews = os.path.join(REPO, "examples", "previews")
    items = [(name, text, os.path.join(REPO, "docs", "images", name + ".png"), 50, ())
             for name, text in doc_examples()]
    items += [(name, path, os.path.join(previews, name + ".png"), 40, ()) for name, path in gallery_alone()]
    items += [(name, path, os.path.join(previews, name + ".png"), 40, ("--data", data))
              for name, path, data in gallery_data()]
    return items


def add_image_links():
    """Puts the preview image under each example block of the reference."""
    with open(DOC, encoding="utf-8") as f:
        text = f.read()

    def link(m):
        return f"```quorlin example={m.group(1)}\n{m.group(2)}```\n\n![{m.group(1)}](images/{m.group(1)}.png)\n"

    with open(DOC, "w", encoding="utf-8") as f:
        f.write(EXAMPLE_BLOCK.sub(link, text))


def check_installed(root):
    """Every example of an installed copy compiles with the installed program,
    run from the installed documentation folder, into a PDF qpdf accepts."""
    docdir = os.path.join(root, "usr", "share", "doc", "quorlin")
    quorlin = os.path.join(root, "usr", "bin", "quorlin")
    items = [(name, source, ()) for name, source in doc_examples(os.path.join(docdir, "language.md")) + gallery_alone(docdir)]
    items += [(name, script, ("--data", data)) for name, script, data in gallery_data(docdir)]
    failed = 0
    checks = checked_examples(os.path.join(docdir, "language.md"))
    for number, (script, claims) in enumerate(checks, 1):
        with tempfile.TemporaryDirectory(prefix="quorlin-installed-") as workdir:
            problem = check_claims(quorlin, script, claims, workdir, cwd=docdir)
        if problem:
            failed += 1
            print(f"FAIL installed checked example {number}: {problem}")
    for name, source, options in items:
        with tempfile.TemporaryDirectory(prefix="quorlin-installed-") as workdir:
            script = source
            if not source.endswith(".qs"):
                script = os.path.join(workdir, name + ".qs")
                with open(script, "w", encoding="utf-8") as f:
                    f.write(source)
            problem = compile_script(quorlin, script, workdir, cwd=docdir, options=options)
            if not problem:
                check = subprocess.run(["qpdf", "--check", os.path.join(workdir, "out.pdf")], capture_output=True)
                if check.returncode != 0:
                    problem = "qpdf --check failed: " + check.stdout.decode(errors="replace")[-500:]
        if problem:
            failed += 1
            print(f"FAIL installed {name}: {problem}")
    print(f"{len(items) + len(checks) - failed} installed examples passed, {failed} failed")
    return 1 if failed or not items else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quorlin")
    mode = parser.add_mutually_exclusive_group(required=True)
    mode.add_argument("--write", action="store_true")
    mode.add_argument("--check", action="store_true")
    mode.add_argument("--installed", metavar="ROOT")
    options = parser.parse_args()
    if options.installed:
        return check_installed(options.installed)
    quorlin = os.path.abspath(options.quorlin)

    failed = 0
    items = all_examples()
    fonts = tempfile.TemporaryDirectory(prefix="quorlin-fonts-")
    env = render_fonts.environment(fonts.name)
    for name, source, preview, resolution, arguments in items:
        with tempfile.TemporaryDirectory(prefix="quorlin-docs-") as workdir:
            if source.endswith(".qs") and os.path.exists(source):
                script = source
            else:
                script = os.path.join(workdir, name + ".qs")
                with open(script, "w", encoding="utf-8") as f:
                    f.write(source)
            target = preview if options.write else os.path.join(workdir, "preview.png")
            problem = compile_and_render(quorlin, script, target, resolution, workdir, env, arguments)
            if not problem and options.check:
                if not os.path.exists(preview):
                    problem = f"no stored preview {os.path.relpath(preview, REPO)}"
                else:
                    problem = compare_previews(preview, target)
        if problem:
            failed += 1
            print(f"FAIL {name}: {problem}")
    checks = checked_examples()
    for number, (script, claims) in enumerate(checks, 1):
        with tempfile.TemporaryDirectory(prefix="quorlin-docs-") as workdir:
            problem = check_claims(quorlin, script, claims, workdir)
        if problem:
            failed += 1
            print(f"FAIL checked example {number} ({script.splitlines()[-1][:60]}): {problem}")
    items += checks
    fonts.cleanup()
    if options.write:
        add_image_links()
    print(f"{len(items) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
