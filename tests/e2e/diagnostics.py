#!/usr/bin/env python3
"""Diagnostics for calling programs, each run with the real quorlin binary
in a fresh folder; the JSON lines are read with Python's JSON reader:

  errors      an error three includes deep: file, line, column, token,
              code and the include chain, in JSON and in the human form
              (the source line and a caret under the token)
  warnings    each kind of warning: its code and place with --diagnostics,
              a successful run and the same PDF as without; under --strict
              the run fails with the warning's message, no PDF, exit 1;
              without --diagnostics a warning changes nothing at all

Usage: diagnostics.py --quorlin BIN [--only NAME]
"""

import json
import os
import subprocess
import sys

import scenarios

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SEAL = os.path.join(REPO, "examples", "seal.png")


def run(quorlin, args, folder):
    return subprocess.run([quorlin] + args, cwd=folder, capture_output=True, timeout=120)


def write_files(folder, files):
    for name, text in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(text.encode() if isinstance(text, str) else text)


def log_lines(folder):
    try:
        with open(os.path.join(folder, "run.log"), encoding="utf-8") as f:
            return f.read().split("\n")
    except OSError:
        return []


def diagnostics_of(stderr):
    """The JSON objects on standard error, one a line."""
    return [json.loads(line) for line in stderr.decode().splitlines() if line.strip()]


# --- an error three includes deep --------------------------------------------

def errors(quorlin, work):
    problems = []
    write_files(work, {
        "main.qs": 'NEWPAGE("A4", "");\nINCLUDE("a.qs");\n',
        "a.qs": 'VAR a = 1;\nINCLUDE("b.qs");\n',
        "b.qs": '\n\nINCLUDE("c.qs");\n',
        "c.qs": 'VAR total = 2;\n\n\tTEXT(10, 10, "LEFT", "x" + totl);\n',
    })
    r = run(quorlin, ["--exit-status", "--diagnostics=json", "main.qs", "out.pdf", "run.log"], work)
    found = diagnostics_of(r.stderr)
    expected = {"severity": "error", "code": "E011", "message": "Unknown identifier found", "file": "c.qs",
                "line": 3, "column": 29, "token": "totl",
                "included_from": [{"file": "b.qs", "line": 3}, {"file": "a.qs", "line": 2},
                                  {"file": "main.qs", "line": 2}]}
    if found != [expected]:
        problems.append(f"json: {found}")
    if r.returncode != 1 or os.path.exists(os.path.join(work, "out.pdf")):
        problems.append(f"json: status {r.returncode}, PDF written {os.path.exists(os.path.join(work, 'out.pdf'))}")
    if b"Error on line" in r.stdout:
        problems.append("json: the console's error line is shown as well")
    if log_lines(work)[3:4] != ["Error Description: Unknown identifier found"]:
        problems.append(f"json: run log {log_lines(work)}")
    r = run(quorlin, ["-q", "--diagnostics=human", "main.qs", "out.pdf"], work)
    human = ('c.qs:3:29: error: Unknown identifier found\n'
             '  \tTEXT(10, 10, "LEFT", "x" + totl);\n'
             '  \t                           ^\n'
             '  included from b.qs:3\n  included from a.qs:2\n  included from main.qs:2\n')
    if r.stderr.decode() != human or r.stdout:
        problems.append(f"human: {r.stderr.decode()!r}, stdout {r.stdout!r}")
    return problems


# --- warnings ------------------------------------------------------------------

