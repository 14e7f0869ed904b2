#!/usr/bin/env python3
"""Fails when a folder includes one above it: the layers of docs/architecture.md.

Usage: check-includes.py [ROOT]   (ROOT defaults to the repository of this script)
Prints each offending include as file:line and exits 1 if there is any.
"""
import os
import re
import sys

CORE_BASE = {"engine", "settings", "resources"}
# Folder -> the project folders its files may include (besides its own).
ALLOWED = {
    "resources": set(),
    "settings": {"resources"},
    "engine": {"settings", "resources"},
    "complex": CORE_BASE,
    "orbit": CORE_BASE,
    "zoom": CORE_BASE,
    "files": CORE_BASE,
    "types": CORE_BASE | {"complex", "orbit", "zoom", "files"},
}
CORE = set(ALLOWED)
ALLOWED["render"] = CORE
ALLOWED["shell"] = CORE
ALLOWED["setup"] = set()  # stand-alone: shares no code with the device program

PROJECT_FOLDERS = set(ALLOWED) | {"tests", "bench"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE = re.compile(r"\.(cpp|h|rc|def)$")


def target_folder(root, source_path, included):
    """The project folder an include names, or None for a name beside the file."""
    if "/" not in included:
        return None
    if included.startswith("."):
        resolved = os.path.normpath(os.path.join(os.path.dirname(source_path), included))
        included = os.path.relpath(resolved, root)
    first = included.split("/", 1)[0]
    return first if first in PROJECT_FOLDERS else None


def check(root):
    faults = []
    for folder in sorted(ALLOWED):
        base = os.path.join(root, folder)
        for directory, _, names in os.walk(base):
            for name in sorted(names):
                if not SOURCE.search(name):
                    continue
                path = os.path.join(directory, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = target_folder(root, path, match.group(1))
                        if target is None or target == folder or target in ALLOWED[folder]:
                            continue
                        faults.append(f"{os.path.relpath(path, root)}:{number}: {folder}/ "
                                      f"includes {match.group(1)} from {target}/, a higher layer")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    root = os.path.abspath(root)
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layers", file=sys.stderr)
        return 1
    print("includes follow the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
