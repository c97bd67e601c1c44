#!/usr/bin/env python3
"""Finds the shapes that g++ 12 miscompiles around a co_await.

Inside a co_await statement (a statement runs to its ';', or to a '{' or '}' outside parentheses):
- a conditional (?:): both branches are evaluated when they make class-type temporaries; && and ||
  inside a co_await's operand build and destroy temporaries the same way;
- a lambda that captures by value: the closure's copies are destroyed twice;
- a braced or designated temporary ({...}, Type{...}, {.member = ...}): an aggregate's non-trivial
  members are destroyed twice.
And a co_await in the condition of an if, while or switch, in a coroutine that declares no local
variable: the coroutine resumes through a garbage handle.

Each value is computed into a named local, in a statement of its own, before the co_await (which also
gives the coroutine a local). `--self-test` runs the check over the fixtures in co-await-fixtures/:
every line marked "// refused" there must be reported, and no other.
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


def lambda_bodies(statement):
    """(introducer start, introducer end, body brace or -1) of every lambda in the statement."""
    for m in re.finditer(r"\[", statement):
        k = m.start()
        if statement.startswith("[[", k) or (k > 0 and statement[k - 1] == "["):
            continue  # an attribute
        before = statement[:k].rstrip()
        if before and (before[-1].isalnum() or before[-1] in "_)]>\"'"):
            continue  # a subscript
        if re.search(r"\b(delete|new)$", before):
            continue
        end = statement.find("]", k)
        if end < 0:
            continue
        rest = statement[end + 1:]
        head = re.match(r"\s*(\((?:[^()]|\([^()]*\))*\))?\s*(mutable|constexpr|noexcept|\s)*(->[^{;]*)?\{", rest)
        yield k, end, (end + 1 + head.end() - 1) if head else -1


def by_value_captures(captures):
    """The captures of a capture list that copy: names, init-captures, '=', '*this'."""
    depth, item, items = 0, "", []
    for c in captures:
        if c in "([{<":
            depth += 1
        elif c in ")]}>":
            depth -= 1
        if c == "," and depth == 0:
            items.append(item)
            item = ""
        else:
            item += c
    items.append(item)
    return [i.strip() for i in items if i.strip() and not i.strip().startswith("&") and i.strip() != "this"]


def statement_findings(statement):
    """(offset, what) of every refused shape in a co_await statement."""
    level = depths(statement)
    found = [(m.start(), "'?'") for m in re.finditer(r"\?", statement)]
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
            found.append((k, f"'{m.group()}'"))
    bodies = set()
    for start, end, body in lambda_bodies(statement):
        if body >= 0:
            bodies.add(body)
        if by_value_captures(statement[start + 1:end]):
            found.append((start, "a lambda capturing by value"))
    for m in re.finditer(r"\{", statement):
        if m.start() not in bodies and level[m.start()] > 0:
            found.append((m.start(), "a braced temporary"))
    return found


KEYWORDS = {"return", "co_return", "co_await", "co_yield", "else", "delete", "throw", "new", "case", "goto",
            "emit", "Q_EMIT", "do", "typedef", "using", "if", "while", "for", "switch", "sizeof", "not",
            "default", "break", "continue", "try", "catch", "public", "private", "protected"}
DECLARATION = re.compile(
    r"(?:(?:const|constexpr|static|volatile|thread_local)\s+)*"
    r"(?P<type>[A-Za-z_]\w*(?:::[A-Za-z_]\w*)*(?:\s*<[^;{}]*>)?(?:::[A-Za-z_]\w*)*)"
    r"(?:\s*(?:\*|&&|&|\bconst\b))*\s*(?:(?<=[\s*&])(?P<name>[A-Za-z_]\w*)|(?P<binding>\[))")


def declares_local(body):
    """Whether a function body (its nested lambdas blanked) declares a variable of its own."""
    starts = [0] + [m.end() for m in re.finditer(r"[;{}]", body)]
    starts += [m.end() for m in re.finditer(r"\b(?:for|if|switch)\s*\(", body)]
    for k in starts:
        m = DECLARATION.match(body, k + len(body[k:]) - len(body[k:].lstrip()))
        if not m or m.group("type").split("::")[0].split("<")[0].strip() in KEYWORDS:
            continue
        if m.group("binding") is not None or m.group("name") not in KEYWORDS:
            return True
    return False


def braces(text):
    """{open: close} of every brace pair."""
    pairs, stack = {}, []
    for i, c in enumerate(text):
        if c == "{":
            stack.append(i)
        elif c == "}" and stack:
            pairs[stack.pop()] = i
    return pairs


def opens_function(text, i):
    """Whether the brace at i opens the body of a function or a lambda."""
    before = text[:i].rstrip()
    before = re.sub(r"(?:\b(?:const|mutable|noexcept|override|final|constexpr)\s*)*$", "", before).rstrip()
    trailing = re.search(r"\)\s*(?:(?:mutable|noexcept|const)\s*)*->[^;{}()]*$", before)
    if trailing:
        before = before[:trailing.start() + 1]
    if before.endswith("]"):
        return True
    if not before.endswith(")"):
        return False
    depth = 0
    for j in range(len(before) - 1, -1, -1):
        depth += {")": 1, "(": -1}.get(before[j], 0)
        if depth == 0:
            return not re.search(r"\b(if|for|while|switch|catch)\s*$", before[:j])
    return False


def conditions_in_bare_coroutines(text):
    """(offset, what) of a co_await in an if, while or switch condition of a coroutine without locals."""
    pairs = braces(text)
    functions = sorted((a, b) for a, b in pairs.items() if opens_function(text, a))
    found = []
    for m in re.finditer(r"\b(if|while|switch)\s*\(", text):
        depth, j = 0, m.end() - 1
        for j in range(m.end() - 1, len(text)):
            depth += {"(": 1, ")": -1}.get(text[j], 0)
            if depth == 0:
                break
        if not re.search(r"\bco_await\b", text[m.end():j]):
            continue
        enclosing = [(a, b) for a, b in functions if a < m.start() < b]
        if not enclosing:
            continue
        a, b = enclosing[-1]
        body = list(text[a + 1:b])
        for c, d in functions:
            if a < c and d < b:
                body[c - a:d - a - 1] = " " * (d - c - 1)
        if not declares_local("".join(body)):
            found.append((m.start(), f"co_await in the condition of '{m.group(1)}' in a coroutine without locals"))
    return found


def check(path):
    text = blank_out(path.read_text(encoding="utf-8", errors="replace"))
    found = []
    for start, statement in statements(text):
        if not re.search(r"\bco_await\b", statement):
            continue
        for offset, what in statement_findings(statement):
            line = text.count("\n", 0, start + offset) + 1
            found.append((line, what, " ".join(statement.split())[:200]))
    for offset, what in conditions_in_bare_coroutines(text):
        line = text.count("\n", 0, offset) + 1
        found.append((line, what, text[offset:text.find("\n", offset)].strip()[:200]))
    return sorted(set(found))


def self_test(root):
    """Every line marked "// refused" in the fixtures is reported, and no other."""
    failures = 0
    for path in sorted((root / "scripts" / "co-await-fixtures").glob("*.cpp.in")):
        lines = path.read_text(encoding="utf-8").splitlines()
        marked = {n for n, line in enumerate(lines, 1) if "// refused" in line}
        reported = {line for line, _, _ in check(path)}
        for line in sorted(marked - reported):
            print(f"{path.relative_to(root)}:{line}: not reported: {lines[line - 1].strip()}")
        for line in sorted(reported - marked):
            print(f"{path.relative_to(root)}:{line}: reported, but allowed: {lines[line - 1].strip()}")
        failures += len(marked ^ reported)
    return 1 if failures else 0


def main():
    args = [a for a in sys.argv[1:] if a != "--self-test"]
    root = pathlib.Path(args[0] if args else ".")
    if "--self-test" in sys.argv:
        return self_test(root)
    failures = 0
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in SUFFIXES or not path.is_file():
                continue
            for line, what, statement in check(path):
                print(f"{path.relative_to(root)}:{line}: {what} in a co_await statement: {statement}")
                failures += 1
    if failures:
        print(f"{failures} shape(s) that g++ 12 miscompiles around a co_await: compute the value into a named "
              "local in a statement of its own before the co_await.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
