#!/usr/bin/env python3
"""The options a calling program gives, each run with the real quorlin
binary in a fresh folder and checked with real readers (pdftotext, pdfinfo,
qpdf --check, cmp), the console, the run log and the exit status:

  usage errors    malformed options are reported on standard error with the
                  usage line; status 2 with --exit-status (wherever it
                  stands), else 0; nothing compiled, no run log
  help            --help lists every option the parser takes; --version;
                  neither compiles the file names after it
  dash names      -- ends the options, ./-x.qs reaches a script named like
                  an option, an option after the file names is a file name
  caller values   -D and --data against the script's VAR defaults: the kind
                  a value takes or the refusal, in both ways of evaluating
  data files      what a data file may not hold, and the message it gives
  other scripts   -D and --data texts in Polish, Greek, Cyrillic and
                  Japanese printed through TrueType fonts
  exit status     0, 1 or 2 with --exit-status, 0 without; nothing else
                  changes
  quiet           -q and --quiet drop the banner, page counter and total
                  time and nothing else
  standard streams  - as input and output: byte for byte the PDF of a run
                  with file names, nothing on standard output for a failed
                  run, includes from the working directory; an output that
                  is standard output's file
  document info   --title, --author, --subject, --keywords, --creator and
                  --creation-date as pdfinfo reads them
  reproducible    every example gives the same bytes at another time and
                  in another time zone, with and without a creation date

Usage: options.py --quorlin BIN --version VERSION [--only NAME]
"""

import argparse
import datetime
import json
import os
import subprocess
import sys
import time

from scenarios import run_scenarios

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLES = os.path.join(REPO, "examples")
# Templates that need their data to compile, with one of their data files.
EXAMPLE_DATA = {"invoice.qs": ["--data", "invoice/three.json"]}
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
IPA = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"
SCRIPT = 'NEWPAGE("A4", "");\nTEXT(50, 800, "LEFT", "saved");\n'
BROKEN = 'NEWPAGE("A4", "");\nTEXT(50, 800);\n'
BROKEN_ERROR = "Error on line 2: Invalid amount of arguments for Text(4) or Text(5) statement\n"
USAGE = 'Usage Instructions\n\nquorlin "inputfile.txt" "outputfile.pdf" ["logfile.log"]\n'
USAGE_LINE = 'Usage: quorlin [options] "inputfile.txt" "outputfile.pdf" ["logfile.log"]\n'
VERSION = None


def banner():
    return f"Quorlin Compiler [Version {VERSION}]\n\n"


def environment(**settings):
    """The environment of a run: this one without what changes how quorlin
    runs, with the settings given (None removes one)."""
    env = {k: v for k, v in os.environ.items() if k not in ("SOURCE_DATE_EPOCH", "QUORLIN_ONE_LOOK", "TZ")}
    for k, v in settings.items():
        if v is None:
            env.pop(k, None)
        else:
            env[k] = v
    return env


def run(quorlin, args, cwd, env=None, **kw):
    """The finished run, its streams as bytes."""
    kw.setdefault("stdout", subprocess.PIPE)
    kw.setdefault("stderr", subprocess.PIPE)
    return subprocess.run([quorlin] + args, cwd=cwd, env=env or environment(), timeout=120, **kw)


