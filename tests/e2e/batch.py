#!/usr/bin/env python3
"""Batches (quorlin --batch JOBS [TEMPLATE]), each scenario run with the real
quorlin binary in a fresh folder and checked with cmp, qpdf --check and
pdftotext, the run logs, the summary line, the JSON results on standard error
and the exit status:

  failing records  records that fail in the middle of a batch (a value of the
                   wrong kind, an input that does not exist, an error in the
                   record's script): the others are made, the summary counts
                   both, exit 1, one JSON result per record with the error
                   and line of the record's run log; -q prints no summary
  same as one run  every record's PDF and run log are byte for byte those of
                   a separate run with the same values (-D for a CSV field or
                   a JSON text, --data for a JSON number, which keeps its
                   kind), from CSV and JSON Lines, with one worker and two
  shards           shards 0 to 3 of 4 run into one folder make every record
                   exactly once and nothing else, with 1, 2 and one worker
                   per core
  signals          SIGTERM in the middle of 300 documents (to the batch, or
                   to its whole process group): every PDF there is whole, no
                   temporary file is left, a run log only beside its PDF
  worker lost      a worker killed in the middle: the batch does not report
                   success
  bad jobs files   a jobs file that cannot be read further stops the batch
                   with a message naming the row; the records before it are
                   made, none after; exit 2
  standard input   jobs from standard input, CSV and JSON Lines, one worker
                   and two: the same PDFs as from a file
  usage errors     -j or --shard without --batch, a shard out of range or not
                   a number, two file names with --batch: nothing is made
  shared files     a template that includes a script and uses a TrueType
                   font for UTF-8 text, a PNG and a JPEG: each record's PDF is
                   byte for byte that of a separate run, with one worker and
                   two, and that of the batch with QUORLIN_SHARING=off
  changed files    jobs written one at a time into a pipe: each record is in
                   place (and its result told) before the next is written;
                   a font, picture or included script changed between two
                   records fails the records after the change ("Input file
                   'NAME' changed while it was read"), not those before
  joined lists     1,000 invoices with --list lines=lines.csv:number, 0 to 3
                   lines each: every PDF shows its own lines and total, peak
                   memory that of 100 invoices; a line after the invoices of
                   its number, one of a number no record has and a header
                   without the column stop the batch (exit 2) with the records
                   before made, with one worker and two; the same lines as
                   arrays in JSON Lines jobs make the same invoices

Usage: batch.py --quorlin BIN [--only NAME]
"""

import csv
import io
import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import time
import zlib

import fixtures
import scenarios

TEMPLATE = """VAR name = "Nobody";
VAR n = 3;
VAR price = 1.5;
NEWPAGE("A4", "");
TEXT(50, 700, "LEFT", "Name: " + name);
TEXT(50, 680, "LEFT", "Count: " + (n + 1));
TEXT(50, 660, "LEFT", "Price: " + price);
"""

# A script of its own for the input column; x has no default here, so a
# value keeps the kind it is given in: x + 1 is 6 for the number 5, "51"
# for the text "5".
OTHER = 'NEWPAGE("A5", "");\nTEXT(40, 500, "LEFT", "x plus one: " + (x + 1));\n'

BROKEN = 'NEWPAGE("A4", "");\nTEXT(10, 10, "LEFT", "x" + totl);\n'

FILES = {"t.qs": TEMPLATE, "other.qs": OTHER, "broken.qs": BROKEN}

SUMMARY = re.compile(r"(\d+) documents, (\d+) failed, \d+\.\d s\n")


class Num:
    """A JSON number in a record, with its text as written."""

    def __init__(self, text):
        self.text = text


def run(quorlin, args, folder, stdin=None):
    return subprocess.run([quorlin] + args, cwd=folder, input=stdin, capture_output=True, timeout=300)


def write_files(folder, files):
    for name, text in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(text.encode() if isinstance(text, str) else text)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def whole_pdf(path):
    return subprocess.run(["qpdf", "--check", path], capture_output=True).returncode == 0


def pdf_text(path):
    return subprocess.run(["pdftotext", "-enc", "UTF-8", path, "-"], capture_output=True).stdout.decode()


def log_field(path, label):
    """The value of a run log's line LABEL: ..., or None."""
    for line in (read(path) or b"").decode().split("\n"):
        if line.startswith(label + ":"):
            return line[len(label) + 1:].strip()
    return None


def summary_of(stdout):
    """(documents, failed) from the summary line, or None."""
    m = SUMMARY.fullmatch(stdout.decode())
    return (int(m.group(1)), int(m.group(2))) if m else None


def results_of(stderr):
    """The JSON results on standard error, by index (a list per index, so
    that a record told twice shows)."""
    found = {}
    for line in stderr.decode().splitlines():
        if line.strip():
            result = json.loads(line)
            found.setdefault(result["index"], []).append(result)
    return found


def csv_text(records):
    """The records as CSV with a header of every key, in order of first use."""
    header = []
    for record in records:
        header += [k for k in record if k not in header]
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\r\n")
    writer.writerow(header)
    for record in records:
        writer.writerow([text_of(record.get(k, "")) for k in header])
    return out.getvalue()


