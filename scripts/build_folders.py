"""The build folders (scripts/build-folders) as absolute paths, for the
Python tools: FOLDERS["desktop_build"] and the rest."""
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def _read():
    named = {}
    with open(os.path.join(ROOT, "scripts", "build-folders"), encoding="utf-8") as file:
        for line in file:
            match = re.match(r"(\w+)=(.*)$", line.rstrip("\n"))
            if match:
                named[match[1]] = re.sub(r"\$(\w+)", lambda name: named[name[1]], match[2])
    return {name: os.path.join(ROOT, path) for name, path in named.items()}


FOLDERS = _read()
