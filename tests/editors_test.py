#!/usr/bin/env python3
"""The editor grammars are valid and know every keyword of the language."""

import json
import os
import re
import sys

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def keywords():
    with open(os.path.join(REPO, "src", "script", "Token.h"), encoding="utf-8") as f:
        text = f.read()
    table = text[text.index("keywordSpellings"):]
    table = table[:table.index("};")]
    return re.findall(r'"([A-Z_]+)"', table)


def main():
    failures = []
    words = keywords()
    if len(words) != 25:
        failures.append(f"expected 25 keywords in Token.h, found {len(words)}")

    with open(os.path.join(REPO, "editors", "vscode", "syntaxes", "quorlin.tmLanguage.json"), encoding="utf-8") as f:
        grammar = json.load(f)
    with open(os.path.join(REPO, "editors", "vscode", "package.json"), encoding="utf-8") as f:
        json.load(f)
    with open(os.path.join(REPO, "editors", "vscode", "language-configuration.json"), encoding="utf-8") as f:
        json.load(f)

    patterns = [re.compile(p["match"]) for p in grammar["repository"]["keywords"]["patterns"]]
    for word in words:
        for spelling in (word, word.lower(), word.title()):
            if not any(p.fullmatch(spelling) for p in patterns):
                failures.append(f"TextMate grammar misses {spelling}")
    escape = re.compile(grammar["repository"]["string"]["patterns"][0]["match"])
    for sample in ("\\065", "\\n", "\\\"", "\\\\"):
        if not escape.fullmatch(sample):
            failures.append(f"TextMate grammar misses the escape {sample}")
    if not re.fullmatch(grammar["repository"]["color"]["match"], "#F80"):
        failures.append("TextMate grammar misses colours")
    comment = grammar["repository"]["comment"]
    if {"include": "#comment"} not in comment.get("patterns", []):
        failures.append("TextMate comments do not nest")

    with open(os.path.join(REPO, "editors", "vim", "syntax", "quorlin.vim"), encoding="utf-8") as f:
        vim = f.read()
    vim_words = set()
    for line in vim.splitlines():
        if line.startswith("syntax keyword quorlin") and "contained" not in line:
            vim_words.update(line.split()[3:])
    for word in words:
        if word not in vim_words:
            failures.append(f"Vim syntax misses {word}")
    if "syntax case ignore" not in vim or "contains=quorlinComment" not in vim:
        failures.append("Vim syntax does not ignore case or nest comments")

    for failure in failures:
        print("FAIL " + failure)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
