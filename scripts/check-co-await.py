#!/usr/bin/env python3
"""Finds the shapes that g++ 12 miscompiles around a co_await, reading the code as a compiler does.

Usage: check-co-await.py [ROOT [BUILD]]   (BUILD defaults to ROOT/build; it must be configured)
       check-co-await.py --self-test [ROOT]
       check-co-await.py --help

A co_await is refused when its full-expression (the whole statement, or a variable's whole
initialiser) also holds, wherever in it:
- a conditional (?:), whatever its type;
- braces that make an object of class or array type ({...}, Type{...}, {.member = ...}, a {} passed
  as an argument), an aggregate or a constructor's call, with a destructor or without one;
- a lambda that captures by copy (a name, '=', an init-capture, '*this'); '&', '&name' and 'this'
  are allowed;
- && or || inside a co_await's operand (co_await ready() && wide is allowed).
The braces that make a variable itself (T x{...}, T x = {...}) are allowed when each of their
elements is a scalar (Point point{1, co_await read(2)}), and refused when one is of class or array
type (Record direct{key, co_await read(2)}).
And a co_await in the condition of an if, while, for, do or switch is refused in a coroutine that
declares no variable of its own (a variable declared in a condition counts, as in
while (auto x = co_await f())).
A full-expression is also read where libclang lists no child for it: the init-statement of a switch
or of a range-for (switch (int n = co_await f(); n), for (auto all = co_await f(); int v : all)) is
read as a statement of its own before the switch or the for. A co_await that a macro spells (in its
body or in its argument) is refused, as what surrounds it in the macro is not in the source: spell
co_await in the source. A default argument that the call does not spell is read from the callee's
declaration: braces in it that make an aggregate of a class with a destructor (Options options = {}
with a member that frees) are refused; a constructor's braces (QString name = {}) and an aggregate
with nothing to destroy are allowed, as g++ 12 was seen to run them clean. The default arguments of
a call through a pointer to a function are not inspected (its declaration gives none).

g++ 12 has been seen to miscompile some of these (a double free, a read of freed memory, both
branches of a conditional run, a resume through a garbage handle); the rest are their kin, refused
because whether g++ miscompiles one depends on the types, the optimisation and the context. Compute a
refused value into a named local, in a statement of its own, before the co_await (which also gives
the coroutine a local).

Only the files that contain "co_await" are parsed (with libclang, python3-clang-14), each with the
include paths and definitions of the build's compile_commands.json and a precompiled header of the
project's common headers. A file libclang cannot compile is reported too, since a shape in it could
be missed. `--self-test` checks the fixtures in co-await-fixtures/ (self-contained C++ that needs no
build): every line marked "// refused" must be reported, and no other.
"""
import concurrent.futures
import glob
import json
import locale
import os
import pathlib
import re
import shlex
import sys
import tempfile

# libclang 14 reads its options and the sources through the C library's character classes: under a
# Turkish or Azeri LC_CTYPE (where "I" and "i" are not each other's capital and small letter) it parses
# nothing, not even "int main() {}". The check, and each process it starts, runs in the C locale.
os.environ["LC_ALL"] = "C.UTF-8"
try:
    locale.setlocale(locale.LC_ALL, "C.UTF-8")
except locale.Error:  # a C library without a UTF-8 C locale
    os.environ["LC_ALL"] = "C"
    locale.setlocale(locale.LC_ALL, "C")

try:
    import clang.cindex as ci
except ImportError:  # an interpreter of its own (pyenv, a venv) does not see the distribution's packages
    sys.path.extend(sorted(glob.glob("/usr/lib/python3*/dist-packages")))
    try:
        import clang.cindex as ci
    except ImportError:
        sys.exit("check-co-await: libclang's Python binding is missing: install python3-clang-14 "
                 "(bash scripts/setup-deps.sh).")

FOLDERS = ["app", "host", "engine", "plugins", "devserver", "tests", "bench"]
SUFFIXES = {".cpp", ".h", ".hpp", ".cc", ".inl"}
# The project's common headers and Qt's (a file compiled in a batch may lean on another's includes),
# precompiled once so that each file parses only its own part.
PRECOMPILED = ["cmake/pch_test.h", "QtWidgets/QtWidgets", "QtNetwork/QtNetwork", "QtTest/QtTest"]

K = ci.CursorKind
FUNCTIONS = {K.FUNCTION_DECL, K.CXX_METHOD, K.CONSTRUCTOR, K.DESTRUCTOR, K.CONVERSION_FUNCTION,
             K.FUNCTION_TEMPLATE, K.LAMBDA_EXPR}
