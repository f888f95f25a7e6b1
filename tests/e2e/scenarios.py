"""Runs the scenarios of an end-to-end script, each in a fresh folder of its
own, and reports each as passed or failed with its problems."""

import argparse
import os
import tempfile

# Whether the binary is a sanitizer build (--sanitized), whose memory the
# sanitizer grows: the scenarios measure no memory then.
sanitized = False


def run_scenarios(scenarios, quorlin, only, prefix, caught=()):
    """scenarios: (name, check) pairs, a check taking the binary and a
    folder and giving a list of problems (an exception of a type in caught
    counts as one). Only the one named only runs, when given. The process's
    exit status: 1 when any scenario failed."""
    failed = 0
    for name, check in scenarios:
        if only and only != name:
            continue
        with tempfile.TemporaryDirectory(prefix=prefix) as work:
            try:
                problems = check(quorlin, work)
            except caught as e:
                problems = [str(e)]
        for p in problems:
            print(f"FAIL {name}: {p}")
        failed += 1 if problems else 0
        print(f"{name}: {'failed' if problems else 'passed'}")
    return 1 if failed else 0


def main(scenarios, prefix, caught=()):
    """The command line of a script that needs only the binary:
    --quorlin BIN [--only NAME] [--sanitized]; runs the scenarios and gives
    the exit status."""
    global sanitized
    parser = argparse.ArgumentParser()
    parser.add_argument("--quorlin", required=True)
    parser.add_argument("--only", default="")
    parser.add_argument("--sanitized", action="store_true")
    options = parser.parse_args()
    sanitized = options.sanitized
    return run_scenarios(scenarios, os.path.abspath(options.quorlin), options.only, prefix, caught)
