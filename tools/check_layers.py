#!/usr/bin/env python3
"""Checks that the includes of src/ only point down the layers.

Reads every #include "..." of the sources under src/, and fails when a file
includes a header of a layer it may not use, or when the files (a header and
its source taken as one) include each other in a circle.

Usage: check_layers.py [SOURCE_DIR]   (default: the folder above tools/)
"""

import os
import re
import sys

# The core, bottom first: each layer may include the layers below it and the
# platform's seam (src/platform/seam/: the services the core calls, the held
# bytes an abrupt end finds, the keystroke table). The buffer layer lies
# lowest, right over the seam's raw file calls.
CORE_ORDER = ["buffers", "base", "files", "extract", "run", "process"]

# The platform, which never includes the core, in three kinds of folder: the
# seam at the bottom; the helpers that several targets share
# (src/platform/shared/), each over the seam alone; and one folder per
# target, which may use the seam and the helpers it names, never another
# target. A target's subfolders belong to it.
SEAM = "platform/seam"
SHARED = {
    name: "platform/shared/" + name
    for name in ["abrupt_end", "fd_files", "names", "glyphs", "stand_ins", "keystroke_buffer"]
}
TARGETS = {
    "platform/posix": ["abrupt_end", "fd_files", "names", "glyphs", "stand_ins"],
    "platform/dos": [],
    "platform/windows": ["abrupt_end", "names", "glyphs", "stand_ins", "keystroke_buffer"],
    "platform/web": ["fd_files", "names", "glyphs", "stand_ins", "keystroke_buffer"],
}
PLATFORM_USES = {
    SEAM: [],
    **{folder: [SEAM] for folder in SHARED.values()},
    **{target: [SEAM] + [SHARED[name] for name in helpers] for target, helpers in TARGETS.items()},
}

# Headers that include no header of the project at all: the keystroke table
# is a leaf the core, the key decoders and the page share.
LEAVES = ["platform/seam/pc_keystrokes.h"]

# On top of everything, each program's entry (src/main/): it readies its
# platform and starts the process, so it may include any layer.
ENTRY = "main"


def allowed_layers():
    uses = dict(PLATFORM_USES)
    for index, layer in enumerate(CORE_ORDER):
        uses[layer] = [SEAM] + CORE_ORDER[:index]
    uses[ENTRY] = sorted(PLATFORM_USES) + CORE_ORDER
    return uses


def layer_of(path, uses):
    """The layer of a path relative to src/: its longest known folder."""
    folder = os.path.dirname(path)
    while folder:
        if folder in uses:
            return folder
        folder = os.path.dirname(folder)
    return None


INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def read_includes(src):
    includes = {}
    for root, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(root, name)
            path = os.path.relpath(full, src).replace(os.sep, "/")
            with open(full, encoding="utf-8", errors="replace") as f:
                found = INCLUDE.findall(f.read())
            includes[path] = [h for h in found if os.path.exists(os.path.join(src, h))]
    return includes


def unit_of(path):
    return os.path.splitext(path)[0]


def find_circles(includes):
    """Circles between units, each as the list of units around it."""
    edges = {}
    for path, headers in includes.items():
        unit = unit_of(path)
        edges.setdefault(unit, set())
        for header in headers:
            if unit_of(header) != unit:
                edges[unit].add(unit_of(header))
    circles = []
    state = {}  # 1: on the path being walked, 2: done
    stack = []

    def walk(unit):
        state[unit] = 1
        stack.append(unit)
        for target in sorted(edges.get(unit, ())):
            if state.get(target) == 1:
                circles.append(stack[stack.index(target):] + [target])
            elif target not in state:
                walk(target)
        stack.pop()
        state[unit] = 2

    sys.setrecursionlimit(10000)
    for unit in sorted(edges):
        if unit not in state:
            walk(unit)
    return circles


def check(src):
    uses = allowed_layers()
    includes = read_includes(src)
    faults = []
    for path in sorted(includes):
        layer = layer_of(path, uses)
        if layer is None:
            faults.append(f"{path}: in no known layer")
            continue
        for header in includes[path]:
            if path in LEAVES:
                faults.append(f"{path}: includes {header}, but it is a leaf")
                continue
            target = layer_of(header, uses)
            if target == layer:
                continue
            if target not in uses[layer]:
                faults.append(f"{path}: includes {header} ({target or 'no layer'}), "
                              f"not below {layer}")
    for circle in find_circles(includes):
        faults.append("circle: " + " -> ".join(circle))
    return faults


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(here)
    faults = check(os.path.join(root, "src"))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} layering fault(s)")
        return 1
    print("includes point down the layers; no circle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