CONDITIONS = {K.IF_STMT, K.WHILE_STMT, K.FOR_STMT, K.DO_STMT, K.SWITCH_STMT}
CANDIDATES = {K.CONDITIONAL_OPERATOR, K.INIT_LIST_EXPR, K.CALL_EXPR, K.BINARY_OPERATOR}  # and lambdas
LOGICAL = {"&&", "||", "operator&&", "operator||"}  # the built-in operators and overloaded ones
DEPENDENT = {ci.TypeKind.UNEXPOSED, ci.TypeKind.DEPENDENT}
ARRAYS = {ci.TypeKind.CONSTANTARRAY, ci.TypeKind.INCOMPLETEARRAY, ci.TypeKind.VARIABLEARRAY,
          ci.TypeKind.DEPENDENTSIZEDARRAY}


def class_or_array(type_):
    """Whether a type is a class or an array, or may be one (a template's, known once instantiated)."""
    t = type_.get_canonical()
    return t.kind == ci.TypeKind.RECORD or t.kind in ARRAYS or t.kind in DEPENDENT


def braced(cursor):
    """Whether an expression builds an object of class or array type from braces: {...}, Type{...},
    {.member = ...}, {} (an aggregate's initialisation, or a constructor's call in braces)."""
    if cursor.kind == K.INIT_LIST_EXPR:  # typed void in a template, until instantiated
        return class_or_array(cursor.type) or cursor.type.kind == ci.TypeKind.VOID
    if cursor.kind != K.CALL_EXPR or not class_or_array(cursor.type):
        return False
    tokens = [token.spelling for token in cursor.get_tokens()]
    # A call ends with ')'; a lambda converted to a class (std::function) starts with '['.
    return bool(tokens) and tokens[-1] == "}" and tokens[0] != "["


def destroys(type_, seen=None):
    """Whether destroying a value of the type runs code: a class with a destructor of its own, or with
    a base or member that has one, or an array of such (a template's type counts, until instantiated)."""
    t = type_.get_canonical()
    while t.kind in ARRAYS:
        t = t.element_type.get_canonical()
    if t.kind in DEPENDENT:
        return True
    if t.kind != ci.TypeKind.RECORD:
        return False
    declaration = t.get_declaration()
    seen = seen if seen is not None else set()
    if declaration.hash in seen:
        return False
    seen.add(declaration.hash)
    for child in declaration.get_children():
        if child.kind == K.DESTRUCTOR:
            return True
        if child.kind in (K.FIELD_DECL, K.CXX_BASE_SPECIFIER) and destroys(child.type, seen):
            return True
    return False


def braced_default(call):
    """Whether a call takes a default argument whose braces make an aggregate of a class that has a
    destructor (Options options = {}): the call site does not spell it, the callee's declaration does.
    g++ 12 frees such an aggregate twice; a constructor's braces (QString name = {}) and an aggregate
    with nothing to destroy were seen to run clean, and are allowed."""
    arguments = list(call.get_arguments())
    if not any(a.extent.start.file is None for a in arguments):
        return False
    callee = call.referenced
    parameters = list(callee.get_arguments()) if callee is not None else []
    for argument, parameter in zip(arguments, parameters):
        if argument.extent.start.file is not None or not destroys(parameter.type):
            continue
        pending = [c for c in parameter.get_children() if c.kind.is_expression()]
        while pending:
            default = pending.pop()
            if default.kind == K.INIT_LIST_EXPR and destroys(default.type):
                return True
            pending.extend(default.get_children())
    return False


def awaits(cursor):
    """Whether an expression is a co_await as the compiler sees it (its operand, then the awaiter's
    await_ready, await_suspend and await_resume), wherever its keyword is spelt."""
    if cursor.kind != K.UNEXPOSED_EXPR:
        return False
    children = list(cursor.get_children())
    if len(children) < 3:
        return False
    for child in children[1:]:
        inner = list(child.get_children()) if child.kind == K.UNEXPOSED_EXPR else []
        for call in [child] + inner:
            if call.kind == K.CALL_EXPR and call.spelling == "await_ready":
                return True
    return False


