#!/usr/bin/env python3
"""Adds to a compile_commands.json an entry for every source that a batch unit includes.

CMake lists the units (build/<target>_units/unit_*.cpp) only; each source inside one gets the unit's
own command with the unit's path replaced by the source's. Running it again changes nothing.
"""
import json
import os
import re
import sys

INCLUDE = re.compile(r'^#include "([^"]+)"$')


def main(path):
    try:
        with open(path, encoding="utf-8") as f:
            entries = json.load(f)
    except (OSError, ValueError) as error:
        print(f"compile-commands: {path}: {error}", file=sys.stderr)
        return 0
    known = {os.path.normpath(os.path.join(e["directory"], e["file"])) for e in entries}
    added = []
    for entry in entries:
        unit = entry["file"]
        if not re.search(r"_units/unit_[^/]*\.cpp$", unit):
            continue
        try:
            with open(os.path.join(entry["directory"], unit), encoding="utf-8") as f:
                lines = f.read().splitlines()
        except OSError:
            continue
        # The unit's include folders hold the source root (the units name sources relative to it).
        roots = re.findall(r"-I\s*(\S+)", entry.get("command", ""))
        for line in lines:
            match = INCLUDE.match(line)
            if not match:
                continue
            source = next((os.path.normpath(os.path.join(entry["directory"], r, match.group(1)))
                           for r in roots if os.path.isfile(os.path.join(entry["directory"], r, match.group(1)))), None)
            if source is None or source in known:
                continue
            known.add(source)
            item = dict(entry, file=source)
            if "command" in item:
                item["command"] = item["command"].replace(unit, source)
            if "output" in item:
                item["output"] = item["output"] + "." + os.path.basename(source) + ".o"
            added.append(item)
    if added:
        with open(path, "w", encoding="utf-8") as f:
            json.dump(entries + added, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
