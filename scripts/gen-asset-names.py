#!/usr/bin/python3
"""Writes app/shared/assets/asset_names.h, the typed names of the compiled-in assets.

Run by hand after an asset is added to (or removed from) a .qrc file under app/; the build never runs
it. Every resource whose path starts with "assets/" gets a name: the folder under assets/ is the
namespace ("icons", "images"), the rest of the path in camel case is the name, with the word "icons"
dropped from folder names and the extension dropped ("assets/icons/fax/send.png" is
assets::icons::faxSend, "assets/icons/duotone-icons/general/user.svg" assets::icons::duotoneGeneralUser).

With --replace, the quoted "assets/…" literals in app/ are replaced by their names (a bare "assets/…",
where a C string is taken, by the name's data()); the literal alone changes, never the rest of its
line. The literals that name no compiled-in asset are listed and left alone.
"""

import keyword
import os
import re
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
APP = os.path.join(ROOT, "app")
HEADER = os.path.join(APP, "shared", "assets", "asset_names.h")

CPP_KEYWORDS = {
    "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char", "class", "const",
    "constexpr", "continue", "default", "delete", "do", "double", "else", "enum", "explicit", "export",
    "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable",
    "namespace", "new", "noexcept", "not", "nullptr", "operator", "or", "private", "protected", "public",
    "register", "return", "short", "signed", "sizeof", "static", "struct", "switch", "template", "this",
    "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual",
    "void", "volatile", "while", "xor", "all",
}


def qrc_files():
    for folder, _, files in os.walk(APP):
        for name in sorted(files):
            if name.endswith(".qrc"):
                yield os.path.join(folder, name)


def resource_paths():
    """Every "assets/…" resource path of the .qrc files."""
    found = set()
    for qrc in sorted(qrc_files()):
        for resource in ET.parse(qrc).getroot().iter("qresource"):
            prefix = (resource.get("prefix") or "/").strip("/")
            for entry in resource.iter("file"):
                path = entry.get("alias") or entry.text.strip()
                path = f"{prefix}/{path}" if prefix else path
                if path.startswith("assets/"):
                    found.add(path)
    return found


def words(part):
    """The words of a folder or file name, without the word "icons"."""
    return [w for w in re.split(r"[^0-9A-Za-z]+", part) if w and w.lower() != "icons"]


def camel(parts):
    out = []
    for word in parts:
        out.append(word[0].lower() + word[1:] if not out else word[0].upper() + word[1:])
    name = "".join(out)
    if not name or name[0].isdigit():
        name = "n" + name
    if name in CPP_KEYWORDS or keyword.iskeyword(name):
        name += "_"
    return name


def names(paths):
    """{path: (namespace, name)}: unique names; a clash takes the extension into the name."""
    def make(path, with_extension):
        folders = path.split("/")[1:]
        space, rest = folders[0], folders[1:]
        stem, extension = os.path.splitext(rest[-1])
        parts = [w for folder in rest[:-1] for w in words(folder)] + words(stem)
        if with_extension:
            parts.append(extension.lstrip("."))
        return camel([w for w in re.split(r"[^0-9A-Za-z]+", space) if w]), camel(parts)

    first = {path: make(path, False) for path in paths}
    taken = {}
    for path, key in first.items():
        taken.setdefault(key, []).append(path)
    result = {}
    for path, key in first.items():
        result[path] = make(path, True) if len(taken[key]) > 1 else key
    if len(set(result.values())) != len(result):
        sys.exit("gen-asset-names: two assets take one name")
    return result


def write_header(named):
    lines = [
        "#pragma once",
        "// The compiled-in assets by name (written by scripts/gen-asset-names.py from the .qrc files under",
        "// app/; run it again when an asset is added). A name is checked when the code is compiled, and",
        "// tests/ui/tst_asset_names.cpp checks that every name finds its resource.",
        "",
        '#include "shared/assets/asset.h"',
        "",
        "namespace assets {",
    ]
    by_space = {}
    for path, (space, name) in sorted(named.items(), key=lambda item: item[1]):
        by_space.setdefault(space, []).append((name, path))
    for space, entries in by_space.items():
        lines += ["", f"namespace {space} {{"]
        for name, path in entries:
            lines.append(f'inline constexpr Asset {name}{{"{path}"}};')
        lines.append(f"}} // namespace {space}")
    lines += ["", "// Every name above, for the check of the catalogue.", "inline constexpr Asset all[] = {"]
    for path, (space, name) in sorted(named.items(), key=lambda item: item[1]):
        lines.append(f"    {space}::{name},")
    lines += ["};", "", "} // namespace assets", ""]
    os.makedirs(os.path.dirname(HEADER), exist_ok=True)
    with open(HEADER, "w", encoding="utf-8") as out:
        out.write("\n".join(lines))


LITERAL = re.compile(r'QStringLiteral\("(assets/[^"]*)"\)|"(assets/[^"]*)"')


def replace(named):
    unknown = {}
    changed = []
    for folder, _, files in os.walk(APP):
        for file in sorted(files):
            if not file.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, file)
            if path == HEADER:
                continue
            with open(path, encoding="utf-8") as source:
                lines = source.read().split("\n")
            touched = False
            for i, line in enumerate(lines):
                if line.lstrip().startswith("//"):
                    continue

                def by_name(match):
                    asset = match.group(1) or match.group(2)
                    if asset not in named:
                        unknown.setdefault(asset, []).append(f"{os.path.relpath(path, ROOT)}:{i + 1}")
                        return match.group(0)
                    space, name = named[asset]
                    # A bare literal stands where a C string is taken: the name's C string.
                    return f"assets::{space}::{name}" + ("" if match.group(1) else ".data()")

                new = LITERAL.sub(by_name, line)
                if new != line:
                    lines[i] = new
                    touched = True
            if touched:
                with open(path, "w", encoding="utf-8") as source:
                    source.write("\n".join(lines))
                changed.append(os.path.relpath(path, ROOT))
    for file in changed:
        print("replaced in", file)
    for asset, where in sorted(unknown.items()):
        print(f"no compiled-in asset: {asset} ({', '.join(where)})")


def main():
    named = names(resource_paths())
    write_header(named)
    print(f"{len(named)} names in {os.path.relpath(HEADER, ROOT)}")
    if "--replace" in sys.argv[1:]:
        replace(named)


if __name__ == "__main__":
    main()