def jsonl_text(records):
    return "".join("{" + ", ".join(f"{json.dumps(k)}: {v.text if isinstance(v, Num) else json.dumps(v)}"
                                   for k, v in record.items()) + "}\n" for record in records)


def text_of(value):
    return value.text if isinstance(value, Num) else value


def jobs_text(kind, records):
    return csv_text(records) if kind == "csv" else jsonl_text(records)


# --- failing records -----------------------------------------------------------

FAILURES = [
    # (what, the failing records' fields)
    ("a value of the wrong kind", {"n": "seven"}),
    ("an input that does not exist", {"input": "missing.qs"}),
    ("an error in the record's script", {"input": "broken.qs"}),
]


def failing_records(quorlin, work):
    problems = []
    for (label, bad), workers in [(f, w) for f in FAILURES for w in (1, 2)]:
        name = f"{label}, -j {workers}"
        folder = os.path.join(work, f"f{FAILURES.index((label, bad))}-{workers}")
        os.makedirs(os.path.join(folder, "out"))
        write_files(folder, FILES)
        # Outputs and logs in a folder of their own, as a batch keeps them.
        records = [{"output": f"out/r{i}.pdf", "log": f"out/r{i}.log", "input": "", "name": f"Person {i}", "n": str(i)}
                   for i in range(5)]
        failing = (1, 3)
        for i in failing:
            records[i].update(bad)
        write_files(folder, {"jobs.csv": csv_text(records)})
        r = run(quorlin, ["--exit-status", "--diagnostics=json", "-j", str(workers), "--batch", "jobs.csv", "t.qs"],
                folder)
        if r.returncode != 1 or summary_of(r.stdout) != (5, 2):
            problems.append(f"{name}: status {r.returncode}, summary {r.stdout!r}")
        found = results_of(r.stderr)
        for i, record in enumerate(records):
            log = os.path.join(folder, record["log"])
            status = log_field(log, "Status")
            if status is None:
                problems.append(f"{name}: record {i}: no run log {record['log']}")
            if i in failing:
                # The result tells the error and line of the record's run log.
                expected = {"index": i, "output": record["output"], "status": "failed",
                            "error": log_field(log, "Error Description"), "line": int(log_field(log, "Error") or 0)}
                if status not in (None, "Failed") or os.path.exists(os.path.join(folder, record["output"])):
                    problems.append(f"{name}: record {i}: log status {status}, PDF written "
                                    f"{os.path.exists(os.path.join(folder, record['output']))}")
            else:
                expected = {"index": i, "output": record["output"], "status": "success", "error": "", "line": 0}
                if status not in (None, "Success") or not whole_pdf(os.path.join(folder, record["output"])):
                    problems.append(f"{name}: record {i} not made: log status {status}")
            got = found.get(i)
            if status is None and got and len(got) == 1:  # without a log, only what does not come from it
                got = [dict(got[0], error=expected["error"], line=expected["line"])]
            if got != [expected]:
                problems.append(f"{name}: record {i}: results {found.get(i)}, expected {expected}")
        if set(found) - set(range(len(records))):
            problems.append(f"{name}: results for records that do not exist: {sorted(set(found))}")
        # Quiet and without --exit-status: nothing on standard output, status 0.
        r = run(quorlin, ["-q", "-j", str(workers), "--batch", "jobs.csv", "t.qs"], folder)
        if r.returncode != 0 or r.stdout or r.stderr:
            problems.append(f"{name}, quiet: status {r.returncode}, stdout {r.stdout!r}, stderr {r.stderr!r}")
    return problems


# --- the same as a separate run ------------------------------------------------

RECORDS = [
    {"output": "out/ada.pdf", "log": "out/ada.log", "name": "Ada Quill", "n": "7", "price": "2.25"},
    # A field with a comma, quotes and a line break, quoted in the CSV.
    {"output": "out/quoted.pdf", "log": "out/quoted.log", "name": 'Bo "the, quoted" Diaz\nsecond line',
     "n": "-4", "price": "19.90"},
    {"output": "out/failed.pdf", "log": "out/failed.log", "name": "Cy", "n": "seven", "price": "1"},
    {"output": "out/nolog.pdf", "name": "Zoë Brontë", "n": "0", "price": "0.5"},
    {"output": "out/empty.pdf", "log": "out/empty.log", "name": "", "n": "1", "price": "1.5"},
    {"output": "out/other.pdf", "log": "out/other.log", "input": "other.qs", "x": Num("5")},
    {"output": "out/text.pdf", "log": "out/text.log", "input": "other.qs", "x": "5"},
]

# What x + 1 prints for each kind of jobs file: a CSV field is always a text.
KINDS = {"csv": {"other": "x plus one: 51", "text": "x plus one: 51"},
         "jsonl": {"other": "x plus one: 6", "text": "x plus one: 51"}}


