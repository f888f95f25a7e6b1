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
  modes         a replaced output keeps its permission bits, set-user-ID,
                set-group-ID and sticky bits among them
  huge script   a script of 4 GiB - 1 bytes (a sparse file)
  long texts    building a long text does not map and unmap memory for
                every copy (counted with strace; not under the sanitizers,
                whose allocator is another)
  planted       a link or FIFO that another user (nobody) put in a sticky
                world-writable folder is refused unless it belongs to the
                running user or the folder's owner, whatever the kernel's
                protected_symlinks and protected_fifos say (root only)
  log names     a run log named as the script, an included script, a font,
                a picture or the output is not written
  changed inputs  a script or included script cut or rewritten while it
                is read fails the run; a font cut after it was loaded
                changes no byte of the PDF
  script memory a script of 100 MB, run or included, takes flat memory
                (not under the sanitizers)
  exhausted     too little address space (not under the sanitizers), too
                few descriptors, a file size limit: a failed run with a
                log, never a kill or a silently missing picture
  standard streams  /dev/stdout or /dev/stderr as the output, a file
                (also opened to append) or a pipe: exactly the PDF there,
                the console text on the other stream
  no proc       without /proc (an empty tmpfs over it in a mount namespace
                of the run's own; skipped where that is not allowed, and
                under the sanitizers, whose runtime needs /proc): paths of
                4095 bytes
  no proc signals  without /proc, every catchable signal that ends a
                process arrives during a long save
  no temp folder  TMPDIR naming no folder changes no save
  long single texts  one TEXT of 64 KiB and more prints whole
  owners        a run of root that replaces another user's output keeps
                its owner and group (root only)