WARNINGS = [
    # (what, script, extra arguments, code, message start, line, column[, the file of the place, when
    # not main.qs]); the script is main.qs, or {file name: text} of files that hold it
    ("a picture not found", 'NEWPAGE("A4", "");\n  PICTURE(10, 10, "missing.png");\n', [],
     "W001", "Picture 'missing.png' skipped: not found", 2, 3),
    ("a picture of another type", 'NEWPAGE("A4", "");\nPICTURE(10, 10, "main.qs");\n', [],
     "W001", "Picture 'main.qs' skipped: only PNG and JPEG pictures are drawn", 2, 1),
    ("a picture that cannot be decoded", 'NEWPAGE("A4", "");\nPICTURE(10, 10, "cut.png");\n', [],
     "W001", "Picture 'cut.png' skipped: it cannot be decoded", 2, 1),
    ("characters printed as ?", 'NEWPAGE("A4", "");\nTEXT(10, 10, "LEFT", "Ω and ω");\n', [],
     "W002", "2 character(s) printed as '?'", 2, 1),
    ("a paragraph cut at its rectangle",
     'NEWPAGE("A4", "");\nPARAGRAPH(10, 700, 60, 12, "LEFT", "far more words than one line can hold");\n', [],
     "W003", "Paragraph text does not fit its rectangle", 2, 1),
    ("a number times a text", 'NEWPAGE("A4", "");\nTEXT(10, 10, "LEFT", 2 * "3");\n', [],
     "W004", "Argument 4 has no value", 2, 1),
    ("a missing ';' before a command", 'NEWPAGE("A4", "")\nTEXT(10, 10, "LEFT", "x");\n', [],
     "W005", "The statement before runs on into this line: is a ';' missing before TEXT?", 2, 1),
    ("an unclosed string", 'NEWPAGE("A4", "");\nVAR s = "open;\n', [],
     "W006", "String literal not closed before the end of the file", 2, 9),
    ("an unclosed comment", 'NEWPAGE("A4", "");\n{ a comment\n\n', [],
     "W006", "Comment not closed before the end of the file", 2, 1),
    ("a -D name never declared", 'NEWPAGE("A4", "");\n', ["-D", "nobody=1"],
     "W007", "-D nobody=1: the script never declares nobody", 0, 0),
    ("a -D name that an added function has", 'VAR round;\nNEWPAGE("A4", "");\n', ["-D", "Round=1"],
     "W008", "-D Round=1: ROUND is a function; a call of it still calls the function", 0, 0),
    ("whole numbers that wrap around", 'NEWPAGE("A4", "");\nVAR cents = 40 *\n  2147483647;\n', [],
     "W009", "Whole numbers wrapped around at 32 bits: 85899345880 became -40", 3, 3),
    ("whole numbers that wrap around in a plain sum", 'VAR a = 2147483647;\nVAR b = a + 1;\n', [],
     "W009", "Whole numbers wrapped around at 32 bits: 2147483648 became -2147483648", 2, 13),
    ("a list named like an added function",
     {"main.qs": 'NEWPAGE("A4", "");\nEACH("each", "row.qs", "r");\n',
      "row.qs": 'TEXT(10, 10, "LEFT", r_sku);\n', "e.csv": "sku\nA\n"}, ["--list", "Each=e.csv"],
     "W008", "--list Each=e.csv: the list Each has the name of a function; a call of it still calls the function",
     0, 0),
    ("a record without a field that others have",
     {"main.qs": 'NEWPAGE("A4", "");\nEACH("items", "row.qs", "item");\n',
      "row.qs": 'TEXT(10, 10, "LEFT", item_name + item_note);\n',
      "d.json": '{"items": [{"name": "a", "note": "n"}, {"name": "b"}]}'}, ["--data", "d.json"],
     "W010", "List items, record 2 has no field note: item_note is empty", 0, 0),
    ("a caller's list the script never uses",
     {"main.qs": 'NEWPAGE("A4", "");\n', "d.json": '{"items": [{"name": "a"}], "title": "T"}'}, ["--data", "d.json"],
     "W011", "--data d.json: the script never uses the list items", 0, 0),
    ("a page break that leaves the row where it was",
     {"main.qs": 'NEWPAGE("A4", "");\nVAR y = 50;\nEACH(2, "row.qs", "r");\n',
      "row.qs": 'TEXT(50, y, "LEFT", "row");\nIFBELOW(y, 100, "break.qs");\n',
      "break.qs": 'TEXT(50, 800, "LEFT", "continued");\n'}, [],
     "W012", "IFBELOW included 'break.qs' for two records in a row at the same value 50: does it move the position on?",
     2, 27, "row.qs"),
    # Two rows one after the other, though each runs the records of its own parts in between.
    ("a page break that leaves the row where it was, between rows with parts",
     {"main.qs": 'NEWPAGE("A4", "");\nVAR y = 50;\nEACH(2, "row.qs", "r");\n',
      "row.qs": 'IFBELOW(y, 100, "break.qs");\nEACH(1, "part.qs", "p");\n',
      "part.qs": 'TEXT(50, y, "LEFT", "part");\n', "break.qs": 'TEXT(50, 800, "LEFT", "continued");\n'}, [],
     "W012", "IFBELOW included 'break.qs' for two records in a row at the same value 50: does it move the position on?",
     1, 27, "row.qs"),
]


def warnings(quorlin, work):
    problems = []
    for number, row in enumerate(WARNINGS):
        label, script, extra, code, message, line, column = row[:7]
        place = row[7] if len(row) > 7 else "main.qs"
        folder = os.path.join(work, f"w{number}")
        os.mkdir(folder)
        files = script if isinstance(script, dict) else {"main.qs": script}
        write_files(folder, dict(files, **{"cut.png": open(SEAL, "rb").read()[:300]}))
        plain = run(quorlin, extra + ["main.qs", "plain.pdf", "run.log"], folder)
        plain_log = log_lines(folder)
        r = run(quorlin, ["--exit-status", "--diagnostics=json"] + extra + ["main.qs", "out.pdf"], folder)
        found = diagnostics_of(r.stderr)
        mine = [d for d in found if d["code"] == code]
        if len(mine) != 1 or not mine[0]["message"].startswith(message) or mine[0]["severity"] != "warning" \
                or (mine[0]["line"], mine[0]["column"]) != (line, column) \
                or mine[0]["file"] != (place if line else ""):
            problems.append(f"{label}: {found}")
        if r.returncode != 0 or plain_log[:1] != ["Status: Success"]:
            problems.append(f"{label}: status {r.returncode}, log {plain_log[:1]}")
        elif open(os.path.join(folder, "out.pdf"), "rb").read() != open(os.path.join(folder, "plain.pdf"), "rb").read():
            problems.append(f"{label}: the PDF differs from a run without diagnostics")
        if plain.stderr:
            problems.append(f"{label}: standard error without --diagnostics: {plain.stderr!r}")
        # --strict: the first warning is the run's error.
        r = run(quorlin, ["--exit-status", "--strict"] + extra + ["main.qs", "strict.pdf", "run.log"], folder)
        log = log_lines(folder)
        if r.returncode != 1 or log[:1] != ["Status: Failed"] or not log[3].startswith(
                "Error Description: " + message) or os.path.exists(os.path.join(folder, "strict.pdf")):
            problems.append(f"{label}, strict: status {r.returncode}, log {log[:4]}")
        r = run(quorlin, ["--strict", "--diagnostics=json"] + extra + ["main.qs", "strict.pdf"], folder)
        found = diagnostics_of(r.stderr)
        if len(found) != 1 or found[0]["severity"] != "error" or found[0]["code"] != code:
            problems.append(f"{label}, strict with diagnostics: {found}")
    return problems


if __name__ == "__main__":
    sys.exit(scenarios.main((("errors", errors), ("warnings", warnings)), "quorlin-diagnostics-"))