def separate_run(quorlin, kind, header, record, folder, shared):
    """The record made by a run of its own in folder: each value by -D, but
    a JSON number by --data (a CSV gives every column of the header)."""
    args = list(shared)
    numbers = {}
    keys = header if kind == "csv" else list(record)
    for key in keys:
        if key in ("output", "log", "input"):
            continue
        value = record.get(key, "")
        if kind == "jsonl" and isinstance(value, Num):
            numbers[key] = value.text
        else:
            args += ["-D", f"{key}={text_of(value)}"]
    if numbers:
        data = os.path.join(folder, "values.json")
        write_files(folder, {"values.json": "{" + ", ".join(f"{json.dumps(k)}: {v}" for k, v in numbers.items()) + "}"})
        args += ["--data", data]
    args += [record.get("input") or "t.qs", record["output"]] + ([record["log"]] if record.get("log") else [])
    return run(quorlin, args, folder)


def same_as_one_run(quorlin, work):
    problems = []
    shared = ["--title", "Batch", "--creation-date", "@1700000000"]
    header = []
    for record in RECORDS:
        header += [k for k in record if k not in header]
    for kind, workers in (("csv", 1), ("csv", 2), ("jsonl", 1), ("jsonl", 2)):
        name = f"{kind}, -j {workers}"
        batch = os.path.join(work, f"{kind}-{workers}-batch")
        alone = os.path.join(work, f"{kind}-{workers}-alone")
        for folder in (batch, alone):
            os.makedirs(os.path.join(folder, "out"))
            write_files(folder, FILES)
        jobs = f"jobs.{kind}"
        write_files(batch, {jobs: jobs_text(kind, RECORDS)})
        r = run(quorlin, shared + ["-j", str(workers), "--batch", jobs, "t.qs"], batch)
        if summary_of(r.stdout) != (len(RECORDS), 1):
            problems.append(f"{name}: summary {r.stdout!r}, stderr {r.stderr!r}")
        for record in RECORDS:
            separate_run(quorlin, kind, header, record, alone, shared)
            if record.get("log") and not os.path.exists(os.path.join(batch, record["log"])):
                problems.append(f"{name}: no run log {record['log']}")
            for file in (record["output"], record.get("log")):
                if file and read(os.path.join(batch, file)) != read(os.path.join(alone, file)):
                    problems.append(f"{name}: {file} differs from a separate run's "
                                    f"(batch {read(os.path.join(batch, file))!r:.300})")
        if sorted(os.listdir(os.path.join(batch, "out"))) != sorted(os.listdir(os.path.join(alone, "out"))):
            problems.append(f"{name}: files {sorted(os.listdir(os.path.join(batch, 'out')))}")
        for stem, text in KINDS[kind].items():
            if text not in pdf_text(os.path.join(batch, "out", stem + ".pdf")):
                problems.append(f"{name}: {stem}.pdf does not show {text!r}")
        if "Name: Ada Quill" not in pdf_text(os.path.join(batch, "out", "ada.pdf")):
            problems.append(f"{name}: ada.pdf does not show the name")
    return problems


# --- shards --------------------------------------------------------------------

def shards(quorlin, work):
    problems = []
    count = 23
    records = [{"output": f"out/r{i}.pdf", "log": f"out/r{i}.log", "name": f"Person {i}"} for i in range(count)]
    for workers in (1, 2, 0):
        folder = os.path.join(work, f"j{workers}")
        os.makedirs(os.path.join(folder, "out"))
        write_files(folder, dict(FILES, **{"jobs.csv": csv_text(records)}))
        told = {}
        for k in range(4):
            r = run(quorlin, ["--diagnostics=json", "-j", str(workers), "--shard", f"{k}/4", "--batch", "jobs.csv",
                              "t.qs"], folder)
            mine = [i for i in range(count) if i % 4 == k]
            if summary_of(r.stdout) != (len(mine), 0):
                problems.append(f"-j {workers}, shard {k}/4: summary {r.stdout!r}")
            found = results_of(r.stderr)
            if sorted(found) != mine:
                problems.append(f"-j {workers}, shard {k}/4: made {sorted(found)}, expected {mine}")
            for i, results in found.items():
                told.setdefault(i, []).extend(results)
        twice = [i for i, results in told.items() if len(results) != 1]
        if twice:
            problems.append(f"-j {workers}: records made more than once: {twice}")
        expected = sorted([f"r{i}.pdf" for i in range(count)] + [f"r{i}.log" for i in range(count)])
        if sorted(os.listdir(os.path.join(folder, "out"))) != expected:
            problems.append(f"-j {workers}: the folder holds {sorted(os.listdir(os.path.join(folder, 'out')))}")
        for i in range(count):
            if f"Name: Person {i}\n" not in pdf_text(os.path.join(folder, "out", f"r{i}.pdf")):
                problems.append(f"-j {workers}: r{i}.pdf does not show its record's name")
    return problems


# --- signals -------------------------------------------------------------------

# 80 pages a document, so that 300 documents take a few seconds.
LONG = {
    "page.qs": 'NEWPAGE("A4", "");\nTEXT(50, 700, "LEFT", "Name: " + name);\nRECTANGLE(40, 40, 500, 700);\n',
    "eight.qs": 'INCLUDE("page.qs");\n' * 8,
    "forty.qs": 'INCLUDE("eight.qs");\n' * 5,
    "long.qs": 'VAR name = "x";\n' + 'INCLUDE("forty.qs");\n' * 2,
}