def copies(lambda_):
    """Whether a lambda captures anything by copy: a name, '=', an init-capture or '*this'."""
    tokens = [t.spelling for t in lambda_.get_tokens()]
    depth, item, items = 0, [], []
    for token in tokens[1:]:
        if token in ("(", "[", "{", "<"):
            depth += 1
        elif token in (")", "]", "}", ">"):
            if depth == 0:
                break
            depth -= 1
        if token == "," and depth == 0:
            items.append(item)
            item = []
        else:
            item.append(token)
    items.append(item)
    return any(item and item[0] not in ("&", "&&") and item != ["this"] for item in items)


def operator(cursor):
    """The spelling of a binary operator's operator: the last token before its right operand (a
    co_await's extent may end at its keyword, its start is right)."""
    children = list(cursor.get_children())
    if not children:
        return None
    start = children[-1].extent.start.offset
    before = [t.spelling for t in cursor.get_tokens() if t.extent.start.offset < start]
    return before[-1] if before else None


def condition_tokens(statement):
    """The tokens of an if/while/for/do/switch statement's condition (for a for: between its ';')."""
    tokens = list(statement.get_tokens())
    spelled = [t.spelling for t in tokens]
    if "(" not in spelled:  # a macro's expansion
        return []
    if statement.kind == K.DO_STMT:
        close = len(spelled) - 1 - spelled[::-1].index(")")
        depth = 0
        for open_ in range(close, -1, -1):
            depth += {")": 1, "(": -1}.get(spelled[open_], 0)
            if depth == 0:
                return tokens[open_ + 1:close]
        return []
    open_ = spelled.index("(")
    depth, parts, part = 0, [], []
    for token in tokens[open_:]:
        if token.spelling in "([{":
            depth += 1
        elif token.spelling in ")]}":
            depth -= 1
        if depth == 0:
            break
        if depth == 1 and token.spelling == ";":
            parts.append(part)
            part = []
        elif token is not tokens[open_]:
            part.append(token)
    parts.append(part)
    if statement.kind == K.FOR_STMT:
        return parts[1] if len(parts) > 1 else []
    return parts[-1]


ci.conf.lib.clang_Location_isFromMainFile.argtypes = [ci.SourceLocation]


def from_main_file(cursor):
    return bool(ci.conf.lib.clang_Location_isFromMainFile(ci.conf.lib.clang_getCursorLocation(cursor)))


class Function:
    def __init__(self):
        self.has_local = False
        self.conditions = []


class Expression:
    """A full-expression: whether it awaits, the cursors that may be refused (each with whether it is
    inside a co_await's operand) and, in a variable's initialiser, the braces that make the variable."""

    def __init__(self, own=None):
        self.awaits = False
        self.operands = 0  # how many co_await operands the walk is inside
        self.candidates = []
        self.own = own

    def refused(self):
        for cursor, in_operand in self.candidates:
            kind = cursor.kind
            if kind == K.CONDITIONAL_OPERATOR:
                yield cursor, "a conditional (?:) in a co_await's full-expression"
            elif kind == K.LAMBDA_EXPR:
                if copies(cursor):
                    yield cursor, "a lambda capturing by copy in a co_await's full-expression"
            elif in_operand and (operator(cursor) if kind == K.BINARY_OPERATOR else cursor.spelling) in LOGICAL:
                yield cursor, "'&&' or '||' inside a co_await's operand"
            elif self.own is not None and cursor == self.own:
                if any(c.kind.is_expression() and class_or_array(c.type) for c in cursor.get_children()):
                    yield cursor, "a co_await in a variable's braced initialiser that holds a class-type value"
            elif braced(cursor):
                yield cursor, "braces making a class or array in a co_await's full-expression"
            elif kind == K.CALL_EXPR and braced_default(cursor):
                yield cursor, "a default argument whose braces make an aggregate with a destructor, in a co_await's full-expression"


def own_braces(cursor, variable):
    """The braces that initialise a variable itself (T x{...}, T x = {...}), if its initialiser is that."""
    while cursor.kind == K.UNEXPOSED_EXPR and len(list(cursor.get_children())) == 1:
        cursor = next(cursor.get_children())
    if not braced(cursor):
        return None
    tokens = [t.spelling for t in cursor.get_tokens()]
    return cursor if tokens[:1] == ["{"] or tokens[:2] == [variable.spelling, "{"] else None


