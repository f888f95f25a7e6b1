#!/usr/bin/env python3
"""Faults that reach the program from outside, each run with the real
quorlin binary in a fresh folder:

  full disk     the save fails on a full file system (a small tmpfs that
                the test mounts itself; skipped where mounting is not
                allowed), also when only the last buffer does not fit
  special       the output is a symbolic link, a chain of links, a FIFO,
                a null or full device, or a link to standard output as
                /dev/stdout is (nodes and links the test makes itself)
  same file     the output is one of the run's inputs, through a link
  long names    output names of 255 bytes and paths of 4095 bytes
  signals       SIGINT, SIGTERM and SIGHUP arrive during a long save
  modes         a replaced output keeps its permission bits
  huge script   a script of 4 GiB - 1 bytes (a sparse file)
  long texts    building a long text does not map and unmap memory for
                every copy (counted with strace; not under the sanitizers,
                whose allocator is another)

Usage: system_faults.py --quorlin BIN [--sanitized] [--only NAME]
"""

import argparse
import os
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GEN = os.path.join(REPO, "bench", "gen_scripts.py")
SCRIPT = b'NEWPAGE("A4", "");\nTEXT(50, 800, "LEFT", "saved");\n'
OLD = b"OLD OUTPUT\n"


def generate(kind, pages, path):
    subprocess.run([sys.executable, GEN, kind, str(pages), path], check=True, capture_output=True)


def compile_(quorlin, args, cwd, timeout=600, **kw):
    """The finished run; a run that does not end in time is killed and
    leaves no log of its own."""
    try:
        return subprocess.run([quorlin] + args, cwd=cwd, capture_output=True, timeout=timeout, **kw)
    except subprocess.TimeoutExpired:
        for log in ("run.log",):
            if os.path.exists(os.path.join(cwd, log)):
                os.remove(os.path.join(cwd, log))
        return subprocess.CompletedProcess(args, None, b"", b"timed out")


def status(folder, log="run.log"):
    """(first line, error description) of a run log."""
    try:
        with open(os.path.join(folder, log), encoding="latin-1") as f:
            lines = f.read().split("\n")
    except OSError:
        return ("<no log>", "")
    return (lines[0], lines[3][len("Error Description: "):] if len(lines) > 3 else "")


def whole_pdf(path, cwd=None):
    return subprocess.run(["qpdf", "--check", path], capture_output=True, cwd=cwd).returncode == 0


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data, mode=None):
    with open(path, "wb") as f:
        f.write(data)
    if mode is not None:
        os.chmod(path, mode)


def others(folder, expected):
    """Files in the folder besides the expected ones (a left temporary file)."""
    return sorted(set(os.listdir(folder)) - set(expected))


# --- full disk ---------------------------------------------------------------