def processes_in_group(pgid):
    """The live processes (not zombies) of a process group."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[2]) == pgid and fields[0] != "Z":
            found.append(int(entry))
    return found


def children_of(pid):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    if int(f.read().rsplit(")", 1)[1].split()[1]) == pid:
                        found.append(int(entry))
            except OSError:
                pass
    return found


def start_long_batch(quorlin, folder, workers, count=300):
    """A batch of count long documents into folder/out, in a process group
    of its own, once it has written a first few."""
    os.makedirs(os.path.join(folder, "out"))
    records = [{"output": f"out/d{i}.pdf", "log": f"out/d{i}.log", "name": f"Person {i}"} for i in range(count)]
    write_files(folder, dict(LONG, **{"jobs.csv": csv_text(records)}))
    process = subprocess.Popen([quorlin, "--exit-status", "-j", str(workers), "--batch", "jobs.csv", "long.qs"],
                               cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
    while process.poll() is None and sum(f.endswith(".log") for f in os.listdir(os.path.join(folder, "out"))) < 3:
        time.sleep(0.002)
    return process


def wait_for_group(pgid):
    """Until every process of the group has ended (an orphaned worker too)."""
    for _ in range(30000):
        if not processes_in_group(pgid):
            return True
        time.sleep(0.002)
    return False


def signals(quorlin, work):
    problems = []
    for workers, target in ((1, "batch"), (2, "batch"), (2, "group")):
        name = f"-j {workers}, SIGTERM to the {target}"
        folder = os.path.join(work, f"{workers}-{target}")
        process = start_long_batch(quorlin, folder, workers)
        if process.poll() is not None:
            problems.append(f"{name}: the batch ended before the signal ({process.returncode})")
            continue
        if target == "group":
            os.killpg(process.pid, signal.SIGTERM)
        else:
            process.send_signal(signal.SIGTERM)
        process.communicate(timeout=300)
        if not wait_for_group(process.pid):
            problems.append(f"{name}: processes still running: {processes_in_group(process.pid)}")
        if process.returncode != -signal.SIGTERM:
            problems.append(f"{name}: the batch ended with {process.returncode}")
        files = os.listdir(os.path.join(folder, "out"))
        pdfs = {f[:-4] for f in files if f.endswith(".pdf")}
        logs = {f[:-4] for f in files if f.endswith(".log")}
        left = sorted(f for f in files if not (f.endswith(".pdf") or f.endswith(".log")))
        if left:
            problems.append(f"{name}: left behind {left}")
        if len(pdfs) >= 300:
            problems.append(f"{name}: every document was made: the signal came too late to tell anything")
        broken = sorted(p for p in pdfs if not whole_pdf(os.path.join(folder, "out", p + ".pdf")))
        if broken:
            problems.append(f"{name}: PDFs qpdf rejects: {broken}")
        for stem in sorted(logs):
            log = os.path.join(folder, "out", stem + ".log")
            if stem not in pdfs or log_field(log, "Status") != "Success" or log_field(log, "Version") is None:
                problems.append(f"{name}: a run log for an unfinished record: {stem}.log {read(log)!r}")
    return problems


def worker_lost(quorlin, work):
    """A worker killed in the middle: its records are not made, so the batch
    must not end as if every record had succeeded."""
    process = start_long_batch(quorlin, work, 2)
    workers = children_of(process.pid)
    if process.poll() is not None or not workers:
        process.kill()
        process.communicate()
        return [f"the batch ended before a worker could be killed ({process.returncode})"]
    os.kill(workers[0], signal.SIGKILL)
    out, err = process.communicate(timeout=300)
    made = sum(f.endswith(".pdf") for f in os.listdir(os.path.join(work, "out")))
    if process.returncode == 0 and made < 300:
        return [f"status 0 with --exit-status though {300 - made} records were not made; summary {out!r}"]
    return []


# --- bad jobs files ------------------------------------------------------------

BAD_JOBS = [
    # (what, file, content, message after "quorlin: ", outputs made before it)
    ("no output column", "jobs.csv", b"name,n\nAda,1\n",
     "Jobs file jobs.csv, row 1: the header has no column output", []),
    ("a quoted field never closed", "jobs.csv", b'output,name\na.pdf,Ada\nb.pdf,"Bo\nc.pdf,Cy\n',
     "Jobs file jobs.csv, row 3: ", ["a.pdf"]),
    ("a quote inside an unquoted field", "jobs.csv", b'output,name\na.pdf,Ada\nb.pdf,Bo"x\nc.pdf,Cy\n',
     "Jobs file jobs.csv, row 3: ", ["a.pdf"]),
    ("a field not UTF-8", "jobs.csv", b"output,name\na.pdf,Ada\nb.pdf,B\xffo\nc.pdf,Cy\n",
     "Jobs file jobs.csv, row 3: the field name is not UTF-8", ["a.pdf"]),
    ("more fields than the header", "jobs.csv", b"output,name\na.pdf,Ada\nb.pdf,Bo,extra\nc.pdf,Cy\n",
     "Jobs file jobs.csv, row 3: 3 fields, the header has 2", ["a.pdf"]),
    ("a JSON line that is a list", "jobs.jsonl", b'{"output": "a.pdf"}\n[1, 2]\n{"output": "c.pdf"}\n',
     "Jobs file jobs.jsonl, row 2: ", ["a.pdf"]),
    ("a JSON line cut short", "jobs.jsonl", b'{"output": "a.pdf"}\n{"output": "b.pdf", "name":\n{"output": "c.pdf"}\n',
     "Jobs file jobs.jsonl, row 2: ", ["a.pdf"]),
    ("a JSON line not UTF-8", "jobs.jsonl", b'{"output": "a.pdf"}\n{"output": "b.pdf", "name": "B\xffo"}\n'
     b'{"output": "c.pdf"}\n', "Jobs file jobs.jsonl, row 2: ", ["a.pdf"]),
    ("no jobs file", "missing.csv", None, "Unable to open jobs file missing.csv: ", []),
]


def bad_jobs_files(quorlin, work):
    problems = []
    for (label, jobs, content, message, made), workers in [(b, w) for b in BAD_JOBS for w in (1, 2)]:
        name = f"{label}, -j {workers}"
        folder = os.path.join(work, f"b{[b[0] for b in BAD_JOBS].index(label)}-{workers}")
        os.mkdir(folder)
        write_files(folder, FILES)
        if content is not None:
            write_files(folder, {jobs: content})
        r = run(quorlin, ["--exit-status", "-j", str(workers), "--batch", jobs, "t.qs"], folder)
        lines = r.stderr.decode(errors="replace").splitlines()
        # A message that ends in ": " is followed by the reader's own words.
        told = lines[0] if len(lines) == 1 else ""
        right = told.startswith("quorlin: " + message) if message.endswith(": ") else told == "quorlin: " + message
        if r.returncode != 2 or not right:
            problems.append(f"{name}: status {r.returncode}, stderr {lines}")
        pdfs = sorted(f for f in os.listdir(folder) if f.endswith(".pdf"))
        if pdfs != made or not all(whole_pdf(os.path.join(folder, p)) for p in pdfs):
            problems.append(f"{name}: made {pdfs}, expected {made}")
        if content is not None and summary_of(r.stdout) != (len(made), 0):
            problems.append(f"{name}: summary {r.stdout!r}")
    return problems


# --- standard input ------------------------------------------------------------

STDIN_RECORDS = [
    {"output": "a.pdf", "name": "Ada"},
    {"output": "b.pdf", "input": "other.qs", "x": Num("41")},
    {"output": "c.pdf", "name": "Cy"},
]


def standard_input(quorlin, work):
    problems = []
    for kind, workers in (("csv", 1), ("csv", 2), ("jsonl", 1), ("jsonl", 2)):
        name = f"{kind}, -j {workers}"
        records = STDIN_RECORDS if kind == "jsonl" else [dict(r, n="2") for r in STDIN_RECORDS]
        text = jobs_text(kind, records)
        piped = os.path.join(work, f"{kind}-{workers}-piped")
        named = os.path.join(work, f"{kind}-{workers}-named")
        for folder in (piped, named):
            os.mkdir(folder)
            write_files(folder, dict(FILES, **{f"jobs.{kind}": text}))
        r = run(quorlin, ["-j", str(workers), "--batch", "-", "t.qs"], piped, stdin=text.encode())
        if summary_of(r.stdout) != (3, 0) or r.stderr:
            problems.append(f"{name}: summary {r.stdout!r}, stderr {r.stderr!r}")
        run(quorlin, ["--batch", f"jobs.{kind}", "t.qs"], named)
        for record in records:
            made = read(os.path.join(piped, record["output"]))
            if made is None or made != read(os.path.join(named, record["output"])):
                problems.append(f"{name}: {record['output']} is not what the jobs file as a file makes")
        shown = pdf_text(os.path.join(piped, "b.pdf"))
        if ("x plus one: 42" if kind == "jsonl" else "x plus one: 411") not in shown:
            problems.append(f"{name}: b.pdf shows {shown!r}")
    return problems


# --- usage errors --------------------------------------------------------------

USAGE = [
    (["-j", "2", "t.qs", "o.pdf"], "-j needs --batch"),
    (["--shard", "0/4", "t.qs", "o.pdf"], "--shard needs --batch"),
    (["--batch", "jobs.csv", "--shard", "4/4", "t.qs"], "--shard 4/4: expected K/N with 0 <= K < N"),
    (["--batch", "jobs.csv", "--shard", "x", "t.qs"], "--shard x: expected K/N with 0 <= K < N"),
    (["--batch", "jobs.csv", "--shard", "1/0", "t.qs"], "--shard 1/0: expected K/N with 0 <= K < N"),
    (["--batch", "jobs.csv", "-j", "-1", "t.qs"], "-j -1: expected 0 to 1024"),
    (["--batch", "jobs.csv", "t.qs", "o.pdf"], "--batch takes at most one file name after the options: the template"),
    (["--list", "lines=lines.csv:number", "t.qs", "o.pdf"],
     "--list lines=lines.csv:number: a KEY joins the list to the records of a batch, which needs --batch"),
]


def usage_errors(quorlin, work):
    problems = []
    write_files(work, dict(FILES, **{"jobs.csv": "output,log\na.pdf,a.log\n"}))
    before = sorted(os.listdir(work))
    for args, message in USAGE:
        r = run(quorlin, ["--exit-status"] + args, work)
        lines = r.stderr.decode().splitlines()
        if r.returncode != 2 or lines[:1] != ["quorlin: " + message] or r.stdout:
            problems.append(f"{' '.join(args)}: status {r.returncode}, stderr {lines}, stdout {r.stdout!r}")
        if sorted(os.listdir(work)) != before:
            problems.append(f"{' '.join(args)}: wrote {sorted(set(os.listdir(work)) - set(before))}")
            for extra in set(os.listdir(work)) - set(before):
                os.remove(os.path.join(work, extra))
    return problems


# --- shared files --------------------------------------------------------------

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

SHARING = f"""VAR name = "Nobody";
VAR pic = "a.png";
NEWPAGE("A5", "");
INCLUDE("head.qs");
VAR f = LOADFONT("{DEJAVU}");
SETFONT(f, 14);
TEXT(40, 500, "LEFT", "Καλημέρα " + name);
PICTURE(40, 300, pic);
PICTURE(200, 300, "b.jpg");
"""

HEAD = 'TEXT(40, 560, "LEFT", "Shared heading");\n'


def shared_files_fixtures():
    return {"t.qs": SHARING, "head.qs": HEAD, "a.png": fixtures.png("rgba", 24, 16),
            "c.png": fixtures.png("palette-trns", 20, 20), "b.jpg": fixtures.jpeg("rgb", 24, 16)}


def shared_files(quorlin, work):
    problems = []
    names = ["Ada", "Ελένη", "Дмитрий", "Ngọc", "Zoë", "Łucja"]
    records = [{"output": f"out/{k}.pdf", "name": n, "pic": "c.png" if k % 3 == 2 else "a.png"}
               for k, n in enumerate(names)]
    made = {}
    for label, workers, env in (("-j 1", 1, {}), ("-j 2", 2, {}), ("sharing off", 1, {"QUORLIN_SHARING": "off"})):
        folder = os.path.join(work, label.replace(" ", "-"))
        os.makedirs(os.path.join(folder, "out"))
        write_files(folder, dict(shared_files_fixtures(), **{"jobs.csv": csv_text(records)}))
        r = subprocess.run([quorlin, "-j", str(workers), "--batch", "jobs.csv", "t.qs"], cwd=folder,
                           capture_output=True, timeout=300, env=dict(os.environ, **env))
        if summary_of(r.stdout) != (len(records), 0) or r.stderr:
            problems.append(f"{label}: summary {r.stdout!r}, stderr {r.stderr!r}")
        made[label] = {rec["output"]: read(os.path.join(folder, rec["output"])) for rec in records}
    alone = os.path.join(work, "alone")
    os.makedirs(os.path.join(alone, "out"))
    write_files(alone, shared_files_fixtures())
    for record in records:
        run(quorlin, ["-D", f"name={record['name']}", "-D", f"pic={record['pic']}", "t.qs", record["output"]], alone)
        expected = read(os.path.join(alone, record["output"]))
        if not expected or "Καλημέρα " + record["name"] not in pdf_text(os.path.join(alone, record["output"])):
            problems.append(f"{record['output']}: the separate run did not make it")
            continue
        for label, outputs in made.items():
            if outputs[record["output"]] != expected:
                problems.append(f"{label}: {record['output']} differs from a separate run's")
    return problems


# --- changed files ---------------------------------------------------------------

def wait_for(path, seconds=60):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if os.path.exists(path):
            return True
        time.sleep(0.02)
    return False


CHANGES = [
    # (what changes, the file, how)
    ("the font", "font.ttf",
     lambda folder: shutil.copyfile(DEJAVU.replace("Sans.ttf", "Sans-Bold.ttf"), os.path.join(folder, "font.ttf"))),
    ("the picture", "a.png", lambda folder: write_files(folder, {"a.png": fixtures.png("gray", 24, 16)})),
    ("the included script", "head.qs", lambda folder: write_files(folder, {"head.qs": 'TEXT(40, 560, "LEFT", "New");\n'})),
]


def changed_files(quorlin, work):
    problems = []
    template = SHARING.replace(DEJAVU, "font.ttf")
    for what, name, change in CHANGES:
        folder = os.path.join(work, name.replace(".", "-"))
        os.makedirs(os.path.join(folder, "out"))
        write_files(folder, dict(shared_files_fixtures(), **{"t.qs": template}))
        shutil.copyfile(DEJAVU, os.path.join(folder, "font.ttf"))
        batch = subprocess.Popen([quorlin, "--diagnostics=json", "--batch", "-", "t.qs"], cwd=folder,
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            batch.stdin.write(b"output,name\r\nout/0.pdf,Ada\r\n")
            batch.stdin.flush()
            # In place, and its result told, while the jobs are still open.
            if not wait_for(os.path.join(folder, "out", "0.pdf")):
                problems.append(f"{what}: the first record was not put in place before the next job came")
            ready, _, _ = select.select([batch.stderr], [], [], 30)
            first = json.loads(os.read(batch.stderr.fileno(), 65536).decode().splitlines()[0]) if ready else None
            if not first or first.get("index") != 0 or first.get("status") != "success":
                problems.append(f"{what}: first result {first!r}")
            time.sleep(0.02)  # a modification time that differs at any file system's resolution
            change(folder)
            stdout, stderr = batch.communicate(input=b"out/1.pdf,Bea\r\nout/2.pdf,Cy\r\n", timeout=120)
        finally:
            if batch.poll() is None:
                batch.kill()
                batch.wait()
        results = results_of(stderr)
        message = f"Input file '{name}' changed while it was read"
        for index in (1, 2):
            got = results.get(index, [{}])[0]
            if got.get("status") != "failed" or message not in got.get("error", ""):
                problems.append(f"{what}: record {index} {got!r}, expected to fail with {message!r}")
            if os.path.exists(os.path.join(folder, "out", f"{index}.pdf")):
                problems.append(f"{what}: out/{index}.pdf was made")
        if summary_of(stdout) != (3, 2):
            problems.append(f"{what}: summary {stdout!r}")
        if not whole_pdf(os.path.join(folder, "out", "0.pdf")):
            problems.append(f"{what}: out/0.pdf is not whole")
    return problems


# --- joined lists --------------------------------------------------------------

INVOICE = """VAR number = "";
VAR customer = "";
VAR line_cents = 0;
VAR total = 0;
VAR lines = 0;
NEWPAGE("A4", "");
VAR y = 800;
TEXT(50, y, "LEFT", "Invoice " + number + " for " + customer);
EACH("lines", "line.qs", "line");
TEXT(50, 100, "LEFT", "Total " + AMOUNT(total, 2) + " in " + lines + " lines");
"""

LINE = """y = y - 14;
TEXT(50, y, "LEFT", "Line " + line_index + " of " + line_count + ": " + line_sku + " " + AMOUNT(line_cents, 2));
total = total + line_cents;
lines = lines + 1;
"""

# Each line carries a note of 4 KB that the template never prints: a batch
# that held the whole list file would grow by megabytes from 100 invoices
# to 1,000.
NOTE = "n" * 4096


def invoice_lines(k):
    """The lines of invoice k: k % 4 of them, each its own sku and cents."""
    return [{"number": f"2027-{k:04d}", "sku": f"K{k}-{j}", "cents": str(k * 10 + j), "note": NOTE}
            for j in range(1, k % 4 + 1)]


def invoice_text(k):
    """The texts invoice k shows, a line each (as pdftotext reads them, blank lines left out)."""
    rows = invoice_lines(k)
    shown = [f"Invoice 2027-{k:04d} for Customer {k}"]
    shown += [f"Line {j} of {len(rows)}: {row['sku']} {int(row['cents']) // 100}.{int(row['cents']) % 100:02d}"
              for j, row in enumerate(rows, 1)]
    total = sum(int(row["cents"]) for row in rows)
    return shown + [f"Total {total // 100}.{total % 100:02d} in {len(rows)} lines"]


def shown_strings(path):
    """The texts a PDF shows with Tj, in the order of its content streams: a
    quick look at every page of many documents, where pdftotext reads a sample."""
    data = read(path) or b""
    found = []
    for m in re.finditer(rb"stream\r?\n(.*?)endstream", data, re.S):
        try:
            content = zlib.decompress(m.group(1))
        except zlib.error:
            continue
        found += [t.decode("latin-1") for t in re.findall(rb"\(((?:[^()\\]|\\.)*)\) Tj", content)]
    return found


def invoice_jobs(folder, count):
    """jobs.csv and lines.csv for invoices 1 to count, the lines in the jobs' order."""
    jobs = [{"output": f"out/{k}.pdf", "number": f"2027-{k:04d}", "customer": f"Customer {k}"}
            for k in range(1, count + 1)]
    lines = [row for k in range(1, count + 1) for row in invoice_lines(k)]
    os.makedirs(os.path.join(folder, "out"))
    write_files(folder, {"t.qs": INVOICE, "line.qs": LINE, "jobs.csv": csv_text(jobs), "lines.csv": csv_text(lines)})


