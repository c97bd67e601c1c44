#!/usr/bin/env python3
"""Finds conditionals inside co_await statements.

g++ 12 evaluates both branches of a conditional whose branches make class-type temporaries when the
conditional sits in a statement holding a co_await, and it builds and destroys temporaries under
&& and || the same way. Such a value is computed in a statement of its own, into a named local, before
the co_await. This check flags every ?: and every && or || inside a co_await statement (a statement
runs to its ';', or to a '{' or '}' outside parentheses), in the C++ sources of the given folders.
"""
import pathlib
import re
import sys

FOLDERS = ["app", "host", "engine", "plugins", "devserver", "tests", "bench"]
SUFFIXES = {".cpp", ".h", ".hpp", ".cc", ".inl"}


def blank_out(text):
    """The text with comments, string and character literals replaced by spaces (newlines kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == '"' or c == "'":
            m = re.search(r'R$', text[max(0, i - 3):i]) if c == '"' else None
            if m:
                delim_end = text.find("(", i)
                delim = text[i + 1:delim_end]
                close = text.find(")" + delim + '"', delim_end)
                j = n if close < 0 else close + len(delim) + 2
            else:
                j = i + 1
                while j < n and text[j] != c:
                    j += 2 if text[j] == "\\" else 1
                j += 1
                # A digit separator (1'000) is no character literal.
                if c == "'" and re.search(r"\b[0-9][0-9a-fA-FxXbB']*$", text[max(0, i - 40):i]):
                    out.append(" ")
                    i += 1
                    continue
            out.append(c + re.sub(r"[^\n]", " ", text[i + 1:j - 1]) + c)
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def closing(text, i):
    """The index of the brace that closes the one at i."""
    depth = 0
    for j in range(i, len(text)):
        if text[j] == "{":
            depth += 1
        elif text[j] == "}":
            depth -= 1
            if depth == 0:
                return j
    return len(text)


def statements(text, a=0, b=None):
    """(start, text) of every statement of text[a:b]. A braced body with statements of its own inside
    parentheses (a lambda's) is a block of its own, left out of the statement that holds it."""
    b = len(text) if b is None else b
    depth = 0
    start = a
    masks = []
    i = a
    while i < b:
        c = text[i]
        if c in "([":
            depth += 1
        elif c in ")]":
            depth = max(0, depth - 1)
        elif c == "{" and depth > 0:
            j = closing(text, i)
            if ";" in text[i + 1:j]:
                yield from statements(text, i + 1, j)
                masks.append((i + 1, j))
            i = j + 1
            continue
        elif depth == 0 and c in ";{}":
            yield start, masked(text, start, i, masks)
            start = i + 1
            masks = []
        i += 1
    yield start, masked(text, start, b, masks)


def masked(text, a, b, masks):
    chars = list(text[a:b])
    for m, n in masks:
        for k in range(m, n):
            if chars[k - a] != "\n":
                chars[k - a] = " "
    return "".join(chars)


def depths(statement):
    """The parenthesis depth at each character."""
    out, depth = [], 0
    for c in statement:
        if c in "([":
            depth += 1
        out.append(depth)
        if c in ")]":
            depth = max(0, depth - 1)
    return out


def operand_spans(statement, level):
    """(start, end) of each co_await's operand: to where its parentheses close, or the statement ends."""
    for match in re.finditer(r"\bco_await\b", statement):
        at = level[match.start()]
        end = match.end()
        while end < len(statement) and not (statement[end] in ")]," and level[end] <= at):
            end += 1
        yield match.end(), end, at


def check(path):
    text = blank_out(path.read_text(encoding="utf-8", errors="replace"))
    found = []
    for start, statement in statements(text):
        if not re.search(r"\bco_await\b", statement):
            continue
        level = depths(statement)
        flagged = [m for m in re.finditer(r"\?", statement)]
        # && and || inside the operand of a co_await (its call's arguments).
        for a, b, at in operand_spans(statement, level):
            for m in re.finditer(r"&&|\|\|", statement[a:b]):
                k = a + m.start()
                if level[k] <= at:
                    continue
                # "&&" after a type, before a name (a forwarding reference) is no operator.
                if m.group() == "&&" and re.search(r"(auto|[A-Za-z_>])\s*$", statement[:k]) \
                        and re.match(r"\s*[A-Za-z_]\w*\s*[,)=]", statement[k + 2:]):
                    continue
                flagged.append(re.match(r"&&|\|\|", statement[k:]) and _At(k, m.group()))
        for m in flagged:
            line = text.count("\n", 0, start + m.start()) + 1
            found.append((line, m.group(), " ".join(statement.split())[:200]))
    return sorted(set(found))


class _At:
    def __init__(self, start, group):
        self._start, self._group = start, group

    def start(self):
        return self._start

    def group(self):
        return self._group


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    failures = 0
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in SUFFIXES or not path.is_file():
                continue
            for line, operator, statement in check(path):
                print(f"{path.relative_to(root)}:{line}: '{operator}' in a co_await statement: {statement}")
                failures += 1
    if failures:
        print(f"{failures} conditional(s) inside co_await statements: compute the value into a named local "
              "in a statement of its own before the co_await (g++ 12 evaluates both branches there).")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