class FileCheck:
    def __init__(self, tu, path):
        self.path = path
        self.found = set()
        self.coroutine_tokens = {}
        for token in tu.cursor.get_tokens():
            if token.spelling in ("co_await", "co_return", "co_yield") and token.location.file \
                    and token.location.file.name == path:
                self.coroutine_tokens[token.location.offset] = token.spelling

    def coroutine_keyword(self, cursor):
        """co_await, co_return or co_yield when the cursor starts with one, else None."""
        start = cursor.extent.start
        if start.offset not in self.coroutine_tokens or start.file is None or start.file.name != self.path:
            return None
        return self.coroutine_tokens[start.offset]

    def report(self, cursor, what):
        self.found.add((cursor.extent.start.line, what))

    def run(self, tu):
        for cursor in tu.cursor.get_children():
            if from_main_file(cursor):
                self.walk(cursor, None, None)
        return sorted(self.found)

    def walk(self, cursor, expression, function, variable=None):
        if cursor.kind.is_expression() and expression is None:
            expression = Expression(own_braces(cursor, variable) if variable is not None else None)
            self.visit(cursor, expression, function)
            if expression.awaits:
                for shape, what in expression.refused():
                    self.report(shape, what)
        else:
            self.visit(cursor, expression, function)

    def visit(self, cursor, expression, function):
        kind = cursor.kind
        if kind in FUNCTIONS:
            return self.function(cursor, expression, function)
        if kind in CANDIDATES:
            expression.candidates.append((cursor, expression.operands > 0))
        elif kind in (K.VAR_DECL, K.UNEXPOSED_DECL) and function is not None:
            function.has_local = True
        if kind in CONDITIONS and function is not None:
            condition = condition_tokens(cursor)
            if any(t.spelling == "co_await" for t in condition):
                function.conditions.append((cursor, condition[0].location.line))
        if kind.is_statement() or kind.is_declaration():
            expression = None
        self.children(cursor, expression, function)

    def children(self, cursor, expression, function):
        children = list(cursor.get_children())
        keyword = self.coroutine_keyword(cursor)
        if keyword is None and awaits(cursor):
            # A co_await that a macro spells: the check cannot tell its full-expression from the macro's.
            self.report(cursor, "a co_await that comes from a macro expansion (write co_await in the source)")
            keyword = "co_await"
        if keyword == "co_await" and expression is not None:
            expression.awaits = True
        # A co_await's operand is followed by the calls the compiler makes of its awaiter, a co_return's
        # value by the promise's call, and a coroutine's body by the promise's set-up: each repeats
        # the operand or is the compiler's own.
        operand = keyword == "co_await" and len(children) > 1 and cursor.kind == K.UNEXPOSED_EXPR
        if keyword and len(children) > 1 and cursor.kind in (K.UNEXPOSED_EXPR, K.UNEXPOSED_STMT):
            children = children[:1]
        elif cursor.kind == K.UNEXPOSED_STMT and children and children[0].kind == K.COMPOUND_STMT:
            children = children[:1]
        variable = cursor if cursor.kind == K.VAR_DECL else None
        if operand and expression is not None:
            expression.operands += 1
        for child in children:
            self.walk(child, expression, function, variable)
        if operand and expression is not None:
            expression.operands -= 1

    def function(self, cursor, expression, outer):
        if cursor.kind == K.LAMBDA_EXPR and expression is not None:
            expression.candidates.append((cursor, expression.operands > 0))
        # Every function of the file is read, a coroutine or not: a co_await that a macro spells leaves
        # no keyword in the file to tell a coroutine by.
        if cursor.extent.start.file is None or cursor.extent.start.file.name != self.path:
            # Another file's: its lambda's captures still belong to the expression.
            if cursor.kind == K.LAMBDA_EXPR:
                for child in cursor.get_children():
                    if child.kind.is_expression():
                        self.walk(child, expression, outer)
            return
        function = Function()
        for child in cursor.get_children():
            if child.kind == K.COMPOUND_STMT or child.kind == K.UNEXPOSED_STMT:
                self.walk(child, None, function)
            elif child.kind.is_expression():  # a lambda's captures belong to the enclosing expression
                self.walk(child, expression, outer)
        if not function.has_local:
            for statement, line in function.conditions:
                keyword = statement.kind.name.split("_")[0].lower()
                self.found.add((line, f"co_await in the condition of '{keyword}' in a coroutine without locals"))


def parse(index, path, args, text=None):
    """The translation unit of path (or of text in its place), the program's moc outputs (which only the
    build has) empty."""
    source = text if text is not None else pathlib.Path(path).read_bytes()
    unsaved = [(os.path.join(os.path.dirname(path), name), "")
               for name in re.findall(r'#\s*include\s*"([^"/]+\.moc)"', source.decode("utf-8", "replace"))]
    if text is not None:
        unsaved.append((path, text))
    return index.parse(path, args=args, unsaved_files=unsaved)