Usage: system_faults.py --quorlin BIN [--sanitized] [--only NAME]
"""

import argparse
import os
import resource
import signal
import stat
import struct
import subprocess
import sys
import threading
import time
import zlib

from scenarios import run_scenarios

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
    errors += long_paths(lambda path: compile_(quorlin, ["main.qs", path, "run.log"], work), work, "")
    return errors


def long_paths(run, work, where):
    """Paths of 4089 and 4095 bytes, one with a name of 5 bytes (a name for a
    temporary file beside it is longer): folders of 200 bytes and what is
    left, then the name; run(path) compiles main.qs into the path, relative
    to work."""
    errors = []
    for total, length in ((4089, 100), (4095, 100), (4095, 5)):
        parts = []
        rest = total - 1 - length
        while rest > 0:
            size = min(200, rest) if rest - 200 != 1 else 199  # no empty part after the last slash
            parts.append(("d%d" % len(parts)).ljust(size, "d")[:size])
            rest -= size + 1
        folder = "/".join(parts)
        name = "x" * (length - 4) + ".pdf"
        path = folder + "/" + name
        assert len(path) == total and all(0 < len(part) <= 255 for part in path.split("/")), (total, length)
        label = f"path of {total} bytes, name of {length}{where}"
        # The folder is made and read one step at a time: with the work
        # folder in front, its path is too long to name.
        fd = os.open(work, os.O_RDONLY | os.O_DIRECTORY)
        for part in parts:
            try:
                os.mkdir(part, dir_fd=fd)
            except FileExistsError:
                pass
            inner = os.open(part, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
            os.close(fd)
            fd = inner
        try:
            run(path)
            if status(work)[0] != "Status: Success" or not whole_pdf(path, cwd=work):
                errors.append(f"{label}: {status(work)}")
            left = sorted(set(os.listdir(fd)) - {name})
            if left:
                errors.append(f"{label}: left behind {left}")
            try:
                os.remove(name, dir_fd=fd)
            except FileNotFoundError:
                pass
        finally:
            os.close(fd)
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
    return signals_during_save([quorlin], work, (signal.SIGINT, signal.SIGTERM, signal.SIGHUP), "")


def no_core():
    """No core file (SIGQUIT and SIGXCPU dump one) in the folder of the run."""
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def signals_during_save(command, work, sigs, where):
    """Each signal, sent while command (which runs quorlin in its own process)
    saves a long document, ends the run by that signal; the older output
    stays and nothing is left in the folder."""
    errors = []
    generate("mixed", 4000, os.path.join(work, "main.qs"))
    for sig in sigs:
        write(os.path.join(work, "out.pdf"), OLD)
        process = subprocess.Popen(command + ["main.qs", "out.pdf", "run.log"], cwd=work,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=no_core)
        sent = False
        while process.poll() is None:
            if saving(process.pid, work):
                process.send_signal(sig)
                sent = True
                break
            time.sleep(0.002)
        process.wait(600)
        name = signal.Signals(sig).name + where
        if not sent:
            errors.append(f"{name}: the save was never seen running")
        elif process.returncode != -sig:
            errors.append(f"{name}: the run ended with {process.returncode}")
        if read(os.path.join(work, "out.pdf")) != OLD:
            errors.append(f"{name}: the older output was replaced")
        left = others(work, ["main.qs", "out.pdf"])
        if left:
            errors.append(f"{name}: left behind {left}")
        for extra in left:  # each signal is judged on its own
            os.remove(os.path.join(work, extra))
    return errors


# --- permission bits ---------------------------------------------------------

def modes(quorlin, work):
    errors = []
    write(os.path.join(work, "main.qs"), SCRIPT)
    for mode in (0o600, 0o640, 0o604, 0o755, 0o4755, 0o2755, 0o1644, 0o6755):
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


# --- files planted by another user --------------------------------------------

NOBODY = 65534
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
REFUSED = ("Status: Failed", "Unable to save output to file")


def as_nobody(args, cwd):
    """Runs a command as nobody (user and group 65534, no other groups)."""
    subprocess.run(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"] + args,
                   cwd=cwd, check=True, capture_output=True)


def drain(fd):
    """What the non-blocking reading end of a FIFO holds."""
    data = b""
    while True:
        try:
            chunk = os.read(fd, 65536)
        except BlockingIOError:
            return data
        if not chunk:
            return data
        data += chunk


def through_fifo(fifo, run):
    """What run() writes into the FIFO. The reader is open before the run
    and never blocks, so the run cannot hang on the FIFO whatever it does
    (a small PDF fits in the pipe's buffer)."""
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    try:
        run()
        return drain(reader)
    finally:
        os.close(reader)


def pdf_bytes(data, work):
    """Whether data is exactly one whole PDF."""
    if not data.startswith(b"%PDF-") or not data.endswith(b"%%EOF\n"):
        return False
    path = os.path.join(work, "received.pdf")
    write(path, data)
    try:
        return whole_pdf(path)
    finally:
        os.remove(path)


def planted(quorlin, work):
    """Links and FIFOs that another user put where the output is to go. In a
    sticky world-writable folder they are refused unless they belong to the
    running user or to the folder's owner (the rule the kernel's
    protected_symlinks and protected_fifos apply, which this machine may not)."""
    if os.geteuid() != 0:
        print("planted: skipped, only root may plant files as another user")
        return []
    errors = []
    os.chmod(work, 0o755)  # the other user must reach the folders below
    write(os.path.join(work, "main.qs"), SCRIPT)
    target = os.path.join(work, "target.pdf")
    for name, owner, mode in (("sticky", 0, 0o1777), ("sticky-nobody", NOBODY, 0o1777), ("open", 0, 0o777),
                              ("plain", 0, 0o755)):
        os.mkdir(os.path.join(work, name))
        os.chown(os.path.join(work, name), owner, owner)
        os.chmod(os.path.join(work, name), mode)

    def run(output, **kw):
        return compile_(quorlin, ["main.qs", output, "run.log"], work, timeout=60, **kw)

    def plant_link(folder, name, to, by_nobody):
        if by_nobody:
            as_nobody(["ln", "-s", to, name], os.path.join(work, folder))
        else:
            os.symlink(to, os.path.join(work, folder, name))
        return os.path.join(folder, name)

    # (what, folder, link by nobody, whether the link is followed)
    for number, (label, folder, by_nobody, followed) in enumerate((
            ("nobody's link in root's sticky folder", "sticky", True, False),
            ("root's link in root's sticky folder", "sticky", False, True),
            ("nobody's link in nobody's sticky folder", "sticky-nobody", True, True),
            ("root's link in nobody's sticky folder", "sticky-nobody", False, True),
            ("nobody's link in a world-writable folder without the sticky bit", "open", True, True),
    )):
        write(target, OLD)
        link = plant_link(folder, f"out{number}.pdf", target, by_nobody)
        run(link)
        if followed:
            if status(work)[0] != "Status: Success" or not whole_pdf(target):
                errors.append(f"{label}: {status(work)}, the target is not the PDF")
        else:
            if status(work) != REFUSED:
                errors.append(f"{label}: {status(work)}, not refused")
            if read(target) != OLD:
                errors.append(f"{label}: the link's target was replaced")
        if not os.path.islink(os.path.join(work, link)) or os.readlink(os.path.join(work, link)) != target:
            errors.append(f"{label}: the link is gone")

    # Root's own link in a folder of its own, to nobody's link in the sticky folder.
    write(target, OLD)
    hop = plant_link("sticky", "hop.pdf", target, True)
    chain = plant_link("plain", "chain.pdf", os.path.join(work, hop), False)
    run(chain)
    if status(work) != REFUSED or read(target) != OLD:
        errors.append(f"root's link to nobody's link in root's sticky folder: {status(work)}, "
                      f"target {'kept' if read(target) == OLD else 'replaced'}")

    # A dangling link: nothing may be created where it points.
    missing = os.path.join(work, "missing.pdf")
    dangling = plant_link("sticky", "dangling.pdf", missing, True)
    run(dangling)
    if status(work) != REFUSED or os.path.lexists(missing):
        errors.append(f"nobody's dangling link in root's sticky folder: {status(work)}, "
                      f"{'a file was created at its target' if os.path.lexists(missing) else 'nothing created'}")

    # FIFOs: (what, folder, made by nobody, umask of the run, whether it is written into)
    for number, (label, folder, by_nobody, umask, written) in enumerate((
            ("nobody's FIFO in root's sticky folder", "sticky", True, 0o022, False),
            ("nobody's FIFO in root's sticky folder under umask 077", "sticky", True, 0o077, False),
            ("root's FIFO in root's sticky folder", "sticky", False, 0o022, True),
            ("nobody's FIFO in nobody's sticky folder", "sticky-nobody", True, 0o022, True),
    )):
        fifo = os.path.join(folder, f"pipe{number}")
        if by_nobody:
            as_nobody(["mkfifo", "-m", "666", f"pipe{number}"], os.path.join(work, folder))
        else:
            os.mkfifo(os.path.join(work, fifo))
        received = through_fifo(os.path.join(work, fifo), lambda: run(fifo, umask=umask))
        if written:
            if status(work)[0] != "Status: Success" or not pdf_bytes(received, work):
                errors.append(f"{label}: {status(work)}, {len(received)} bytes read, not a whole PDF")
        elif status(work) != REFUSED or received:
            errors.append(f"{label}: {status(work)}, {len(received)} bytes written into it")
        if not stat.S_ISFIFO(os.lstat(os.path.join(work, fifo)).st_mode):
            errors.append(f"{label}: no longer a FIFO")
    left = [os.path.join(folder, name) for folder, _, names in os.walk(work) for name in names
            if name.startswith(".quorlin")]
    if left:
        errors.append(f"left behind {left}")
    return errors


# --- the run log named as an input or the output ------------------------------

def log_names(quorlin, work):
    """A run log named as one of the run's files is not written: the file
    stays as it was (or is the PDF, when it is the output of a run that
    succeeds), and the exit status stays 0."""
    errors = []
    files = {"main.qs": SCRIPT, "inc.qs": b'TEXT(50, 800, "LEFT", "included");\n', "font.ttf": read(DEJAVU),
             "seal.png": read(os.path.join(REPO, "examples", "seal.png")),
             "uses.qs": b'NEWPAGE("A4", "");\nINCLUDE("inc.qs");\nVAR f = LOADFONT("font.ttf");\n'
                        b'SETFONT(f, 12);\nTEXT(50, 700, "LEFT", "font");\nPICTURE(50, 500, "seal.png");\n',
             "bad.qs": b'NEWPAGE("A4", "");\nNOSUCHCOMMAND(1);\n'}
    for name, data in files.items():
        write(os.path.join(work, name), data)
    os.symlink("main.qs", os.path.join(work, "log-link"))
    compile_(quorlin, ["main.qs", "reference.pdf"], work)
    reference = read(os.path.join(work, "reference.pdf"))
    files["out.pdf"] = OLD
    # (what, script, log, the file that must stay as it was, or None: out.pdf is the PDF)
    for label, script, log, kept in (
            ("the script", "main.qs", "main.qs", "main.qs"),
            ("the script by another name", "main.qs", "./main.qs", "main.qs"),
            ("the script through a link", "main.qs", "log-link", "main.qs"),
            ("an included script", "uses.qs", "inc.qs", "inc.qs"),
            ("a font the run loaded", "uses.qs", "font.ttf", "font.ttf"),
            ("a picture the run placed", "uses.qs", "seal.png", "seal.png"),
            ("the output of a failed run", "bad.qs", "out.pdf", "out.pdf"),
            ("the output of a successful run", "main.qs", "out.pdf", None)):
        for name, data in files.items():
            write(os.path.join(work, name), data)
        r = compile_(quorlin, [script, "out.pdf", log], work)
        if r.returncode != 0:
            errors.append(f"log named as {label}: exit status {r.returncode}")
        if kept is None:
            if read(os.path.join(work, "out.pdf")) != reference:
                errors.append(f"log named as {label}: the output is not the PDF "
                              f"(starts {read(os.path.join(work, 'out.pdf'))[:20]!r})")
        elif read(os.path.join(work, kept)) != files[kept]:
            errors.append(f"log named as {label}: {kept} was overwritten "
                          f"(starts {read(os.path.join(work, kept))[:20]!r})")
        if not os.path.islink(os.path.join(work, "log-link")):
            errors.append(f"log named as {label}: the link to the script is gone")
    # A log that is none of them is written, also beside an output in a
    # folder, when neither is there yet (the two names differ in the folder).
    os.makedirs(os.path.join(work, "pdf"), exist_ok=True)
    for label, script, output, log, first in (
            ("a failed run, log and output in one folder", "bad.qs", "pdf/x.pdf", "pdf/x.log", "Status: Failed"),
            ("a successful run, log and output in one folder", "main.qs", "pdf/y.pdf", "pdf/y.log", "Status: Success"),
            ("a failed run, a log of the output's name elsewhere", "bad.qs", "pdf/z.pdf", "z.pdf", "Status: Failed")):
        compile_(quorlin, [script, output, log], work)
        if status(work, log)[0] != first:
            errors.append(f"{label}: the log reads {status(work, log)}")
    return errors


# --- inputs that change while the run reads them ------------------------------

def read_position(pid, path):
    """Where the process's descriptor of path stands, or None."""
    try:
        fds = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        return None
    for fd in fds:
        try:
            if os.readlink(f"/proc/{pid}/fd/{fd}") != path:
                continue
            with open(f"/proc/{pid}/fdinfo/{fd}") as f:
                for line in f:
                    if line.startswith("pos:"):
                        return int(line.split()[1])
        except OSError:
            continue
    return None


def while_reading(process, path, past, change):
    """Stops the process once it has read more than past bytes of path but
    not all of it, calls change() and lets the process go on. Whether that
    happened before the run ended."""
    size = os.path.getsize(path)
    while process.poll() is None:
        position = read_position(process.pid, path)
        if position is not None and past < position < size:
            process.send_signal(signal.SIGSTOP)
            try:
                position = read_position(process.pid, path)  # it may have read on meanwhile
                if position is not None and past < position < size:
                    change()
                    return True
            finally:
                process.send_signal(signal.SIGCONT)
        time.sleep(0.0005)
    return False


def changed_message(message, name):
    return message.startswith("Input file '") and name in message \
        and message.endswith("' changed while it was read")


def changed_inputs(quorlin, work):
    """A script or included script cut or rewritten while the run reads it
    fails the run (no PDF); a font cut after it was loaded changes nothing."""
    errors = []
    work = os.path.realpath(work)
    long = os.path.join(work, "long.qs")
    part = os.path.join(work, "part.qs")
    generate("mixed", 3000, long)
    original = read(long)
    head = len(b"".join(original.splitlines(keepends=True)[:1000]))
    rewritten = original.replace(b"Body line", b"Body LINE")
    assert len(rewritten) == len(original) and rewritten != original
    write(os.path.join(work, "main.qs"), b'INCLUDE("part.qs");\n')

    def rewrite(path, data):
        with open(path, "r+b") as f:
            f.write(data)

    # (what, script on the command line, the file changed, the change)
    for label, script, changed, change in (
            ("script cut to its first 1000 lines", "long.qs", long, lambda: os.truncate(long, head)),
            ("script rewritten in place", "long.qs", long, lambda: rewrite(long, rewritten)),
            ("included script cut to its first 1000 lines", "main.qs", part, lambda: os.truncate(part, head))):
        for path in (long, part):
            write(path, original)
            past = time.time() - 60  # the change is a minute younger than the file
            os.utime(path, (past, past))
        write(os.path.join(work, "out.pdf"), OLD)
        if os.path.exists(os.path.join(work, "run.log")):
            os.remove(os.path.join(work, "run.log"))
        process = subprocess.Popen([quorlin, script, "out.pdf", "run.log"], cwd=work,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            acted = while_reading(process, changed, 0, change)
        finally:
            process.wait(600)
        if not acted:
            errors.append(f"{label}: test error, the run ended before the file could be changed")
            continue
        outcome = status(work)
        if outcome[0] != "Status: Failed" or not changed_message(outcome[1], os.path.basename(changed)):
            errors.append(f"{label}: {outcome}")
        if read(os.path.join(work, "out.pdf")) != OLD:
            errors.append(f"{label}: the older output was replaced")

    # A font cut after LOADFONT, while thousands of pages follow: the PDF is
    # the one the whole font gives.
    write(os.path.join(work, "font.ttf"), read(DEJAVU))
    first = ('NEWPAGE("A4", "");\nVAR f = LOADFONT("font.ttf");\nSETFONT(f, 14);\n'
             'TEXT(50, 800, "LEFT", "Ελληνικά, Русский");\n')
    write(os.path.join(work, "font.qs"), first.encode() + original)
    compile_(quorlin, ["font.qs", "whole.pdf", "run.log"], work)
    if status(work)[0] != "Status: Success":
        return errors + [f"font cut during the run: the run with the whole font: {status(work)}"]
    script = os.path.join(work, "font.qs")
    process = subprocess.Popen([quorlin, "font.qs", "cut.pdf", "run.log"], cwd=work,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        acted = while_reading(process, script, os.path.getsize(script) // 2,
                              lambda: os.truncate(os.path.join(work, "font.ttf"), 4096))
    finally:
        process.wait(600)
    if not acted:
        errors.append("font cut during the run: test error, the run ended before the font could be cut")
    elif status(work)[0] != "Status: Success" or not os.path.exists(os.path.join(work, "cut.pdf")) \
            or read(os.path.join(work, "cut.pdf")) != read(os.path.join(work, "whole.pdf")):
        errors.append(f"font cut during the run: {status(work)}, the PDF is not the one of the whole font")
    return errors


# --- a script of 100 MB and memory --------------------------------------------

def peak_rss(args, cwd):
    """The peak resident memory of one run, in KiB, as GNU time reports it
    (a child of this process would count this process's memory as well, as
    the kernel keeps the peak of the memory a process held before its exec)."""
    report = os.path.join(cwd, "peak")
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + args, cwd=cwd, capture_output=True)
    with open(report) as f:
        peak = int(f.read().split()[-1])
    os.remove(report)
    return peak


def script_memory(quorlin, work, sanitized):
    """A script of 100 MB, run or included, is read with flat memory."""
    if sanitized:
        print("script memory: skipped under the sanitizers (they hold freed memory back)")
        return []
    if not os.path.exists("/usr/bin/time"):
        return ["script memory: GNU time is missing (tools/setup installs it)"]
    errors = []
    statement = b"a = 2;\n" * 100000
    with open(os.path.join(work, "big.qs"), "wb") as f:
        f.write(b'VAR a = 1;\n')
        for _ in range(150):
            f.write(statement)
        f.write(b'NEWPAGE("A4", "");\nTEXT(50, 800, "LEFT", "saved " + a);\n')
    write(os.path.join(work, "main.qs"), b'INCLUDE("big.qs");\n')
    for label, script in (("a script of 100 MB", "big.qs"), ("an included script of 100 MB", "main.qs")):
        peak = peak_rss([quorlin, script, "out.pdf", "run.log"], work)
        if status(work)[0] != "Status: Success" or peak > 64 * 1024:
            errors.append(f"{label}: {status(work)}, peak memory {peak // 1024} MiB (at most 64)")
    return errors


# --- exhausted resources ------------------------------------------------------

def big_png(path, w, h):
    """A valid RGB PNG of w x h pixels, written a row at a time."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    row = b"\0" + bytes((x * 7 + c) % 256 for x in range(w) for c in range(3))
    packer = zlib.compressobj(6)
    data = b"".join(packer.compress(row) for _ in range(h)) + packer.flush()
    write(path, b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
          + chunk(b"IDAT", data) + chunk(b"IEND", b""))


def big_jpeg(path, w, h):
    """A progressive JPEG of w x h pixels made by cjpeg, fed a row at a time."""
    with open(path, "wb") as out:
        cjpeg = subprocess.Popen(["cjpeg", "-progressive"], stdin=subprocess.PIPE, stdout=out)
        cjpeg.stdin.write(b"P6\n%d %d\n255\n" % (w, h))
        row = bytes((x * 5 + c * 60) % 256 for x in range(w) for c in range(3))
        for _ in range(h):
            cjpeg.stdin.write(row)
        cjpeg.stdin.close()
        if cjpeg.wait():
            raise RuntimeError("cjpeg failed")


def limited(limits):
    def apply():
        for which, value in limits:
            resource.setrlimit(which, (value, value))
    return apply


def pictures_in(path):
    """How many pictures pdfimages finds in the PDF (a picture's soft mask
    is not one of its own)."""
    listing = subprocess.run(["pdfimages", "-list", path], capture_output=True, text=True).stdout
    return sum(1 for line in listing.splitlines()[2:] if len(line.split()) > 2 and line.split()[2] == "image")


def exhausted(quorlin, work, sanitized):
    """A run that runs out of memory, descriptors or file size fails with a
    run log, is not killed, and leaves any older output as it was."""
    errors = []
    write(os.path.join(work, "a.qs"), b'INCLUDE("b.qs");\n')
    write(os.path.join(work, "b.qs"), b'INCLUDE("c.qs");\n')
    write(os.path.join(work, "c.qs"), b'INCLUDE("d.qs");\n')
    write(os.path.join(work, "d.qs"), b'PICTURE(50, 500, "seal.png");\n')
    write(os.path.join(work, "seal.png"), read(os.path.join(REPO, "examples", "seal.png")))
    write(os.path.join(work, "deep.qs"), b'NEWPAGE("A4", "");\nINCLUDE("a.qs");\n')
    write(os.path.join(work, "png.qs"), b'NEWPAGE("A4", "");\nPICTURE(0, 0, "big.png");\n')
    write(os.path.join(work, "jpeg.qs"), b'NEWPAGE("A4", "");\nPICTURE(0, 0, "big.jpg");\n')
    write(os.path.join(work, "literal.qs"), b'NEWPAGE("A4", "");\nVAR s = "' + b"x" * 30000000 + b'";\n'
          b'TEXT(50, 800, "LEFT", "saved");\n')
    generate("mixed", 50, os.path.join(work, "pages.qs"))
    fixtures = sorted(os.listdir(work)) + ["big.png", "big.jpg"]
    out_of_memory = ("Out of memory", "")
    no_descriptor = ("Unable to open '", "': too many open files")
    # (what, script, limits, (start, end) of the message; whether the run may
    # instead succeed with every picture in the PDF)
    rows = [("a 6000 x 6000 PNG in 200 MB", "png.qs", [(resource.RLIMIT_AS, 200000000)], out_of_memory, False),
            ("an 8000 x 8000 progressive JPEG in 200 MB", "jpeg.qs", [(resource.RLIMIT_AS, 200000000)],
             out_of_memory, False),
            ("a literal of 30 MB in 60 MB", "literal.qs", [(resource.RLIMIT_AS, 60000000)], out_of_memory, False),
            ("7 descriptors, a picture four includes deep", "deep.qs", [(resource.RLIMIT_NOFILE, 7)],
             no_descriptor, False),
            ("8 descriptors, a picture four includes deep", "deep.qs", [(resource.RLIMIT_NOFILE, 8)],
             no_descriptor, True),
            ("9 descriptors, a picture four includes deep", "deep.qs", [(resource.RLIMIT_NOFILE, 9)],
             no_descriptor, True),
            ("a PDF larger than the file size limit", "pages.qs", [(resource.RLIMIT_FSIZE, 20480)],
             ("Unable to save output to file", ""), False)]
    if sanitized:
        print("exhausted: the memory and descriptor limits skipped under the sanitizers (they reserve much "
              "address space and open files of their own)")
        rows = [row for row in rows if row[2][0][0] not in (resource.RLIMIT_AS, resource.RLIMIT_NOFILE)]
    else:
        big_png(os.path.join(work, "big.png"), 6000, 6000)
        big_jpeg(os.path.join(work, "big.jpg"), 8000, 8000)
    for label, script, limits, (start, end), may_succeed in rows:
        write(os.path.join(work, "out.pdf"), OLD)
        if os.path.exists(os.path.join(work, "run.log")):
            os.remove(os.path.join(work, "run.log"))
        r = compile_(quorlin, [script, "out.pdf", "run.log"], work, preexec_fn=limited(limits))
        outcome = status(work)
        if may_succeed and outcome[0] == "Status: Success":
            if pictures_in(os.path.join(work, "out.pdf")) != 1:
                errors.append(f"{label}: Success without the picture")
            continue
        if r.returncode != 0:
            errors.append(f"{label}: the run ended with {r.returncode}")
        if outcome[0] != "Status: Failed" or not outcome[1].startswith(start) or not outcome[1].endswith(end) \
                or len(outcome[1]) < len(start) + len(end):
            errors.append(f"{label}: {outcome}")
        if start == "Out of memory" and b"Out of memory" not in r.stdout + r.stderr:
            errors.append(f"{label}: the console does not say Out of memory")
        if read(os.path.join(work, "out.pdf")) != OLD:
            errors.append(f"{label}: the older output was replaced")
        left = others(work, fixtures + ["out.pdf", "run.log"])
        if left:
            errors.append(f"{label}: left behind {left}")
    return errors


# --- the output is standard output or error ----------------------------------

def standard_streams(quorlin, work):
    """/dev/stdout and /dev/stderr as the output, whatever they are: the
    stream holds what it held and then exactly the PDF, and the console text
    goes to the other stream."""
    errors = []
    write(os.path.join(work, "main.qs"), SCRIPT)
    stream = os.path.join(work, "stream")
    banner = b"Quorlin Compiler"

    def run(output, stdout, stderr):
        return subprocess.run([quorlin, "main.qs", output, "run.log"], cwd=work, stdout=stdout, stderr=stderr,
                              timeout=60)

    # (what, output, the stream is standard output, mode it is opened in, text already there)
    for label, output, is_stdout, mode, earlier in (
            ("standard output a file", "/dev/stdout", True, "wb", b""),
            ("standard output a file opened to append", "/dev/stdout", True, "ab", b"earlier\n"),
            ("standard error a file opened to append", "/dev/stderr", False, "ab", b"earlier\n")):
        write(stream, earlier)
        with open(stream, mode) as f:
            if is_stdout:
                r = run(output, f, subprocess.PIPE)
                console = r.stderr
            else:
                r = run(output, subprocess.PIPE, f)
                console = r.stdout
        data = read(stream)
        if status(work)[0] != "Status: Success" or not data.startswith(earlier) \
                or not pdf_bytes(data[len(earlier):], work):
            errors.append(f"{label}: {status(work)}, the file holds {data[:40]!r}...{data[-10:]!r}")
        if not console.startswith(banner):
            errors.append(f"{label}: the console text is not on the other stream ({console[:40]!r})")
    r = run("/dev/stdout", subprocess.PIPE, subprocess.PIPE)
    if status(work)[0] != "Status: Success" or not pdf_bytes(r.stdout, work) or not r.stderr.startswith(banner):
        errors.append(f"standard output a pipe: {status(work)}, the pipe got {r.stdout[:40]!r}, "
                      f"standard error {r.stderr[:40]!r}")
    return errors


# --- without /proc --------------------------------------------------------------

TERMINATING = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGALRM, signal.SIGXCPU,
               signal.SIGUSR1, signal.SIGUSR2, signal.SIGVTALRM, signal.SIGPROF, signal.SIGPIPE)


def without_proc(quorlin, scenario, sanitized):
    """The command that runs quorlin (in the same process) where /proc is an
    empty file system, or None (said on the console) where that cannot be."""
    if sanitized:
        print(f"{scenario}: skipped under the sanitizers (their runtime needs /proc)")
        return None
    command = ["unshare", "--mount", "--propagation", "private", "sh", "-c"]
    try:
        probe = subprocess.run(command + ["mount -t tmpfs none /proc && ! test -e /proc/self"], capture_output=True)
    except FileNotFoundError:
        probe = None
    if probe is None or probe.returncode:
        print(f"{scenario}: skipped, this machine does not allow a mount namespace with its own /proc")
        return None
    return command + ['mount -t tmpfs none /proc && exec "$0" "$@"', quorlin]


def no_proc(quorlin, work, sanitized):
    command = without_proc(quorlin, "no proc", sanitized)
    if command is None:
        return []
    write(os.path.join(work, "main.qs"), SCRIPT)
    return long_paths(lambda path: subprocess.run(command + ["main.qs", path, "run.log"], cwd=work,
                                                  capture_output=True, timeout=600), work, " without /proc")


def no_proc_signals(quorlin, work, sanitized):
    command = without_proc(quorlin, "no proc signals", sanitized)
    if command is None:
        return []
    return signals_during_save(command, work, TERMINATING, " without /proc")


# --- no temporary folder ----------------------------------------------------------

def no_temp_folder(quorlin, work):
    """TMPDIR naming a folder that does not exist changes no save."""
    errors = []
    write(os.path.join(work, "main.qs"), SCRIPT)
    env = dict(os.environ, TMPDIR="/nonexistent")

    def run(output):
        return compile_(quorlin, ["main.qs", output, "run.log"], work, timeout=60, env=env)

    run("/dev/null")
    if status(work)[0] != "Status: Success":
        errors.append(f"the null device: {status(work)}")
    os.mkfifo(os.path.join(work, "pipe"))
    received = through_fifo(os.path.join(work, "pipe"), lambda: run("pipe"))
    if status(work)[0] != "Status: Success" or not pdf_bytes(received, work):
        errors.append(f"a FIFO: {status(work)}, {len(received)} bytes read, not a whole PDF")
    run("out.pdf")
    if status(work)[0] != "Status: Success" or not whole_pdf(os.path.join(work, "out.pdf")):
        errors.append(f"a file: {status(work)}")
    return errors


# --- one text of 64 KiB and more ----------------------------------------------------

def text_of(pdf, work, crop=None):
    """The text pdftotext reads in the PDF, in the crop (x, width) in points."""
    args = ["pdftotext", "-enc", "UTF-8"]
    if crop:
        args += ["-x", str(crop[0]), "-y", "0", "-W", str(crop[1]), "-H", "842"]
    return subprocess.run(args + [pdf, "-"], capture_output=True, cwd=work).stdout.decode("utf-8", "replace")


def long_single_texts(quorlin, work):
    """One TEXT of 65,535 bytes and more prints whole. pdftotext reads at
    most 50,000 characters of a page, so a text in a standard font is 'x's
    then 'y's, each half read in a crop of its own (Helvetica's x and y are
    half an em wide: 0.005 pt at size 0.01)."""
    errors = []
    write(os.path.join(work, "font.ttf"), read(DEJAVU))
    greek = "αβγδεa" * 6667  # 40,002 characters, 73,337 bytes
    # (what, font, text)
    for label, font, text in (
            ("65,535 bytes in Helvetica", None, "x" * 32767 + "y" * 32768),
            ("65,536 bytes in Helvetica", None, "x" * 32768 + "y" * 32768),
            ("70,000 bytes in Helvetica", None, "x" * 35000 + "y" * 35000),
            ("32,768 Greek letters (65,536 bytes) in DejaVu Sans", "font.ttf", "αβγδ" * 8192),
            ("40,002 Latin and Greek letters in DejaVu Sans", "font.ttf", greek)):
        font_lines = f'VAR f = LOADFONT("{font}");\nSETFONT(f, 0.01);\n' if font else 'SETFONT("Helvetica", 0.01);\n'
        write(os.path.join(work, "main.qs"), f'NEWPAGE("A4", "");\n{font_lines}TEXT(10, 10, "LEFT", "{text}");\n'
              .encode())
        if os.path.exists(os.path.join(work, "out.pdf")):
            os.remove(os.path.join(work, "out.pdf"))
        compile_(quorlin, ["main.qs", "out.pdf", "run.log"], work)
        if status(work)[0] != "Status: Success" or not os.path.exists(os.path.join(work, "out.pdf")):
            errors.append(f"{label}: {status(work)}")
            continue
        if font:
            found = "".join(text_of("out.pdf", work).split())
            if found != text:
                errors.append(f"{label}: pdftotext reads {len(found)} of {len(text)} characters")
        else:
            xs, ys = text.count("x"), text.count("y")
            middle = 10 + xs * 0.005
            left = text_of("out.pdf", work, (0, int(middle) + 2)).count("x")
            right = text_of("out.pdf", work, (int(middle) - 2, 595 - int(middle) + 2)).count("y")
            if (left, right) != (xs, ys):
                errors.append(f"{label}: pdftotext reads {left} of {xs} x and {right} of {ys} y")
    return errors


# --- owners ---------------------------------------------------------------------

def owners(quorlin, work):
    """A run of root that replaces another user's output keeps its owner,
    group and mode (the set-user-ID bit too, which a change of owner after
    the change of mode would clear)."""
    if os.geteuid() != 0:
        print("owners: skipped, only root may give files to another user")
        return []
    errors = []
    write(os.path.join(work, "main.qs"), SCRIPT)
    for mode, uid, gid in ((0o600, NOBODY, NOBODY), (0o640, 0, NOBODY), (0o4755, NOBODY, NOBODY)):
        write(os.path.join(work, "out.pdf"), OLD)
        os.chown(os.path.join(work, "out.pdf"), uid, gid)
        os.chmod(os.path.join(work, "out.pdf"), mode)
        compile_(quorlin, ["main.qs", "out.pdf", "run.log"], work)
        after = os.stat(os.path.join(work, "out.pdf"))
        found = (stat.S_IMODE(after.st_mode), after.st_uid, after.st_gid)
        if status(work)[0] != "Status: Success" or found != (mode, uid, gid) \
                or not whole_pdf(os.path.join(work, "out.pdf")):
            errors.append(f"mode {mode:o} of {uid}:{gid}: {status(work)}, "
                          f"now mode {found[0]:o} of {found[1]}:{found[2]}")
    return errors


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quorlin", required=True)
    parser.add_argument("--sanitized", action="store_true")
    parser.add_argument("--only", default="")
    options = parser.parse_args()
    quorlin = os.path.abspath(options.quorlin)
    scenarios = [("full disk", full_disk), ("special", special_outputs), ("long names", long_names),
                 ("signals", signals), ("modes", modes), ("huge script", huge_script),
                 ("long texts", lambda q, w: long_texts(q, w, options.sanitized)),
                 ("planted", planted), ("log names", log_names), ("changed inputs", changed_inputs),
                 ("script memory", lambda q, w: script_memory(q, w, options.sanitized)),
                 ("exhausted", lambda q, w: exhausted(q, w, options.sanitized)),
                 ("standard streams", standard_streams),
                 ("no proc", lambda q, w: no_proc(q, w, options.sanitized)),
                 ("no proc signals", lambda q, w: no_proc_signals(q, w, options.sanitized)),
                 ("no temp folder", no_temp_folder), ("long single texts", long_single_texts), ("owners", owners)]
    return run_scenarios(scenarios, quorlin, options.only, "quorlin-faults-")


if __name__ == "__main__":
    sys.exit(main())
