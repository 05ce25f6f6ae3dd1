#!/usr/bin/env python3
"""Times wexaimgr against cat, and against the file carvers foremost and scalpel
where they are installed, on inputs it makes itself (the same bytes every time):

    no136     256 MiB of random bytes without a byte 136
    random    256 MiB of uniform random bytes, no marker
    all136    256 MiB of byte 136
    chain4    256 MiB of 88 35 00 01 repeated
    chain3    256 MiB of 88 35 00 repeated
    dense     256 MiB of 136, 53 and 0 at random, no marker
    links     256 MiB of one chain: 88, 88 35 and 88 35 00 in random order
    palette   256 MiB of 16 values (00 11 22 35 44 ... 88 ... FF) at random, no marker
    chains    256 MiB of 88 35 00 repeated 1 to 8 times, each time after a random
              byte, no marker
    at192m    256 MiB of uniform random bytes with one marker at 192 MiB
    late       64 MiB with both markers in its last 100 KiB
    random1g    1 GiB of uniform random bytes, no marker
    tiny        1 KiB without a marker
    small      64 KiB with two pictures
    early       1 MiB with two pictures near its start

Each command runs with the files in the page cache, several times in a row;
the figures are medians (--least: the least time of each). wexaimgr and cat
run side by side; the carvers, much slower, run fewer times. The carvers are
given this program's marker and a 9,708-byte carve (the marker and the 9,704
bytes after it). Also prints the peak memory of wexaimgr on each input (with
GNU time, Debian package time), and whether the targets are met.

    bench/run_bench.py [--program build/wexaimgr] [--runs 30] [--carver-runs 5]
                       [--only NAME,...] [--work DIR] [--least] [--in-turn]

--program may be given more than once, as LABEL=PATH: the programs then run
side by side with cat in the same rounds (builds before and after a change,
or with other kernels), each with its ratio to cat.

hyperfine (Debian package) does the timing where it is installed; otherwise,
or with --in-turn, the script times the runs itself (--in-turn: one run of
each command in turn, for a machine whose speed drifts).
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

KIB = 1024
MIB = 1024 * KIB
CARVE_CONF = "pic\ty\t9708\t\\x88\\x35\\x00\\x00\n"
MARKER = b"\x88\x35\x00\x00"
# name, size, the largest ratio to cat (None: none), whether the carvers must be slower
INPUTS = [("no136", 256 * MIB, 1.25, False), ("random", 256 * MIB, 1.25, False),
          ("all136", 256 * MIB, 1.6, False), ("chain4", 256 * MIB, 1.6, False),
          ("chain3", 256 * MIB, 1.6, False), ("dense", 256 * MIB, 1.6, False),
          ("links", 256 * MIB, 1.6, False), ("palette", 256 * MIB, 1.6, False),
          ("chains", 256 * MIB, 1.6, False), ("at192m", 256 * MIB, 1.25, False),
          ("late", 64 * MIB, 1.25, False),
          ("random1g", 1024 * MIB, 1.3, False), ("tiny", 1 * KIB, None, False),
          ("small", 64 * KIB, None, False), ("early", 1 * MIB, 1.1, True)]
PEAK_MEMORY_KIB = 2 * 1024


def random_bytes(size, seed):
    """Uniform random bytes, the same every time, with no whole marker."""
    import random
    chunks, rng = [], random.Random(seed)
    for start in range(0, size, 16 * MIB):
        chunks.append(rng.randbytes(min(16 * MIB, size - start)))
    data = b"".join(chunks).replace(MARKER, b"\x88\x35\x00\x01")
    return data.replace(MARKER, b"\x88\x35\x00\x01")


def repeated(pattern, size):
    return (pattern * (size // len(pattern) + 1))[:size]


def input_bytes(name, size):
    if name == "no136":
        return random_bytes(size, 1).replace(b"\x88", b"\x89")
    if name in ("random", "random1g"):
        return random_bytes(size, 2)
    if name == "all136":
        return repeated(b"\x88", size)
    if name == "chain4":
        return repeated(b"\x88\x35\x00\x01", size)
    if name == "chain3":
        return repeated(b"\x88\x35\x00", size)
    if name == "at192m":
        data = random_bytes(size, 2)
        return data[:192 * MIB] + MARKER + data[192 * MIB + len(MARKER):]
    if name in ("dense", "links", "palette", "chains"):
        # A mebibyte that does not repeat within itself, over and over.
        import random
        rng, unit = random.Random(4), bytearray()
        palette = bytes(range(0, 256, 17)).replace(b"\x33", b"\x35")
        while len(unit) < MIB:
            if name == "dense":
                unit.append(rng.choice(b"\x88\x35\x00"))
            elif name == "palette":
                unit += bytes(rng.choices(palette, k=4096))
            elif name == "chains":
                unit += bytes([rng.randrange(256)]) + b"\x88\x35\x00" * rng.randint(1, 8)
            else:
                unit += rng.choice((b"\x88", b"\x88\x35", b"\x88\x35\x00"))
        data = repeated(bytes(unit[:MIB]) if name in ("dense", "palette") else bytes(unit), size)
        return data.replace(MARKER, b"\x88\x35\x00\x35").replace(MARKER, b"\x88\x35\x00\x35")
    if name == "tiny":
        return make_sample.filler(size, 3)
    if name == "late":
        return make_sample.sized(size, "late")
    return make_sample.sized(size, "early")[:size]


def make_inputs(work, inputs):
    paths = {}
    for name, size, _, _ in inputs:
        # DOS-valid names: at most eight characters before the dot.
        path = os.path.join(work, name[:8].upper() + ".PET")
        if not os.path.exists(path) or os.path.getsize(path) != size:
            with open(path, "wb") as f:
                f.write(input_bytes(name, size))
        paths[name] = path
    with open(os.path.join(work, "carve.conf"), "w") as f:
        f.write(CARVE_CONF)
    return paths


def warm(path):
    with open(path, "rb") as f:  # into the page cache
        while f.read(1 << 20):
            pass


def commands(programs, work, layout, path):
    """(label, argv, folder to empty before each run or None): the programs,
    cat, then the carvers"""
    result = [(label, [program, os.path.basename(path)], None) for label, program in programs]
    result.append(("cat", ["cat", os.path.basename(path)], None))
    conf = os.path.join(work, "carve.conf")
    if shutil.which("foremost"):
        out = os.path.join(work, "foremost-" + layout)
        result.append(("foremost", ["foremost", "-Q", "-c", conf, "-i", path, "-o", out], out))
    if shutil.which("scalpel"):
        out = os.path.join(work, "scalpel-" + layout)
        result.append(("scalpel", ["scalpel", "-c", conf, "-o", out, path], out))
    return result


def time_with_hyperfine(work, runs, entries):
    """The times of each entry's runs, in seconds, one list per entry."""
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
        return [r["times"] for r in json.load(f)["results"]]