def init_statement(tokens, open_):
    """The tokens of a switch's or range-for's init-statement (switch (init; n), for (init; x : all)),
    the statement's '(' at tokens[open_]; with the index of its ';'. None when it has none (a plain for
    has two ';')."""
    depth, semicolons, colon = 0, [], False
    for i in range(open_, len(tokens)):
        spelling = tokens[i].spelling
        if spelling in ("(", "[", "{"):
            depth += 1
        elif spelling in (")", "]", "}"):
            depth -= 1
            if depth == 0:
                break
        elif depth == 1 and spelling == ";":
            semicolons.append(i)
        elif depth == 1 and spelling == ":" and semicolons:
            colon = True
    if len(semicolons) != 1 or (tokens[open_ - 1].spelling == "for" and not colon):
        return None
    return tokens[open_ + 1:semicolons[0]], semicolons[0]


def statement_end(statement, tokens):
    """The offset after a statement's last token. Its extent may end at a co_await's keyword, so the end
    is found from the tokens: a body in braces ends at its '}', any other at its first ';' outside
    brackets."""
    leaf = statement
    while leaf.kind in (K.IF_STMT, K.FOR_STMT, K.WHILE_STMT, K.CXX_FOR_RANGE_STMT, K.SWITCH_STMT):
        children = list(leaf.get_children())
        if not children:
            break
        leaf = children[-1]
    if leaf.kind == K.COMPOUND_STMT:
        return leaf.extent.end.offset
    depth = 0
    for token in tokens:
        if token.extent.start.offset < leaf.extent.start.offset:
            continue
        if token.spelling in ("(", "[", "{"):
            depth += 1
        elif token.spelling in (")", "]", "}"):
            depth -= 1
        elif token.spelling == ";" and depth <= 0:
            return token.extent.end.offset
    return statement.extent.end.offset


def hoisted_inits(tu, path):
    """The file's text with the init-statement of each switch and range-for moved before it, in a block
    of its own (switch (init; n) {...} reads {init; switch (n) {...}}), on the same line; None when it
    has none. libclang lists no child for these init-statements, although the compiler keeps them."""
    tokens = [t for t in tu.cursor.get_tokens() if t.location.file and t.location.file.name == path]
    edits, moved = [], []
    for i, token in enumerate(tokens[:-1]):
        if token.spelling not in ("switch", "for") or tokens[i + 1].spelling != "(":
            continue
        found = init_statement(tokens, i + 1)
        statement = ci.Cursor.from_location(tu, token.location)
        if found is None or statement.kind not in (K.SWITCH_STMT, K.CXX_FOR_RANGE_STMT) or \
                statement.extent.start.offset != token.location.offset:
            continue
        init, semicolon = found
        start, end = tokens[i + 1].extent.end.offset, tokens[semicolon].extent.end.offset
        if any(a <= token.location.offset < b for a, b in moved):
            continue  # inside another's init-statement (a lambda's), which moves with it
        moved.append((start, end))
        close = statement_end(statement, tokens)
        text = " ".join(t.spelling for t in init).encode()
        edits += [(token.location.offset, 0, b"{ " + text + b"; "), (start, end - start, None), (close, 0, b" }")]
    if not edits:
        return None
    data = bytearray(pathlib.Path(path).read_bytes())
    for offset, length, insert in sorted(edits, key=lambda edit: edit[0], reverse=True):
        if insert is None:  # blanked, its line breaks kept
            data[offset:offset + length] = bytes(b if b == ord("\n") else ord(" ") for b in data[offset:offset + length])
        else:
            data[offset:offset] = insert
    return bytes(data)


def errors(tu):
    return [d for d in tu.diagnostics if d.severity >= ci.Diagnostic.Error]


def check(path, args):
    """(line, what) of every refused shape in a file, and the compiler's errors, if any."""
    index = ci.Index.create()
    tu = parse(index, path, args)
    problems = [f"{d.location.line}: {d.spelling}" for d in errors(tu)]
    hoisted = hoisted_inits(tu, path)
    if hoisted is not None:
        tu = parse(index, path, args, hoisted)
        problems += [f"{d.location.line}: {d.spelling} (with its init-statements moved)" for d in errors(tu)]
    return FileCheck(tu, path).run(tu), problems


def _check_one(job):
    path, args = job
    return path, *check(path, args)


