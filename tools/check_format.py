#!/usr/bin/env python3
"""Checks that the C++ sources are formatted as the repo's .clang-format says.

Runs clang-format 14 (Debian's, the version the tree is formatted with; other
versions break lines differently) over every *.cpp and *.h under src/ and
tests/, and fails naming each file whose formatted text differs, with the
first line that does. `clang-format -i FILE` fixes a file.

Usage: check_format.py [SOURCE_DIR]   (default: the folder above tools/)
Exit status: 0 all formatted, 1 some file differs, 77 no clang-format 14.
"""

import os
import re
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

FOLDERS = ["src", "tests"]
SUFFIXES = (".cpp", ".h")
VERSION = "14"
SKIPPED = 77


def find_clang_format():
    """clang-format 14: CLANG_FORMAT if set, else clang-format-14, else clang-format."""
    for name in [os.environ.get("CLANG_FORMAT"), "clang-format-" + VERSION, "clang-format"]:
        path = shutil.which(name) if name else None
        if path is None:
            continue
        done = subprocess.run([path, "--version"], capture_output=True, text=True,
                              stdin=subprocess.DEVNULL)
        if re.search(r"version " + VERSION + r"\.", done.stdout):
            return path
    return None


def sources(root):
    found = []
    for folder in FOLDERS:
        for top, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            found += [os.path.join(top, f) for f in sorted(files) if f.endswith(SUFFIXES)]
    return found


def first_difference(path, formatted):
    with open(path, "rb") as f:
        original = f.read()
    if original == formatted:
        return None
    old, new = original.split(b"\n"), formatted.split(b"\n")
    for number, (a, b) in enumerate(zip(old, new), 1):
        if a != b:
            return number
    return min(len(old), len(new))


def check(clang_format, root, path):
    done = subprocess.run([clang_format, "--style=file", path], capture_output=True, cwd=root,
                          stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        return path, "clang-format failed: " + done.stderr.decode(errors="replace").strip()
    line = first_difference(path, done.stdout)
    return path, None if line is None else f"differs from line {line}"


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    clang_format = find_clang_format()
    if clang_format is None:
        print(f"check_format: not checked: clang-format {VERSION} is not installed "
              "(Debian's clang-format package; tools/install-deps test installs it)")
        return SKIPPED
    files = sources(root)
    with ThreadPoolExecutor(max_workers=3) as pool:
        results = list(pool.map(lambda path: check(clang_format, root, path), files))
    differing = [(os.path.relpath(path, root), why) for path, why in results if why]
    if not differing:
        print(f"check_format: {len(files)} files formatted as .clang-format says")
        return 0
    print(f"check_format: {len(differing)} of {len(files)} files differ from .clang-format "
          "(clang-format -i FILE fixes one):")
    for path, why in differing:
        print(f"  {path}: {why}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
