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


def scopes(grammar, line):
    """(text, scope) of each piece of a line, as a TextMate editor would
    mark it with this grammar's top-level patterns (begin/end rules and
    single matches, tried in order at each position)."""
    repo = grammar["repository"]
    rules = []
    for include in grammar["patterns"]:
        rule = repo[include["include"][1:]]
        rules.extend(rule.get("patterns", [rule]) if "match" not in rule and "begin" not in rule else [rule])
    out, at = [], 0
    while at < len(line):
        for rule in rules:
            if "match" in rule:
                m = re.compile(rule["match"]).match(line, at)
                if m and m.end() > at:
                    out.append((m.group(0), rule["name"]))
                    at = m.end()
                    break
            else:
                m = re.compile(rule["begin"]).match(line, at)
                if m:
                    out.append((m.group(0), rule.get("beginCaptures", {}).get("0", {}).get("name", rule["name"])))
                    end = re.compile(rule["end"]).search(line, m.end())
                    stop = end.start() if end else len(line)
                    body = line[m.end():stop]
                    if body:
                        out.append((body, rule["name"]))
                    if end:
                        out.append((end.group(0), rule.get("endCaptures", {}).get("0", {}).get("name", rule["name"])))
                    at = end.end() if end else len(line)
                    break
        else:
            at += 1  # white space
    return out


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

    # Punctuation gets scopes of its own, so that themes can colour it.
    want = {"(": "punctuation.section.parens.begin", ")": "punctuation.section.parens.end",
            ",": "punctuation.separator.comma", ";": "punctuation.terminator.statement"}
    pieces = scopes(grammar, 'TEXT(10, y, "LEFT", "a b"); x = (1 + 2);')
    for text, scope in pieces:
        if text in want and not scope.startswith(want[text]):
            failures.append(f"TextMate grammar gives {text} the scope {scope}")
    quotes = [scope for text, scope in pieces if text == '"']
    if quotes != ["punctuation.definition.string.begin.quorlin", "punctuation.definition.string.end.quorlin"] * 2:
        failures.append(f"TextMate grammar gives quotes the scopes {quotes}")
    for mark in want:
        if not any(text == mark for text, _ in pieces):
            failures.append(f"the sample line lost {mark}")

    with open(os.path.join(REPO, "editors", "vim", "syntax", "quorlin.vim"), encoding="utf-8") as f:
        vim = f.read()
    delimiter = re.search(r'syntax match quorlinDelimiter "(.*)"', vim)
    if not delimiter or not all(re.search(delimiter.group(1), c) for c in "(),;"):
        failures.append("Vim syntax does not mark brackets, commas and semicolons")
    for group in ("quorlinDelimiter", "quorlinQuote"):
        if f"highlight default link {group} Delimiter" not in vim:
            failures.append(f"Vim syntax does not show {group} as Delimiter")
    if "matchgroup=quorlinQuote" not in vim:
        failures.append("Vim syntax does not mark the quotes of strings")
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