def build_flags(root, build):
    """The include paths and definitions of every unit of the build, in the order they first appear."""
    commands = pathlib.Path(build) / "compile_commands.json"
    if not commands.is_file():
        sys.exit(f"check-co-await: {commands} is missing: configure first (cmake -S {root} -B {build}).")
    flags, seen = ["-x", "c++", "-std=c++20"], set()
    for entry in json.loads(commands.read_text()):
        words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        for i, word in enumerate(words):
            if word == "-isystem" and i + 1 < len(words):
                flag = ("-isystem", words[i + 1])
            elif word.startswith("-I") or word.startswith("-D"):
                flag = (word,)
            else:
                continue
            key = flag[0].split("=")[0] if word.startswith("-D") else flag
            if key not in seen:
                seen.add(key)
                flags.extend(flag)
    return flags


def precompile(root, args, folder):
    """A precompiled header of the project's common headers, made with the same flags."""
    header = os.path.join(folder, "common.h")
    pathlib.Path(header).write_text(f'#include "{pathlib.Path(root, PRECOMPILED[0]).resolve()}"\n' +
                                    "".join(f"#include <{name}>\n" for name in PRECOMPILED[1:]))
    header_args = ["-x", "c++-header"] + args[2:] + ["-fpch-instantiate-templates"]
    tu = ci.Index.create().parse(header, args=header_args, options=ci.TranslationUnit.PARSE_INCOMPLETE)
    if errors(tu):
        return []
    pch = os.path.join(folder, "common.pch")
    tu.save(pch)
    return ["-include-pch", pch]


def sources(root):
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in SUFFIXES and path.is_file() and \
                    re.search(r"\bco_await\b", path.read_text(encoding="utf-8", errors="replace")):
                yield str(path.resolve())


def check_tree(root, build):
    args = build_flags(root, build)
    files = list(sources(root))
    failures = 0
    with tempfile.TemporaryDirectory(prefix="co-await-check-") as folder:
        args += precompile(root, args, folder)
        with concurrent.futures.ProcessPoolExecutor(os.cpu_count()) as pool:
            for path, found, problems in pool.map(_check_one, [(f, args) for f in files]):
                shown = os.path.relpath(path, root)
                lines = pathlib.Path(path).read_text(encoding="utf-8", errors="replace").splitlines()
                for line, what in found:
                    print(f"{shown}:{line}: {what}: {lines[line - 1].strip()}")
                    failures += 1
                for problem in problems[:5]:
                    print(f"{shown}:{problem} (the check cannot read this file as the compiler does)")
                failures += len(problems)
    if failures:
        print(f"{failures} problem(s) in {len(files)} file(s) with a co_await: compute a refused value into a "
              "named local in a statement of its own before the co_await.")
        return 1
    return 0


def self_test(root):
    """Every line marked "// refused" in the fixtures is reported, and no other."""
    failures = 0
    for path in sorted((root / "scripts" / "co-await-fixtures").glob("*.cpp.in")):
        lines = path.read_text(encoding="utf-8").splitlines()
        marked = {n for n, line in enumerate(lines, 1) if "// refused" in line}
        found, problems = check(str(path.resolve()), ["-x", "c++", "-std=c++20"])
        reported = {line for line, _ in found}
        for problem in problems:
            print(f"{path.relative_to(root)}:{problem}")
        for line in sorted(marked - reported):
            print(f"{path.relative_to(root)}:{line}: not reported: {lines[line - 1].strip()}")
        for line in sorted(reported - marked):
            print(f"{path.relative_to(root)}:{line}: reported, but allowed: {lines[line - 1].strip()}")
        failures += len(marked ^ reported) + len(problems)
    return 1 if failures else 0


def main():
    if any(a in ("-h", "--help") for a in sys.argv[1:]):
        print(__doc__.strip())
        return 0
    unknown = [a for a in sys.argv[1:] if a.startswith("-") and a != "--self-test"]
    if unknown:
        print(f"check-co-await: unknown option {unknown[0]}\n\n{__doc__.splitlines()[2]}\n{__doc__.splitlines()[3]}",
              file=sys.stderr)
        return 2
    args = [a for a in sys.argv[1:] if a != "--self-test"]
    root = pathlib.Path(args[0] if args else ".")
    if "--self-test" in sys.argv:
        return self_test(root)
    return check_tree(root, pathlib.Path(args[1]) if len(args) > 1 else root / "build")


if __name__ == "__main__":
    sys.exit(main())
