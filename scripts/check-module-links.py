#!/usr/bin/env python3
"""Checks that the module library holds no second copy of the shell: every function and object the
shell's archives define must reach the modules from app.so, which exports what they use. A name it
does not export would be linked into the modules again, with state of its own.

    scripts/check-module-links.py NM app_modules.so SHELL_ARCHIVE...
"""
import subprocess
import sys


def symbols(nm, *files):
    listing = subprocess.run([nm, "--defined-only", "--format=posix", *files], check=True, capture_output=True, text=True).stdout
    return [line.split()[:2] for line in listing.splitlines() if len(line.split()) >= 2]


def main(nm, modules, *archives):
    # Strong definitions only: inline functions and templates are emitted where they are used.
    shell = {name for name, kind in symbols(nm, *archives) if kind in "TDBR"}
    # The resource tables are objects linked into each library that uses them, by design.
    twice = sorted(name for name, _kind in symbols(nm, modules)
                   if name in shell and "qInitResources_" not in name and "qCleanupResources_" not in name)
    if twice:
        sys.exit(f"{len(twice)} names of the shell are linked into {modules} again (app.so does not export them):\n  "
                 + "\n  ".join(twice[:20]))
    print(f"{modules}: every name of the shell comes from app.so")


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