def invoice_batch(quorlin, folder, workers):
    """(the run, its peak resident memory in kilobytes) of a batch of the invoices in folder."""
    rss = os.path.join(folder, "rss")
    r = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss, quorlin, "--exit-status", "-j", str(workers),
                        "--list", "lines=lines.csv:number", "--batch", "jobs.csv", "t.qs"],
                       cwd=folder, capture_output=True, timeout=600)
    return r, int(read(rss).split()[-1])


# (what, the lines as invoice and sku, the message after "quorlin: List file lines.csv, ", the invoices
# made and the skus each shows)
JOINED_FAULTS = [
    # Invoice 3 is not made: more of its lines might come after the misplaced one.
    ("a line after the invoices of its number", [(1, "a"), (2, "b"), (3, "c"), (2, "d"), (4, "e")],
     "row 5: number 2027-0002 comes after the records with that number: the rows must be in the jobs' order",
     {1: ["a"], 2: ["b"]}),
    ("a line of a number no record has", [(1, "a"), (3, "c"), (5, "e"), (9, "z")],
     "row 5: no record has number 2027-0009 (or the rows are not in the jobs' order)",
     {1: ["a"], 2: [], 3: ["c"], 4: [], 5: ["e"]}),
    ("a header without the column", None, "row 1: the header has no column number", {}),
]


