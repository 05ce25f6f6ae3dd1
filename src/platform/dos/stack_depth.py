"""The deepest stack the DOS program can use, from GCC's call-graph files.

Every object of the .COM is compiled with -fcallgraph-info=su, which writes
beside it a .ci file naming each function's frame size and the calls it
makes. The
deepest path from the entry is summed, each function's frame counted once per
appearance. The only recursion is the end sequence's: a channel whose close
fails raises a new stop, which closes the next channel; so a function may
appear on a path as often as there are channel records (4), never more.
Routines written in assembly have no .ci entry and get their sizes here.

Usage: stack_depth.py LIMIT RESERVE OBJECT_FILES...
Exits with 1 when the deepest use and the reserve for interrupts (the BIOS,
DOS's critical-error frame, hardware interrupts) pass the stack's LIMIT.
"""

import os
import re
import sys

MAX_APPEARANCES = 4
# Bytes each assembly routine pushes, its return address included.
ASSEMBLY = {
    "callInterrupt10": 46, "callInterrupt16": 46, "callInterrupt21": 46,
}
ENTRY = "programEntry"

NODE = re.compile(r'node: \{ title: "([^"]+)" label: "([^"]*)"')
EDGE = re.compile(r'edge: \{ sourcename: "([^"]+)" targetname: "([^"]+)"')
SIZE = re.compile(r"\\n(\d+) bytes \((static|dynamic|dynamic,bounded)\)")


def symbol(title):
    return title.rsplit(":", 1)[-1]


def load(objects):
    frames, calls = {}, {}
    for obj in objects:
        path = os.path.splitext(obj)[0] + ".ci"  # x.cpp.o or x.cpp.obj: x.cpp.ci
        with open(path) as f:
            text = f.read()
        for title, label in NODE.findall(text):
            found = SIZE.search(label)
            if found:
                if found.group(2) == "dynamic":
                    sys.exit(f"{symbol(title)} has an unbounded frame")
                frames[symbol(title)] = int(found.group(1))
        for source, target in EDGE.findall(text):
            calls.setdefault(symbol(source), set()).add(symbol(target))
    for name, size in ASSEMBLY.items():
        frames[name] = size
    return frames, calls


def deepest(frames, calls):
    counts = {}
    unknown = set()

    def walk(name):
        if counts.get(name, 0) >= MAX_APPEARANCES:
            return 0, []
        counts[name] = counts.get(name, 0) + 1
        if name not in frames:
            unknown.add(name)
        best, best_path = 0, []
        for callee in sorted(calls.get(name, ())):
            depth, path = walk(callee)
            if depth > best:
                best, best_path = depth, path
        counts[name] -= 1
        return frames.get(name, 0) + best, [name] + best_path

    depth, path = walk(ENTRY)
    return depth, path, unknown


def main():
    limit, reserve = int(sys.argv[1]), int(sys.argv[2])
    frames, calls = load(sys.argv[3:])
    depth, path, unknown = deepest(frames, calls)
    if unknown:
        sys.exit("no frame size for: " + ", ".join(sorted(unknown)))
    fits = depth + reserve <= limit
    print(f"deepest stack use: {depth} bytes, {depth + reserve} with {reserve} kept for "
          f"interrupts, of the {limit}-byte stack" + ("" if fits else ": TOO DEEP"))
    if not fits:
        for name in path:
            print(f"  {frames[name]:5}  {name}")
    return 0 if fits else 1


if __name__ == "__main__":
    sys.exit(main())
