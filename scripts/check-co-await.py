#!/usr/bin/env python3
"""Finds the shapes that g++ 12 miscompiles around a co_await, reading the code as a compiler does.

Usage: check-co-await.py [ROOT [BUILD]]   (BUILD defaults to ROOT/build; it must be configured)
       check-co-await.py --self-test [ROOT]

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
import os
import pathlib
import re
import shlex
import sys
import tempfile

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
        start, end = cursor.extent.start.offset, cursor.extent.end.offset
        if cursor.extent.start.file is None or cursor.extent.start.file.name != self.path or \
                not any(start <= offset < end for offset in self.coroutine_tokens):
            # Neither a coroutine nor one's caller: its lambda's captures still belong to the expression.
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


def parse(index, path, args):
    """The translation unit of path, the program's moc outputs (which only the build has) empty."""
    text = pathlib.Path(path).read_text(encoding="utf-8", errors="replace")
    unsaved = [(os.path.join(os.path.dirname(path), name), "")
               for name in re.findall(r'#\s*include\s*"([^"/]+\.moc)"', text)]
    return index.parse(path, args=args, unsaved_files=unsaved)


def errors(tu):
    return [d for d in tu.diagnostics if d.severity >= ci.Diagnostic.Error]


def check(path, args):
    """(line, what) of every refused shape in a file, and the compiler's errors, if any."""
    tu = parse(ci.Index.create(), path, args)
    problems = [f"{d.location.line}: {d.spelling}" for d in errors(tu)]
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
    args = [a for a in sys.argv[1:] if a != "--self-test"]
    root = pathlib.Path(args[0] if args else ".")
    if "--self-test" in sys.argv:
        return self_test(root)
    return check_tree(root, pathlib.Path(args[1]) if len(args) > 1 else root / "build")


if __name__ == "__main__":
    sys.exit(main())