def joined_lists(quorlin, work):
    problems = []
    # 1,000 invoices with one worker and with two, and 100 for the memory they take.
    peaks = {}
    for count, workers in ((1000, 1), (1000, 2), (100, 1)):
        name = f"{count} invoices, -j {workers}"
        folder = os.path.join(work, f"{count}-{workers}")
        invoice_jobs(folder, count)
        r, peaks[name] = invoice_batch(quorlin, folder, workers)
        if r.returncode != 0 or summary_of(r.stdout) != (count, 0) or r.stderr:
            problems.append(f"{name}: status {r.returncode}, summary {r.stdout!r}, stderr {r.stderr[:300]!r}")
        if count == 100:
            continue
        # Every invoice shows its own lines and total; a sample as pdftotext reads it.
        sample = set(range(1, count + 1, 53)) | {4, 8, count - 1, count}
        for k in range(1, count + 1):
            path = os.path.join(folder, "out", f"{k}.pdf")
            if shown_strings(path) != invoice_text(k):
                problems.append(f"{name}: out/{k}.pdf shows {shown_strings(path)}, expected {invoice_text(k)}")
            elif k in sample and [line for line in pdf_text(path).splitlines() if line.strip()] != invoice_text(k):
                problems.append(f"{name}: out/{k}.pdf reads as {pdf_text(path)!r}, expected {invoice_text(k)}")
    if not scenarios.sanitized and peaks["1000 invoices, -j 1"] - peaks["100 invoices, -j 1"] >= 2048:
        problems.append(f"peak memory {peaks['1000 invoices, -j 1']} KB for 1,000 invoices, "
                        f"{peaks['100 invoices, -j 1']} KB for 100")

    # The same lines in the jobs themselves, as arrays of JSON Lines records: the same invoices.
    folder = os.path.join(work, "jsonl")
    invoice_jobs(folder, 8)
    write_files(folder, {"jobs.jsonl": "".join(json.dumps(
        {"output": f"out/{k}.pdf", "number": f"2027-{k:04d}", "customer": f"Customer {k}",
         "lines": [dict(row, cents=int(row["cents"])) for row in invoice_lines(k)]}) + "\n" for k in range(1, 9))})
    r = run(quorlin, ["--batch", "jobs.jsonl", "t.qs"], folder)
    if summary_of(r.stdout) != (8, 0) or r.stderr:
        problems.append(f"JSON Lines arrays: summary {r.stdout!r}, stderr {r.stderr[:300]!r}")
    for k in range(1, 9):
        if shown_strings(os.path.join(folder, "out", f"{k}.pdf")) != invoice_text(k):
            problems.append(f"JSON Lines arrays: out/{k}.pdf shows {shown_strings(os.path.join(folder, 'out', f'{k}.pdf'))}")

    for (label, rows, message, made), workers in [(f, w) for f in JOINED_FAULTS for w in (1, 2)]:
        name = f"{label}, -j {workers}"
        folder = os.path.join(work, f"f{[f[0] for f in JOINED_FAULTS].index(label)}-{workers}")
        invoice_jobs(folder, 5)
        write_files(folder, {"lines.csv": "num,sku,cents\r\n1,a,1\r\n" if rows is None else csv_text(
            [{"number": f"2027-{k:04d}", "sku": sku, "cents": "1"} for k, sku in rows])})
        r = run(quorlin, ["--exit-status", "-j", str(workers), "--list", "lines=lines.csv:number", "--batch",
                          "jobs.csv", "t.qs"], folder)
        told = r.stderr.decode(errors="replace").splitlines()
        if r.returncode != 2 or told != ["quorlin: List file lines.csv, " + message]:
            problems.append(f"{name}: status {r.returncode}, stderr {told}")
        pdfs = sorted(int(f[:-4]) for f in os.listdir(os.path.join(folder, "out")) if f.endswith(".pdf"))
        if pdfs != sorted(made) or summary_of(r.stdout) != (len(made), 0):
            problems.append(f"{name}: made {pdfs}, expected {sorted(made)}; summary {r.stdout!r}")
        for k in pdfs:
            n = len(made[k])
            want = ([f"Invoice 2027-{k:04d} for Customer {k}"] + [f"Line {j} of {n}: {sku} 0.01" for j, sku in
                                                                  enumerate(made[k], 1)]
                    + [f"Total 0.{n:02d} in {n} lines"])
            if shown_strings(os.path.join(folder, "out", f"{k}.pdf")) != want:
                problems.append(f"{name}: out/{k}.pdf shows {shown_strings(os.path.join(folder, 'out', f'{k}.pdf'))}")
    return problems


if __name__ == "__main__":
    sys.exit(scenarios.main((("failing_records", failing_records), ("same_as_one_run", same_as_one_run),
                             ("shards", shards), ("signals", signals), ("worker_lost", worker_lost),
                             ("bad_jobs_files", bad_jobs_files), ("standard_input", standard_input),
                             ("usage_errors", usage_errors), ("shared_files", shared_files),
                             ("changed_files", changed_files), ("joined_lists", joined_lists)),
                            "quorlin-batch-", (OSError, subprocess.SubprocessError, ValueError)))