def write_files(work, files):
    for name, data in files.items():
        path = os.path.join(work, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data.encode() if isinstance(data, str) else data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def log_lines(work, name="run.log"):
    try:
        return read(os.path.join(work, name)).decode("utf-8", "replace").split("\n")
    except OSError:
        return []


def whole_pdf(path):
    return subprocess.run(["qpdf", "--check", path], capture_output=True).returncode == 0


def same_bytes(a, b):
    return subprocess.run(["cmp", "-s", a, b]).returncode == 0


def printed(path):
    """The text pdftotext reads, each run of white space one space."""
    r = subprocess.run(["pdftotext", "-enc", "UTF-8", path, "-"], capture_output=True)
    return " ".join(r.stdout.decode("utf-8", "replace").split())


def info(path):
    """pdfinfo's fields of the document, the dates as ISO texts."""
    r = subprocess.run(["pdfinfo", "-enc", "UTF-8", "-isodates", path], capture_output=True)
    fields = {}
    for line in r.stdout.decode("utf-8", "replace").split("\n"):
        key, colon, value = line.partition(":")
        if colon:
            fields[key] = value.strip()
    return fields


def fresh(work, name):
    """A new empty folder in work."""
    folder = os.path.join(work, name)
    os.mkdir(folder)
    return folder


def without_dash_dash(args):
    return args[:args.index("--")] if "--" in args else args


# --- usage errors ---------------------------------------------------------------

class Exact(str):
    """The problem as the program words it."""


class Mentions(str):
    """A problem worded by the option parser: it must name the option."""


def usage_errors(quorlin, work):
    errors = []
    # (what, arguments, the problem on standard error)
    for label, args, problem in (
            ("unknown long option", ["--bogus", "main.qs", "out.pdf", "run.log"], Exact("unknown option --bogus")),
            ("unknown option in a group of short ones", ["-qz", "main.qs", "out.pdf", "run.log"],
             Exact("unknown option -z")),
            ("a script named like an option", ["-x.qs", "out.pdf", "run.log"], Exact("unknown option -x.qs")),
            ("--exit-status after the malformed option", ["--bogus", "--exit-status", "main.qs", "out.pdf"],
             Exact("unknown option --bogus")),
            ("-D without a value", ["-D"], Mentions("define")),
            ("-D with a name that starts with a digit", ["-D", "1x=3", "main.qs", "out.pdf", "run.log"],
             Exact("-D 1x=3: expected NAME=VALUE with a name as the script writes one")),
            ("-D without '='", ["-D", "noequals", "main.qs", "out.pdf", "run.log"],
             Exact("-D noequals: expected NAME=VALUE with a name as the script writes one")),
            ("-D with an empty name", ["--define", "=3", "main.qs", "out.pdf", "run.log"],
             Exact("-D =3: expected NAME=VALUE with a name as the script writes one")),
            ("-D taking -- as its value", ["-D", "--", "main.qs", "out.pdf", "run.log"],
             Exact("-D --: expected NAME=VALUE with a name as the script writes one")),
            ("--data without a file", ["--data"], Mentions("--data")),
            ("--diagnostics=xml", ["--diagnostics=xml", "main.qs", "out.pdf", "run.log"],
             Exact("--diagnostics=xml: expected human or json")),
            ("--creation-date yesterday", ["--creation-date", "yesterday", "main.qs", "out.pdf", "run.log"],
             Exact("--creation-date yesterday: expected now or @SECONDS")),
            ("--creation-date before 1970", ["--creation-date", "@-1", "main.qs", "out.pdf", "run.log"],
             Exact("--creation-date @-1: expected now or @SECONDS")),
            ("--creation-date after the year 9999", ["--creation-date", "@253402300800", "main.qs", "out.pdf",
                                                     "run.log"],
             Exact("--creation-date @253402300800: expected now or @SECONDS")),
            ("--creation-date @ alone", ["--creation-date", "@", "main.qs", "out.pdf", "run.log"],
             Exact("--creation-date @: expected now or @SECONDS")),
            ("--title without a value", ["--title"], Mentions("--title"))):
        asked = "--exit-status" in without_dash_dash(args)
        for flagged in ([True] if asked else [False, True]):
            folder = fresh(work, f"u{len(os.listdir(work))}")
            write_files(folder, {"main.qs": SCRIPT, "-x.qs": SCRIPT})
            r = run(quorlin, (["--exit-status"] if flagged and not asked else []) + args, folder)
            name = f"{label}{' with --exit-status' if flagged else ''}"
            err = r.stderr.decode("utf-8", "replace")
            first, _, rest = err.partition("\n")
            wanted_status = 2 if flagged else 0
            if r.returncode != wanted_status:
                errors.append(f"{name}: exit status {r.returncode}, expected {wanted_status}")
            if not first.startswith("quorlin: ") or rest != USAGE_LINE + "quorlin --help lists the options.\n":
                errors.append(f"{name}: standard error is {err!r}")
            found = first[len("quorlin: "):]
            if isinstance(problem, Exact) and found != problem:
                errors.append(f"{name}: the problem reads {found!r}, expected {str(problem)!r}")
            if isinstance(problem, Mentions) and problem not in found:
                errors.append(f"{name}: the problem {found!r} does not name {str(problem)!r}")
            if r.stdout:
                errors.append(f"{name}: standard output holds {r.stdout[:80]!r}")
            made = sorted(set(os.listdir(folder)) - {"main.qs", "-x.qs"})
            if made:
                errors.append(f"{name}: the run made {made}")
    return errors


# --- help and version ------------------------------------------------------------

# Every option this file runs; --help must list each.
USED_OPTIONS = ("-D", "--define", "--data", "--exit-status", "--diagnostics", "-q", "--quiet", "--title",
                "--author", "--subject", "--keywords", "--creator", "--creation-date", "--version", "--help")


def help_and_version(quorlin, work):
    errors = []
    write_files(work, {"main.qs": SCRIPT})
    r = run(quorlin, ["--help"], work)
    text = r.stdout.decode("utf-8", "replace")
    tail = "The script language, the run log and the search for files: man quorlin\n"
    if r.returncode != 0 or r.stderr or not text.startswith(USAGE) or not text.endswith(tail):
        errors.append(f"--help: status {r.returncode}, standard error {r.stderr!r}, output {text!r}")
    lines = text[len(USAGE):-len(tail)].split("\n")[1:-1] if text.startswith(USAGE) else []
    listed = set()
    for line in lines:
        if not line.startswith("  -"):
            errors.append(f"--help: {line!r} is not a line for an option")
        listed.update(w.strip(",").split("=")[0] for w in line.split() if w.startswith("-"))
    for option in USED_OPTIONS:
        if option not in listed:
            errors.append(f"--help does not list {option}")
    # Each option listed is one the parser takes.
    for option in sorted(listed):
        r = run(quorlin, [option], work)
        if b"unknown option" in r.stderr:
            errors.append(f"--help lists {option}, which is refused: {r.stderr!r}")

    for args in (["--version"], ["--exit-status", "--version"], ["--version", "main.qs", "out.pdf", "run.log"]):
        r = run(quorlin, args, work)
        if (r.returncode, r.stdout, r.stderr) != (0, f"Quorlin {VERSION}\n".encode(), b""):
            errors.append(f"{' '.join(args)}: status {r.returncode}, output {r.stdout!r}, {r.stderr!r}")
    r = run(quorlin, ["--help", "main.qs", "out.pdf", "run.log"], work)
    if r.stdout != text.encode():
        errors.append(f"--help before file names: the output differs from --help alone: {r.stdout[:80]!r}")
    made = sorted(set(os.listdir(work)) - {"main.qs"})
    if made:
        errors.append(f"--help or --version with file names compiled them: {made}")
    return errors


# --- names that start with a dash --------------------------------------------------

def dash_names(quorlin, work):
    errors = []
    # (what, arguments, the file the PDF must be in, standard output)
    for label, args, pdf, stdout in (
            ("./ before a script named like an option", ["./-x.qs", "out.pdf"], "out.pdf", None),
            ("-- before a script and an output named like options", ["--", "-x.qs", "-o.pdf"], "-o.pdf", None),
            ("options, then --, then the names", ["-q", "-D", "a=1", "--", "-x.qs", "out.pdf"], "out.pdf", b""),
            ("an option after the file names is the run log's name", ["main.qs", "out.pdf", "--quiet"],
             "out.pdf", None)):
        folder = fresh(work, f"d{len(os.listdir(work))}")
        write_files(folder, {"main.qs": SCRIPT, "-x.qs": SCRIPT})
        r = run(quorlin, ["--exit-status"] + args, folder)
        path = os.path.join(folder, pdf)
        if r.returncode != 0 or not os.path.exists(path) or printed(path) != "saved":
            errors.append(f"{label}: status {r.returncode}, {r.stdout!r} {r.stderr!r}")
        if stdout is not None and r.stdout != stdout:
            errors.append(f"{label}: standard output {r.stdout!r}")
        if "--quiet" in args and (log_lines(folder, "--quiet")[:1] != ["Status: Success"]
                                  or not r.stdout.startswith(banner().encode())):
            errors.append(f"{label}: no run log named --quiet, or the run was quiet: {r.stdout!r}")
    return errors


# --- caller values ---------------------------------------------------------------

# Each script: the row's lines after a first line that declares m, then a
# page that prints n, n + 1 (joined when n is a text, added when a number)
# and m, between bars (pdftotext may join short words set apart by spaces).
HEAD = 'VAR m = "-";\n'
PRINT = 'NEWPAGE("A4", "");\nTEXT(50, 800, "LEFT", "" + n + "|" + (n + 1) + "|" + m);\n'


def whole(value):
    return f"-D n={value}: the script's default for n is a whole number, and this value is not one"


def number(value):
    return f"-D n={value}: the script's default for n is a number, and this value is not one"


def data(obj_text):
    return {"data.json": obj_text}


def caller_values(quorlin, work):
    errors = []
    # (what, the script's lines before the page, arguments, other files,
    #  the printed text, or (line of the error, message))
    rows = (
        ("text default: a number stays a text", 'VAR n = "none";', ["-D", "n=41"], {}, "41|411|-"),
        ("whole-number default: a whole number", "VAR n = 5;", ["-D", "n=41"], {}, "41|42|-"),
        ("whole-number default: a negative one", "VAR n = 5;", ["-D", "n=-41"], {}, "-41|-40|-"),
        ("whole-number default: the smallest of 32 bits", "VAR n = 5;", ["-D", "n=-2147483648"], {},
         "-2147483648|-2147483647|-"),
        ("whole-number default: letters", "VAR n = 5;", ["-D", "n=abc"], {}, (2, whole("abc"))),
        ("whole-number default: a point", "VAR n = 5;", ["-D", "n=1.5"], {}, (2, whole("1.5"))),
        ("whole-number default: beyond 32 bits", "VAR n = 5;", ["-D", "n=99999999999"], {},
         (2, whole("99999999999"))),
        ("whole-number default: nothing", "VAR n = 5;", ["-D", "n="], {}, (2, whole(""))),
        ("number default: a point", "VAR n = 1.5;", ["-D", "n=2.25"], {}, "2.25|3.25|-"),
        ("number default: a negative whole one", "VAR n = 1.5;", ["-D", "n=-3"], {}, "-3|-2|-"),
        ("number default: letters", "VAR n = 1.5;", ["-D", "n=abc"], {}, (2, number("abc"))),
        ("computed number default: letters", "VAR n = 10 / 4;", ["-D", "n=abc"], {}, (2, number("abc"))),
        ("a name the script never declares nor uses", "VAR n = 5;", ["-D", "other=1"], {}, "5|6|-"),
        ("a name the script uses without declaring it", "", ["-D", "n=41"], {}, "41|411|-"),
        ("VAR without a default keeps the value", "VAR n;", ["-D", "n=41"], {}, "41|411|-"),
        ("a later assignment replaces the value", "VAR n = 5;\nn = 9;", ["-D", "n=41"], {}, "9|10|-"),
        ("the default's own assignments still happen", "VAR n = m = 7;", ["-D", "n=41"], {}, "41|42|7"),
        ("a second VAR keeps the value too", "VAR n = 5;\nVAR n = 6;", ["-D", "n=41"], {}, "41|42|-"),
        ("the later of two values wins", "VAR n = 5;", ["-D", "n=1", "--define", "n=41"], {}, "41|42|-"),
        ("the script writes the name in capitals", "VAR N = 5;", ["-D", "n=41"], {}, "41|42|-"),
        ("a default in an included script", 'INCLUDE("defaults.qs");', ["-D", "n=abc"],
         {"defaults.qs": "VAR n = 5;\n"}, (1, whole("abc"))),
        ("quotes, backslashes, braces and '=' as given", 'VAR n = "";', ["-D", 'n=a"b\\n{c};=d'], {},
         'a"b\\n{c};=d|a"b\\n{c};=d1|-'),
        ("data: a number keeps its text", "", ["--data", "data.json"], data('{"n": 19.90}'), "19.90|20.9|-"),
        ("data: a whole number is whole", "", ["--data", "data.json"], data('{"n": 123456789}'),
         "123456789|123456790|-"),
        ("data: a number with a point is not", "", ["--data", "data.json"], data('{"n": 123456789.0}'),
         "123456789.0|1.23457e+008|-"),
        ("data: a text stays a text", "", ["--data", "data.json"], data('{"n": "41"}'), "41|411|-"),
        ("data: a number against a whole-number default keeps its kind", "VAR n = 5;", ["--data", "data.json"],
         data('{"n": 7.5}'), "7.5|8.5|-"),
    )
    for label, lines, args, files, expected in rows:
        # The default's assignment is held both where an expression is read
        # in one look and token by token.
        for one_look in (None, "off"):
            name = label + (" (token by token)" if one_look else "")
            folder = fresh(work, f"c{len(os.listdir(work))}")
            write_files(folder, dict(files, **{"main.qs": HEAD + (lines + "\n" if lines else "") + PRINT}))
            r = run(quorlin, ["--exit-status", "-q"] + args + ["main.qs", "out.pdf", "run.log"], folder,
                    environment(QUORLIN_ONE_LOOK=one_look))
            log = log_lines(folder)
            pdf = os.path.join(folder, "out.pdf")
            if isinstance(expected, str):
                if r.returncode != 0 or r.stdout or log[:1] != ["Status: Success"]:
                    errors.append(f"{name}: status {r.returncode}, {r.stdout!r}, log {log[:4]}")
                elif printed(pdf) != expected:
                    errors.append(f"{name}: prints {printed(pdf)!r}, expected {expected!r}")
            else:
                line, message = expected
                wanted = f"Error on line {line}: {message}\n"
                if r.returncode != 2 or r.stdout.decode("utf-8", "replace") != wanted \
                        or log[:1] + log[2:4] != ["Status: Failed", f"Error: {line}",
                                                  f"Error Description: {message}"] or os.path.exists(pdf):
                    errors.append(f"{name}: status {r.returncode}, {r.stdout!r}, log {log[:4]}, "
                                  f"PDF {os.path.exists(pdf)}; expected {wanted!r}")
    return errors


# --- data files ----------------------------------------------------------------

def data_files(quorlin, work):
    errors = []
    script = 'NEWPAGE("A4", "");\n'
    # (what, the file's bytes or None for no file, the problem or its start)
    for label, content, problem in (
            ("a list inside a list", '{"a": [[1]]}', 'the list "a": element 1 is a list inside a list'),
            ("a list of true", '{"a": [true]}', 'the list "a": the value of "value" is true or false, not a text or number'),
            ("an object as a value", '{"a": {"b": 1}}',
             'the value of "a" is an object, not a text or number'),
            ("null", '{"a": null}', 'the value of "a" is null, not a text or number'),
            ("true", '{"a": true}', 'the value of "a" is true or false, not a text or number'),
            ("false", '{"a": 1, "b": false}', 'the value of "b" is true or false, not a text or number'),
            ("a name that starts with a digit", '{"1x": 1}',
             '"1x" is not a name a script can use (letters, digits and _, not first a digit, no keyword)'),
            ("a name with a dash", '{"a-b": "x"}',
             '"a-b" is not a name a script can use (letters, digits and _, not first a digit, no keyword)'),
            ("an empty name", '{"": 1}',
             '"" is not a name a script can use (letters, digits and _, not first a digit, no keyword)'),
            ("a keyword as a name", '{"Text": 1}',
             '"Text" is not a name a script can use (letters, digits and _, not first a digit, no keyword)'),
            ("a name with a letter beyond ASCII", '{"zoë": 1}',
             '"zoë" is not a name a script can use (letters, digits and _, not first a digit, no keyword)'),
            ("a list instead of the object", '[{"a": 1}]',
             "expected one object of names to texts or numbers, not a list"),
            ("a number instead of the object", "5", "expected one object of names to texts or numbers"),
            ("a text instead of the object", '"a"', "expected one object of names to texts or numbers, not a text"),
            ("cut short", '{"a": 1,', "not JSON at byte 9 "),
            ("an empty file", "", "not JSON at byte 1 "),
            ("two objects", "{}{}", "not JSON at byte 3 "),
            ("no such file", None, "No such file or directory")):
        folder = fresh(work, f"j{len(os.listdir(work))}")
        write_files(folder, {"main.qs": script})
        if content is not None:
            write_files(folder, {"data.json": content})
        r = run(quorlin, ["--exit-status", "-q", "--data", "data.json", "main.qs", "out.pdf", "run.log"], folder)
        message = "Unable to read data file 'data.json': "
        out = r.stdout.decode("utf-8", "replace")
        log = log_lines(folder)
        described = "Error Description: " + out[len("Error on line 1: "):-1]
        if r.returncode != 2 or not out.startswith(f"Error on line 1: {message}{problem}") \
                or log[:1] != ["Status: Failed"] or log[3:4] != [described] \
                or os.path.exists(os.path.join(folder, "out.pdf")):
            errors.append(f"{label}: status {r.returncode}, {out!r}, log {log[:4]}; expected {message}{problem}")
    return errors


# --- texts in other scripts ----------------------------------------------------------

TEXTS = {
    "pl": "Zażółć gęślą jaźń",
    "el": "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία",
    "ru": "Съешь же ещё этих мягких французских булок",
    "ja": "吾輩は猫である。名前はまだ無い。",
}


def other_scripts(quorlin, work):
    errors = []
    script = (f'NEWPAGE("A4", "");\nVAR sans = LOADFONT("{DEJAVU}");\nVAR gothic = LOADFONT("{IPA}");\n'
              'SETFONT(sans, 12);\nTEXT(50, 800, "LEFT", pl);\nTEXT(50, 780, "LEFT", el);\n'
              'TEXT(50, 760, "LEFT", ru);\nSETFONT(gothic, 12);\nTEXT(50, 740, "LEFT", ja);\n')
    wanted = " ".join(TEXTS[k] for k in ("pl", "el", "ru", "ja"))
    write_files(work, {"main.qs": script,
                       "escaped.json": json.dumps(TEXTS, ensure_ascii=True),
                       "raw.json": json.dumps(TEXTS, ensure_ascii=False)})
    defines = [a for k, v in TEXTS.items() for a in ("-D", f"{k}={v}")]
    for label, args in (("-D", defines), ("a data file in UTF-8", ["--data", "raw.json"]),
                        ("a data file of \\u escapes", ["--data", "escaped.json"])):
        r = run(quorlin, ["--exit-status", "-q"] + args + ["main.qs", "out.pdf"], work)
        found = printed(os.path.join(work, "out.pdf")) if r.returncode == 0 else None
        if found != wanted:
            errors.append(f"{label}: status {r.returncode}, {r.stdout!r}, prints {found!r}")
    return errors


# --- exit status -------------------------------------------------------------------

def exit_status(quorlin, work):
    errors = []
    # (what, arguments, the status with --exit-status, standard output under -q)
    for label, args, status, stdout in (
            ("success", ["main.qs", "out.pdf"], 0, ""),
            ("a script error", ["broken.qs", "out.pdf"], 1, BROKEN_ERROR),
            ("an include the script names is missing", ["include.qs", "out.pdf"], 1,
             "Error on line 2: Unable to open input file 'missing.qs'\n"),
            ("the script is missing", ["nothere.qs", "out.pdf"], 2,
             "Error on line 1: Unable to open input file nothere.qs\n"),
            ("the output's folder is missing", ["main.qs", "nofolder/out.pdf"], 2,
             "Error on line 2: Unable to save output to file\n"),
            ("the output is the script", ["main.qs", "main.qs"], 2,
             "Error on line 2: Unable to save output to file: it is the input file 'main.qs'\n"),
            ("the data file is missing", ["--data", "none.json", "main.qs", "out.pdf"], 2,
             "Error on line 1: Unable to read data file 'none.json': No such file or directory\n"),
            ("one file name only", ["main.qs"], 2, USAGE)):
        outcomes = []
        for flag in (["--exit-status"], []):
            folder = fresh(work, f"x{len(os.listdir(work))}")
            write_files(folder, {"main.qs": SCRIPT, "broken.qs": BROKEN,
                                 "include.qs": 'NEWPAGE("A4", "");\nINCLUDE("missing.qs");\n'})
            r = run(quorlin, flag + ["-q"] + args + (["run.log"] if len(args) >= 2 else []), folder)
            log = log_lines(folder)
            outcomes.append((r.stdout, r.stderr, log[:1] + log[2:]))
            wanted = status if flag else 0
            if r.returncode != wanted or r.stdout.decode("utf-8", "replace") != stdout:
                errors.append(f"{label}{' with --exit-status' if flag else ''}: status {r.returncode} "
                              f"(expected {wanted}), {r.stdout!r}")
        if outcomes[0] != outcomes[1]:
            errors.append(f"{label}: --exit-status changes more than the status: {outcomes}")
    return errors


# --- quiet -----------------------------------------------------------------------------

def quiet(quorlin, work):
    errors = []
    # (what, script, standard output of a quiet run)
    for label, script, stdout in (
            ("success", 'NEWPAGE("A4", "");\nNEWPAGE("A5", "");\nTEXT(50, 500, "LEFT", "two");\n', b""),
            ("a script error", BROKEN, BROKEN_ERROR.encode()),
            ("a decimal escape still shows its byte", 'NEWPAGE("A4", "");\nTEXT(50, 800, "LEFT", "caf\\233");\n',
             b"\n\n-23\n")):
        write_files(work, {"main.qs": script})
        runs = {}
        for option in ("", "-q", "--quiet"):
            for name in ("out.pdf", "run.log"):
                if os.path.exists(os.path.join(work, name)):
                    os.remove(os.path.join(work, name))
            r = run(quorlin, ([option] if option else []) + ["main.qs", "out.pdf", "run.log"], work)
            pdf = read(os.path.join(work, "out.pdf")) if os.path.exists(os.path.join(work, "out.pdf")) else None
            log = log_lines(work)
            runs[option] = (r, pdf, log[:1] + log[2:])
        loud = runs[""][0].stdout
        if not loud.startswith(banner().encode()) or b"Total Time: " not in loud:
            errors.append(f"{label}: without -q the console is {loud!r}")
        for option in ("-q", "--quiet"):
            r, pdf, log = runs[option]
            if r.stdout != stdout or r.stderr:
                errors.append(f"{label}, {option}: the console is {r.stdout!r} {r.stderr!r}, expected {stdout!r}")
            if (pdf, log) != runs[""][1:]:
                errors.append(f"{label}, {option}: the PDF or the run log differs from a run without it")
    return errors


# --- standard streams ------------------------------------------------------------------

def standard_streams(quorlin, work):
    errors = []
    # Each example through standard input and output, from its own folder
    # (its includes and pictures are found from the working directory),
    # gives the bytes of a run with file names.
    for example in sorted(f for f in os.listdir(EXAMPLES) if f.endswith(".qs")):
        reference = os.path.join(work, example + ".pdf")
        data = EXAMPLE_DATA.get(example, [])
        run(quorlin, data + [example, reference], EXAMPLES)
        with open(os.path.join(EXAMPLES, example), "rb") as script:
            r = run(quorlin, ["--exit-status"] + data + ["-", "-"], EXAMPLES, stdin=script)
        piped = os.path.join(work, example + ".piped.pdf")
        with open(piped, "wb") as f:
            f.write(r.stdout)
        if r.returncode != 0 or not whole_pdf(reference) or not same_bytes(piped, reference):
            errors.append(f"{example} through - -: status {r.returncode}, {len(r.stdout)} bytes, "
                          f"not those of {os.path.getsize(reference) if os.path.exists(reference) else 0}")
        if not r.stderr.startswith(banner().encode()) or b"Total Time: " not in r.stderr:
            errors.append(f"{example} through - -: the console is not on standard error: {r.stderr[:80]!r}")

    # A run that fails writes nothing at all on standard output.
    write_files(work, {"main.qs": SCRIPT, "broken.qs": BROKEN, "number.qs": "VAR n = 5;\n" + SCRIPT,
                       "list.json": '{"a": [[1]]}'})
    for label, args, stdin in (
            ("a script error read from standard input", ["-", "-"], BROKEN),
            ("a script error read from a file", ["broken.qs", "-"], None),
            ("a -D value the default refuses", ["-D", "n=x", "number.qs", "-"], None),
            ("a data file that cannot be used", ["--data", "list.json", "main.qs", "-"], None),
            ("a missing script", ["nothere.qs", "-"], None)):
        r = run(quorlin, ["--exit-status"] + args, work, input=stdin.encode() if stdin else None)
        if r.stdout or r.returncode not in (1, 2) or b"Error on line " not in r.stderr:
            errors.append(f"{label}: status {r.returncode}, {len(r.stdout)} bytes on standard output, "
                          f"{r.stderr!r} on standard error")

    # A script from standard input includes from the working directory, not
    # from where the script file happens to be.
    write_files(work, {"sub/main.qs": 'NEWPAGE("A4", "");\nINCLUDE("part.qs");\n',
                       "sub/part.qs": 'TEXT(50, 800, "LEFT", "next to the script");\n',
                       "part.qs": 'TEXT(50, 800, "LEFT", "working directory");\n'})
    for label, args, stdin, wanted in (("a script file", ["sub/main.qs", "out.pdf"], None, "next to the script"),
                                       ("standard input", ["-", "out.pdf"], "sub/main.qs", "working directory")):
        with open(os.path.join(work, stdin), "rb") if stdin else open(os.devnull, "rb") as f:
            r = run(quorlin, ["--exit-status", "-q"] + args, work, stdin=f)
        found = printed(os.path.join(work, "out.pdf"))
        if r.returncode != 0 or found != wanted:
            errors.append(f"include from {label}: status {r.returncode}, prints {found!r}, expected {wanted!r}")

    # The output is the file standard output goes to: only the PDF is in it.
    run(quorlin, ["main.qs", "reference.pdf"], work)
    with open(os.path.join(work, "same.pdf"), "wb") as f:
        r = run(quorlin, ["main.qs", "same.pdf"], work, stdout=f)
    if not same_bytes(os.path.join(work, "same.pdf"), os.path.join(work, "reference.pdf")) \
            or not r.stderr.startswith(banner().encode()):
        errors.append(f"the output is standard output's file: not the PDF alone, console {r.stderr[:80]!r}")

    # Quiet through standard output: standard error stays empty.
    r = run(quorlin, ["-q", "main.qs", "-"], work)
    if r.stderr or r.stdout != read(os.path.join(work, "reference.pdf")):
        errors.append(f"-q to standard output: {len(r.stdout)} bytes, standard error {r.stderr!r}")
    return errors


# --- document information ------------------------------------------------------------

FIELDS = (("--title", "Title", "Zażółć gęślą jaźń · Съешь же ещё · 吾輩は猫である"),
          ("--author", "Author", "O'Brien (editor) \\ ) ( back"),
          ("--subject", "Subject", "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία"),
          ("--keywords", "Keywords", "alpha, beta; gamma"),
          ("--creator", "Creator", "Skript 𝄞 ① créé"))


def document_info(quorlin, work):
    errors = []
    write_files(work, {"main.qs": SCRIPT})

    def made(args, **env):
        path = os.path.join(work, "out.pdf")
        if os.path.exists(path):
            os.remove(path)
        r = run(quorlin, ["--exit-status", "-q"] + args + ["main.qs", "out.pdf"], work, environment(**env))
        if r.returncode != 0 or not whole_pdf(path):
            errors.append(f"{' '.join(args)}: status {r.returncode}, {r.stdout!r}, qpdf --check fails")
            return {}
        return info(path)

    fields = made([a for option, _, value in FIELDS for a in (option, value)])
    for _, key, value in FIELDS:
        if fields.get(key) != value:
            errors.append(f"{key}: pdfinfo reads {fields.get(key)!r}, expected {value!r}")
    plain = made([], SOURCE_DATE_EPOCH="1600000000")
    for key in [k for _, k, _ in FIELDS] + ["CreationDate", "ModDate"]:
        if key in plain:
            errors.append(f"without options the document has {key}: {plain[key]!r}")

    # (what, arguments, environment, the creation date pdfinfo reads)
    for label, args, env, wanted in (
            ("@1700000000 in Tokyo", ["--creation-date", "@1700000000"], {"TZ": "Asia/Tokyo"},
             "2023-11-14T22:13:20Z"),
            ("@0", ["--creation-date", "@0"], {}, "1970-01-01T00:00:00Z"),
            ("the last second of 9999", ["--creation-date", "@253402300799"], {}, "9999-12-31T23:59:59Z"),
            ("now under SOURCE_DATE_EPOCH", ["--creation-date", "now"], {"SOURCE_DATE_EPOCH": "1600000000"},
             "2020-09-13T12:26:40Z")):
        found = made(args, **env).get("CreationDate")
        if found != wanted:
            errors.append(f"--creation-date {label}: pdfinfo reads {found!r}, expected {wanted!r}")
    before = int(time.time())
    found = made(["--creation-date", "now"]).get("CreationDate", "")
    after = int(time.time())
    try:
        seconds = int(datetime.datetime.strptime(found, "%Y-%m-%dT%H:%M:%SZ")
                      .replace(tzinfo=datetime.timezone.utc).timestamp())
    except ValueError:
        seconds = None
    if seconds is None or not before <= seconds <= after:
        errors.append(f"--creation-date now: pdfinfo reads {found!r}, not a time of the run")
    return errors


# --- reproducible output -------------------------------------------------------------

def reproducible(quorlin, work):
    """Every example twice: in UTC, then a second later in Tokyo."""
    errors = []
    examples = sorted(f for f in os.listdir(EXAMPLES) if f.endswith(".qs"))
    variants = (("", []), ("dated", ["--creation-date", "@1700000000"]))
    for round_, zone in enumerate(("UTC", "Asia/Tokyo")):
        if round_:
            time.sleep(1.1)
        for example in examples:
            for name, args in variants:
                out = os.path.join(work, f"{example}.{name}.{round_}.pdf")
                r = run(quorlin, ["--exit-status", "-q"] + args + EXAMPLE_DATA.get(example, []) + [example, out],
                        EXAMPLES, environment(TZ=zone))
                if r.returncode != 0:
                    errors.append(f"{example} {name} in {zone}: status {r.returncode}, {r.stdout!r}")
    for example in examples:
        for name, _ in variants:
            first, second = (os.path.join(work, f"{example}.{name}.{i}.pdf") for i in (0, 1))
            if os.path.exists(first) and not same_bytes(first, second):
                errors.append(f"{example}{' ' + name if name else ''}: another time and zone give other bytes")
    return errors


def main():
    global VERSION
    parser = argparse.ArgumentParser()
    parser.add_argument("--quorlin", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--only", default="")
    options = parser.parse_args()
    VERSION = options.version
    quorlin = os.path.abspath(options.quorlin)
    scenarios = [("usage errors", usage_errors), ("help", help_and_version), ("dash names", dash_names),
                 ("caller values", caller_values), ("data files", data_files), ("other scripts", other_scripts),
                 ("exit status", exit_status), ("quiet", quiet), ("standard streams", standard_streams),
                 ("document info", document_info), ("reproducible", reproducible)]
    return run_scenarios(scenarios, quorlin, options.only, "quorlin-options-")


if __name__ == "__main__":
    sys.exit(main())