def full_disk(quorlin, work):
    errors = []
    script = os.path.join(work, "main.qs")
    generate("mixed", 200, script)
    r = compile_(quorlin, [script, os.path.join(work, "roomy.pdf")], work)
    size = os.path.getsize(os.path.join(work, "roomy.pdf"))
    pages = -(-size // 4096)
    disk = os.path.join(work, "disk")
    os.mkdir(disk)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=2m", "tmpfs", disk], capture_output=True).returncode:
        print("full disk: skipped, this machine does not allow mounting a tmpfs")
        return []
    try:
        # (what is free for the new file, in 4 KiB pages; whether the save fits)
        for label, free, fits in (("no room", 1, False), ("all but the last buffer", pages - 1, False),
                                  ("exactly enough", pages, True)):
            for name in os.listdir(disk):
                os.remove(os.path.join(disk, name))
            write(os.path.join(disk, "out.pdf"), OLD)
            st = os.statvfs(disk)
            filler = st.f_bavail * st.f_frsize - free * 4096
            write(os.path.join(disk, "filler"), bytes(filler))
            compile_(quorlin, [script, os.path.join(disk, "out.pdf"), "run.log"], work)
            outcome = status(work)
            if fits:
                if outcome[0] != "Status: Success" or read(os.path.join(disk, "out.pdf")) != read(
                        os.path.join(work, "roomy.pdf")):
                    errors.append(f"full disk, {label}: {outcome}, output not the whole PDF")
            else:
                if outcome != ("Status: Failed", "Unable to save output to file"):
                    errors.append(f"full disk, {label}: {outcome}")
                if read(os.path.join(disk, "out.pdf")) != OLD:
                    errors.append(f"full disk, {label}: the older output was replaced")
            left = others(disk, ["out.pdf", "filler"])
            if left:
                errors.append(f"full disk, {label}: left behind {left}")
    finally:
        subprocess.run(["umount", disk])
    return errors


# --- special outputs ---------------------------------------------------------

def special_outputs(quorlin, work):
    errors = []
    write(os.path.join(work, "main.qs"), SCRIPT)

    def run(output, **kw):
        return compile_(quorlin, ["main.qs", output, "run.log"], work, **kw)

    # A link: the target is replaced, the link stays.
    write(os.path.join(work, "real.pdf"), OLD)
    os.symlink("real.pdf", os.path.join(work, "link.pdf"))
    run("link.pdf")
    if status(work)[0] != "Status: Success" or not os.path.islink(os.path.join(work, "link.pdf")) \
            or not whole_pdf(os.path.join(work, "real.pdf")):
        errors.append(f"symbolic link: {status(work)}, link kept {os.path.islink(os.path.join(work, 'link.pdf'))}")

    # A chain of links ending in a file that does not exist yet, in a subfolder.
    os.mkdir(os.path.join(work, "sub"))
    os.symlink("b.pdf", os.path.join(work, "a.pdf"))
    os.symlink("sub/c.pdf", os.path.join(work, "b.pdf"))
    run("a.pdf")
    if status(work)[0] != "Status: Success" or not whole_pdf(os.path.join(work, "sub", "c.pdf")) \
            or not os.path.islink(os.path.join(work, "a.pdf")) or not os.path.islink(os.path.join(work, "b.pdf")):
        errors.append(f"chain of links: {status(work)}")

    # A FIFO is written into; it stays a FIFO.
    fifo = os.path.join(work, "pipe")
    os.mkfifo(fifo)
    received = []
    reader = threading.Thread(target=lambda: received.append(read(fifo)), daemon=True)
    reader.start()
    run("pipe")
    reader.join(30)
    if reader.is_alive():  # the program never wrote into the FIFO: release the reader
        os.close(os.open(fifo, os.O_WRONLY | os.O_NONBLOCK))
        reader.join(5)
    if status(work)[0] != "Status: Success" or not received or not received[0].startswith(b"%PDF-") \
            or not received[0].endswith(b"%%EOF\n") or not stat.S_ISFIFO(os.lstat(fifo).st_mode):
        errors.append(f"FIFO: {status(work)}, {len(received[0]) if received else 0} bytes read")

    # Devices are written into, never replaced. The test makes its own nodes
    # (a program that replaced them must not harm the machine's /dev).
    try:
        os.mknod(os.path.join(work, "null"), 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        os.mknod(os.path.join(work, "full"), 0o666 | stat.S_IFCHR, os.makedev(1, 7))
    except PermissionError:
        print("special: device outputs skipped, this user may not make device nodes")
    else:
        run("null")
        after = os.lstat(os.path.join(work, "null"))
        if status(work)[0] != "Status: Success" or not stat.S_ISCHR(after.st_mode) \
                or after.st_rdev != os.makedev(1, 3):
            errors.append(f"a null device: {status(work)}")
        run("full")
        if status(work) != ("Status: Failed", "Unable to save output to file") \
                or not stat.S_ISCHR(os.lstat(os.path.join(work, "full")).st_mode):
            errors.append(f"a full device: {status(work)}")

    # A link to standard output, as /dev/stdout is: the PDF goes to standard
    # output and the link stays.
    os.symlink("/proc/self/fd/1", os.path.join(work, "stdout"))
    r = run("stdout")
    if status(work)[0] != "Status: Success" or b"%PDF-1.3" not in r.stdout or b"%%EOF" not in r.stdout \
            or not os.path.islink(os.path.join(work, "stdout")):
        errors.append(f"standard output: {status(work)}")

    # The output may not be an input, not even through a link.
    os.symlink("main.qs", os.path.join(work, "script-link"))
    run("script-link")
    if status(work) != ("Status: Failed", "Unable to save output to file: it is the input file 'main.qs'") \
            or read(os.path.join(work, "main.qs")) != SCRIPT:
        errors.append(f"output through a link to the input: {status(work)}")
    return errors


# --- long names --------------------------------------------------------------

def long_names(quorlin, work):
    errors = []
    write(os.path.join(work, "main.qs"), SCRIPT)
    for length in (249, 255):
        name = "n" * (length - 4) + ".pdf"
        write(os.path.join(work, name), OLD)
        compile_(quorlin, ["main.qs", name, "run.log"], work)
        if status(work)[0] != "Status: Success" or not whole_pdf(os.path.join(work, name)):
            errors.append(f"name of {length} bytes: {status(work)}")
        os.remove(os.path.join(work, name))
    # Paths of 4089 and 4095 bytes: folders of 200 bytes, then a name that fills up.
    for total in (4089, 4095):
        parts = []
        while len("/".join(parts)) + 1 + 200 + 1 + 10 < total:
            parts.append(("d%d" % len(parts)).ljust(200, "d"))
        folder = "/".join(parts)
        name = "x" * (total - len(folder) - 1 - 4) + ".pdf"
        path = folder + "/" + name
        assert len(path) == total and len(name) <= 255
        os.makedirs(os.path.join(work, folder), exist_ok=True)
        compile_(quorlin, ["main.qs", path, "run.log"], work)
        if status(work)[0] != "Status: Success" or not whole_pdf(path, cwd=work):
            errors.append(f"path of {total} bytes: {status(work)}")
        left = others(os.path.join(work, folder), [name])
        if left:
            errors.append(f"path of {total} bytes: left behind {left}")
        top = os.open(work, os.O_RDONLY)  # the whole path is too long to name from the root
        try:
            os.remove(path, dir_fd=top)
        except FileNotFoundError:
            pass
        finally:
            os.close(top)
    return errors


# --- signals during the save -------------------------------------------------

def saving(pid, folder):
    """Whether the process is writing a file of the folder (the save): it
    has one open besides its script."""
    try:
        for fd in os.listdir(f"/proc/{pid}/fd"):
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
            if target.startswith(folder + "/") and target != folder + "/main.qs":
                return True
    except OSError:
        pass
    return False


def signals(quorlin, work):
    errors = []
    generate("mixed", 4000, os.path.join(work, "main.qs"))
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        write(os.path.join(work, "out.pdf"), OLD)
        process = subprocess.Popen([quorlin, "main.qs", "out.pdf", "run.log"], cwd=work,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        sent = False
        while process.poll() is None:
            if saving(process.pid, work):
                process.send_signal(sig)
                sent = True
                break
            time.sleep(0.002)
        process.wait(600)
        name = signal.Signals(sig).name
        if not sent:
            errors.append(f"{name}: the save was never seen running")
        elif process.returncode != -sig:
            errors.append(f"{name}: the run ended with {process.returncode}")
        if read(os.path.join(work, "out.pdf")) != OLD:
            errors.append(f"{name}: the older output was replaced")
        if others(work, ["main.qs", "out.pdf"]):
            errors.append(f"{name}: left behind {others(work, ['main.qs', 'out.pdf'])}")
    return errors


# --- permission bits ---------------------------------------------------------

def modes(quorlin, work):
    errors = []
    write(os.path.join(work, "main.qs"), SCRIPT)
    for mode in (0o600, 0o640, 0o604, 0o755):
        write(os.path.join(work, "out.pdf"), OLD, mode)
        compile_(quorlin, ["main.qs", "out.pdf", "run.log"], work)
        found = stat.S_IMODE(os.stat(os.path.join(work, "out.pdf")).st_mode)
        if status(work)[0] != "Status: Success" or found != mode:
            errors.append(f"mode {mode:o}: {status(work)}, mode now {found:o}")
    os.remove(os.path.join(work, "out.pdf"))
    compile_(quorlin, ["main.qs", "out.pdf", "run.log"], work, preexec_fn=lambda: os.umask(0o027))
    found = stat.S_IMODE(os.stat(os.path.join(work, "out.pdf")).st_mode)
    if found != 0o640:
        errors.append(f"new output under umask 027: mode {found:o}, not 640")
    return errors


# --- a script of 4 GiB - 1 bytes ----------------------------------------------

def huge_script(quorlin, work):
    errors = []
    with open(os.path.join(work, "big.qs"), "wb") as f:
        f.truncate(4294967295)
    write(os.path.join(work, "main.qs"), b'INCLUDE("big.qs");\n')
    for args, message in ((["big.qs"], "Unable to open input file big.qs"),
                          (["main.qs"], "Unable to open input file 'big.qs'")):
        compile_(quorlin, args + ["out.pdf", "run.log"], work, timeout=120)
        if status(work) != ("Status: Failed", message):
            errors.append(f"4 GiB - 1 bytes, {args[0]}: {status(work)}")
    return errors


# --- long texts and the allocator --------------------------------------------

def long_texts(quorlin, work, sanitized):
    if sanitized:
        print("long texts: skipped under the sanitizers (their allocator is not glibc's)")
        return []
    if subprocess.run(["which", "strace"], capture_output=True).returncode:
        return ["long texts: strace is missing (tools/setup installs it)"]
    lines = ['VAR s = "";'] + ['s = s + "xxxxxxxxxx";'] * 32000
    lines.append('NEWPAGE("A4", ""); TEXT(10, 10, "LEFT", TEXTCLIP(s, 100));')
    write(os.path.join(work, "main.qs"), "\n".join(lines).encode() + b"\n")
    trace = os.path.join(work, "trace")
    subprocess.run(["strace", "-f", "-e", "trace=munmap", "-o", trace, quorlin, "main.qs", "out.pdf", "run.log"],
                   cwd=work, capture_output=True, timeout=600)
    with open(trace) as f:
        unmaps = sum(1 for line in f if "munmap(" in line)
    if status(work)[0] != "Status: Success" or unmaps > 200:
        return [f"long texts: {status(work)}, {unmaps} munmap calls for 32,000 concatenations"]
    return []


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quorlin", required=True)
    parser.add_argument("--sanitized", action="store_true")
    parser.add_argument("--only", default="")
    options = parser.parse_args()
    quorlin = os.path.abspath(options.quorlin)
    scenarios = [("full disk", full_disk), ("special", special_outputs), ("long names", long_names),
                 ("signals", signals), ("modes", modes), ("huge script", huge_script),
                 ("long texts", lambda q, w: long_texts(q, w, options.sanitized))]
    failed = 0
    for name, check in scenarios:
        if options.only and options.only != name:
            continue
        with tempfile.TemporaryDirectory(prefix="quorlin-faults-") as work:
            errors = check(quorlin, work)
        for e in errors:
            print(f"FAIL {name}: {e}")
        failed += 1 if errors else 0
        print(f"{name}: {'failed' if errors else 'passed'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