def side_by_side(timer, work, runs, entries, summary, rounds=3):
    """Medians (or another summary) over runs split into rounds, the entries'
    order turned around from one round to the next: a spell of load on the
    machine then falls on each of them alike."""
    times = [[] for _ in entries]
    order = list(range(len(entries)))
    for round_ in range(rounds):
        share = runs // rounds + (1 if round_ < runs % rounds else 0)
        if share == 0:
            continue
        for i, got in zip(order, timer(work, share, [entries[i] for i in order])):
            times[i] += got
        order.reverse()
    return [summary(t) for t in times]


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
    """The times of each entry's runs, in seconds, one list per entry."""
    results = []
    for _, command, out in entries:
        times = []
        for i in range(runs + 3):
            if out:
                shutil.rmtree(out, ignore_errors=True)
            seconds = run_once(work, command)
            if i >= 3:
                times.append(seconds)
        results.append(times)
    return results


def time_in_turn(work, runs, entries):
    """As time_by_hand, but one run of each entry in turn, the order turned
    around each time: where the machine's speed drifts from second to
    second, each entry's runs then see the same spells."""
    results = [[] for _ in entries]
    for i in range(runs + 3):
        order = list(range(len(entries)))
        if i % 2:
            order.reverse()
        for k in order:
            _, command, out = entries[k]
            if out:
                shutil.rmtree(out, ignore_errors=True)
            seconds = run_once(work, command)
            if i >= 3:
                results[k].append(seconds)
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", action="append",
                        help="LABEL=PATH, or PATH (default: build/wexaimgr); again for more")
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--carver-runs", type=int, default=5)
    parser.add_argument("--only", help="comma-separated input names")
    parser.add_argument("--work", help="folder for the inputs (default: a new temporary one)")
    parser.add_argument("--least", action="store_true",
                        help="the least time of each command's runs, not the median: on a "
                        "machine whose load comes and goes, the run it disturbed least")
    parser.add_argument("--in-turn", action="store_true",
                        help="time by this script, one run of each command in turn")
    args = parser.parse_args()
    summary = min if args.least else statistics.median
    programs = []
    for given in args.program or [os.path.join(SOURCE, "build", "wexaimgr")]:
        label, _, path = given.rpartition("=")
        programs.append((label or "wexaimgr", os.path.abspath(path)))
    work = args.work or tempfile.mkdtemp(prefix="wexa-bench-")
    os.makedirs(work, exist_ok=True)
    timer = time_with_hyperfine if shutil.which("hyperfine") else time_by_hand
    if args.in_turn:
        timer = time_in_turn
    print("inputs in %s; timing with %s, %s of %d runs in 3 rounds (carvers %d)" %
          (work, "hyperfine" if timer is time_with_hyperfine else "this script",
           "the least" if args.least else "medians", args.runs, args.carver_runs))
    inputs = INPUTS
    if args.only:
        inputs = [i for i in INPUTS if i[0] in args.only.split(",")]

    paths = make_inputs(work, inputs)
    missed = []
    if len(programs) > 1:
        print("%-8s %10s" % ("input", "cat") +
              "".join(" %19s" % label for label, _ in programs))
    else:
        print("%-8s %10s %10s %7s %17s %17s %9s" % ("input", "wexaimgr", "cat", "ratio",
                                                  "foremost", "scalpel", "peak KiB"))
    for name, _, limit, beat_carvers in inputs:
        warm(paths[name])
        entries = commands(programs, work, name, paths[name])
        ours = entries[:len(programs) + 1]
        medians = dict(zip([label for label, _, _ in ours],
                           side_by_side(timer, work, args.runs, ours, summary)))
        cat = medians["cat"]
        if len(programs) > 1:
            print("%-8s %7.2f ms" % (name, cat * 1e3) +
                  "".join(" %8.2f ms %6.2fx" % (medians[label] * 1e3, medians[label] / cat)
                          for label, _ in programs), flush=True)
            continue
        carvers = entries[len(programs) + 1:]
        if carvers and args.carver_runs > 0:
            medians.update(zip([label for label, _, _ in carvers],
                               side_by_side(timer, work, args.carver_runs, carvers, summary, rounds=1)))
        peaks = [peak_memory(work, entries[0][1]) for _ in range(3)]
        peak = None if None in peaks else max(peaks)
        ours = medians[programs[0][0]]

        def carver(label):
            if label not in medians:
                return "-"
            return "%7.2f ms %5.1fx" % (medians[label] * 1e3, medians[label] / cat)

        print("%-8s %7.2f ms %7.2f ms %6.2fx %17s %17s %9s" %
              (name, ours * 1e3, cat * 1e3, ours / cat, carver("foremost"), carver("scalpel"),
               "-" if peak is None else peak), flush=True)
        if limit is not None and ours / cat > limit:
            missed.append("%s: %.2fx cat, above %.2fx" % (name, ours / cat, limit))
        for label in ("foremost", "scalpel"):
            if beat_carvers and label in medians and ours >= medians[label]:
                missed.append("%s: not faster than %s" % (name, label))
        if peak is not None and peak >= PEAK_MEMORY_KIB:
            missed.append("%s: peak memory %d KiB" % (name, peak))
    print("cores: %d" % os.cpu_count())
    if len(programs) == 1:
        print("targets met" if not missed else "targets missed: " + "; ".join(missed))
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
