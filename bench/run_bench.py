#!/usr/bin/env python3
"""Times wexaimgr against cat, and against the file carvers foremost and scalpel
where they are installed, on three inputs it makes itself:

    none   256 MiB without a marker
    late    64 MiB with both markers in its last 100 KiB
    early    1 MiB with two pictures near its start

Each command runs with the files in the page cache, several times in a row;
the figures are medians. The carvers are given this program's marker and a
9,708-byte carve (the marker and the 9,704 bytes after it). Also prints the
peak memory of wexaimgr on each input (with GNU time, Debian package time),
and whether the targets are met.

    bench/run_bench.py [--program build/wexaimgr] [--runs 21] [--work DIR]

hyperfine (Debian package) does the timing where it is installed; otherwise
the script times the runs itself.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(SOURCE, "tools"))

import make_sample  # noqa: E402

MIB = 1024 * 1024
INPUTS = [("none", 256 * MIB), ("late", 64 * MIB), ("early", 1 * MIB)]
CARVE_CONF = "pic\ty\t9708\t\\x88\\x35\\x00\\x00\n"
# name: the largest ratio to cat, and whether the carvers must be slower
TARGETS = {"none": (1.5, False), "late": (1.5, False), "early": (2.0, True)}
PEAK_MEMORY_KIB = 8 * 1024


def make_inputs(work):
    paths = {}
    for layout, size in INPUTS:
        path = os.path.join(work, layout.upper() + ".PET")
        data = make_sample.sized(size, layout)
        if not os.path.exists(path) or open(path, "rb").read() != data:
            with open(path, "wb") as f:
                f.write(data)
        paths[layout] = path
        with open(path, "rb") as f:  # into the page cache
            while f.read(1 << 20):
                pass
    with open(os.path.join(work, "carve.conf"), "w") as f:
        f.write(CARVE_CONF)
    return paths


def commands(program, work, layout, path):
    """(label, argv, folder to empty before each run or None)"""
    result = [("wexaimgr", [program, os.path.basename(path)], None),
              ("cat", ["cat", os.path.basename(path)], None)]
    conf = os.path.join(work, "carve.conf")
    if shutil.which("foremost"):
        out = os.path.join(work, "foremost-" + layout)
        result.append(("foremost", ["foremost", "-Q", "-c", conf, "-i", path, "-o", out], out))
    if shutil.which("scalpel"):
        out = os.path.join(work, "scalpel-" + layout)
        result.append(("scalpel", ["scalpel", "-c", conf, "-o", out, path], out))
    return result


def time_with_hyperfine(work, runs, entries):
    report = os.path.join(work, "hyperfine.json")
    argv = ["hyperfine", "-N", "--style", "none", "--warmup", "3", "--runs", str(runs),
            "--export-json", report]
    for _, command, out in entries:
        argv += ["--prepare", "rm -rf " + out if out else "true"]
    argv += [" ".join(command) for _, command, _ in entries]
    done = subprocess.run(argv, cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE)
    if done.returncode != 0:
        sys.exit("hyperfine failed: " + done.stderr.decode(errors="replace"))
    with open(report) as f:
        return [r["median"] for r in json.load(f)["results"]]


def run_once(work, command):
    """Wall time of one run, in seconds."""
    start = time.perf_counter()
    subprocess.run(command, cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def peak_memory(work, command):
    """Peak resident memory of a run in KiB, as GNU time measures it, or None.

    A child of this script would count the script's own memory, which it
    shares until it starts the program; GNU time's child does not."""
    gnu_time = "/usr/bin/time"
    if not os.access(gnu_time, os.X_OK):
        return None
    report = os.path.join(work, "peak.txt")
    done = subprocess.run([gnu_time, "-f", "%M", "-o", report] + command, cwd=work,
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    if done.returncode != 0:
        return None
    with open(report) as f:
        return int(f.read().split()[-1])


def time_by_hand(work, runs, entries):
    medians = []
    for _, command, out in entries:
        times = []
        for i in range(runs + 3):
            if out:
                shutil.rmtree(out, ignore_errors=True)
            seconds = run_once(work, command)
            if i >= 3:
                times.append(seconds)
        medians.append(statistics.median(times))
    return medians


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", default=os.path.join(SOURCE, "build", "wexaimgr"))
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--work", help="folder for the inputs (default: a new temporary one)")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    work = args.work or tempfile.mkdtemp(prefix="wexa-bench-")
    os.makedirs(work, exist_ok=True)
    timer = time_with_hyperfine if shutil.which("hyperfine") else time_by_hand
    print("inputs in %s; timing with %s, medians of %d runs" %
          (work, "hyperfine" if timer is time_with_hyperfine else "this script", args.runs))

    paths = make_inputs(work)
    missed = []
    header = "%-6s %9s %9s %7s %16s %16s %10s" % ("input", "wexaimgr", "cat", "ratio", "foremost",
                                                 "scalpel", "peak KiB")
    print(header)
    for layout, _ in INPUTS:
        entries = commands(program, work, layout, paths[layout])
        medians = dict(zip([label for label, _, _ in entries], timer(work, args.runs, entries)))
        peaks = [peak_memory(work, entries[0][1]) for _ in range(3)]
        peak = None if None in peaks else max(peaks)
        ours, cat = medians["wexaimgr"], medians["cat"]

        def carver(label):
            if label not in medians:
                return "-"
            return "%6.2f ms %4.1fx" % (medians[label] * 1e3, medians[label] / cat)

        print("%-6s %6.2f ms %6.2f ms %6.2fx %16s %16s %10s" %
              (layout, ours * 1e3, cat * 1e3, ours / cat, carver("foremost"), carver("scalpel"),
               "-" if peak is None else peak))
        limit, beat_carvers = TARGETS[layout]
        if ours / cat > limit:
            missed.append("%s: %.2fx cat, above %.1fx" % (layout, ours / cat, limit))
        for label in ("foremost", "scalpel"):
            if beat_carvers and label in medians and ours >= medians[label]:
                missed.append("%s: not faster than %s" % (layout, label))
        if peak is not None and peak >= PEAK_MEMORY_KIB:
            missed.append("%s: peak memory %d KiB" % (layout, peak))
    print("cores: %d" % os.cpu_count())
    print("targets met" if not missed else "targets missed: " + "; ".join(missed))
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
