#!/usr/bin/env python3
"""Applies each mutant of tests/scan_mutants.txt, one at a time, to a copy of
the tree, builds the block scan's tests there and runs them: a mutant that
every test passes survived. Reports each mutant killed or survived, and fails
when one survived or no longer applies. A mutant in a kernel this processor
cannot run is reported as not run, with the kernel's name, and fails nothing.

    tools/mutants.py [--list tests/scan_mutants.txt] [--work DIR] [--only N,...]
                     [--lacks KERNEL,...]

The list holds blocks separated by blank lines: a line `== what it breaks`,
`file: PATH`, `old: TEXT` and `new: TEXT`, and `kernel: NAME` where only
that kernel's tests can find the fault; TEXT occurs exactly once in PATH.
Lines starting with # are notes. --lacks takes kernels as missing from
this processor (to see the report a processor without them gives).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The scan's tests, which run every kernel this processor has, and the fast
# path against the plain one over whole runs. (The builds of the block scan
# with fewer kernels, tests/CMakeLists.txt, hold the same kernels' code.)
TESTS = [("wexaimgr_unit_tests", "--gtest_filter=*MarkerBlocks*:*FastPath*:BlockKernels*")]
TIMEOUT = 600


def read_mutants(path):
    mutants = []
    for block in open(path).read().split("\n\n"):
        fields = {}
        for line in block.splitlines():
            if not line or line.startswith("#"):
                continue
            if line.startswith("== "):
                fields["what"] = line[3:]
                continue
            key, _, value = line.partition(": ")
            if key not in ("file", "old", "new", "kernel"):
                sys.exit("%s: no field %r" % (path, key))
            fields[key] = value.replace("\\n", "\n")
        if fields:
            if set(fields) - {"kernel"} != {"what", "file", "old", "new"}:
                sys.exit("%s: a mutant lacks a field: %r" % (path, fields))
            mutants.append(fields)
    return mutants


def run(argv, cwd, log):
    with open(log, "ab") as out:
        try:
            return subprocess.run(argv, cwd=cwd, stdout=out, stderr=subprocess.STDOUT,
                                  timeout=TIMEOUT).returncode
        except subprocess.TimeoutExpired:
            return -1


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--list", default=os.path.join(SOURCE, "tests", "scan_mutants.txt"))
    parser.add_argument("--work", help="folder for the copy (default: a new temporary one)")
    parser.add_argument("--only", help="comma-separated mutant numbers, from 1")
    parser.add_argument("--jobs", default=os.environ.get("JOBS", "4"))
    parser.add_argument("--lacks", default="", help="comma-separated kernel names")
    args = parser.parse_args()
    mutants = read_mutants(args.list)
    work = args.work or tempfile.mkdtemp(prefix="wexa-mutants-")
    tree = os.path.join(work, "tree")
    build = os.path.join(work, "build")
    log = os.path.join(work, "log.txt")
    files = subprocess.run(["git", "ls-files"], cwd=SOURCE, capture_output=True, text=True,
                           check=True).stdout.split()
    for name in files:
        target = os.path.join(tree, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(os.path.join(SOURCE, name), target)
    targets = [name for name, _ in TESTS]
    print("copy and build in %s (log.txt)" % work, flush=True)
    if run(["cmake", "-S", tree, "-B", build, "-DWEXAIMGR_TESTS=ON"], work, log) != 0:
        sys.exit("configure failed: see " + log)

    def tests_pass():
        if run(["cmake", "--build", build, "-j", args.jobs, "--target"] + targets, work, log):
            return None  # does not build
        # Every test program at once, the unit tests in shards, each with its own log.
        shards, running = int(args.jobs), []
        for name, flag in TESTS:
            for shard in range(shards if name == "wexaimgr_unit_tests" else 1):
                env = dict(os.environ, GTEST_TOTAL_SHARDS=str(shards), GTEST_SHARD_INDEX=str(shard))
                out = open("%s.%s.%d" % (log, name, shard), "wb")
                running.append((subprocess.Popen(
                    [os.path.join(build, "tests", name)] + ([flag] if flag else []), cwd=work,
                    stdout=out, stderr=subprocess.STDOUT,
                    env=env if name == "wexaimgr_unit_tests" else None), out))
        passed = True
        for process, out in running:
            try:
                passed &= process.wait(timeout=TIMEOUT) == 0
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                passed = False
            out.close()
        return passed

    if tests_pass() is not True:
        sys.exit("the unchanged tree fails its scan tests: see " + log)
    # The unit tests print the kernels this processor runs.
    listing = subprocess.run([os.path.join(build, "tests", "wexaimgr_unit_tests"),
                              "--gtest_filter=BlockKernels.TheBuildHoldsItsKernelsBestFirst"],
                             capture_output=True, text=True).stdout
    runs = next((line.split(":", 1)[1].split() for line in listing.splitlines()
                 if line.startswith("kernels this processor runs:")), None)
    if runs is None:
        sys.exit("the unit tests name no kernel this processor runs")
    runs = [name for name in runs if name not in args.lacks.split(",")]
    print("kernels this processor runs: " + " ".join(runs), flush=True)
    chosen = range(1, len(mutants) + 1)
    if args.only:
        chosen = [int(n) for n in args.only.split(",")]
    faults, not_run = [], []
    for number in chosen:
        mutant = mutants[number - 1]
        if mutant.get("kernel", runs[0]) not in runs:
            not_run.append(number)
            print("%2d  %-19s  %s" % (number, "not run: no " + mutant["kernel"], mutant["what"]),
                  flush=True)
            continue
        path = os.path.join(tree, mutant["file"])
        original = open(path).read()
        if original.count(mutant["old"]) != 1:
            faults.append(number)
            print("%2d  no longer applies    %s" % (number, mutant["what"]), flush=True)
            continue
        with open(path, "w") as f:
            f.write(original.replace(mutant["old"], mutant["new"]))
        passed = tests_pass()
        with open(path, "w") as f:
            f.write(original)
        if passed is not False:
            faults.append(number)
        verdict = {True: "SURVIVED", False: "killed", None: "does not build"}[passed]
        print("%2d  %-19s  %s" % (number, verdict, mutant["what"]), flush=True)
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)
    if not_run:
        print("not run, in kernels this processor lacks: " + ", ".join(map(str, not_run)))
    if faults:
        sys.exit("mutants not killed: " + ", ".join(map(str, faults)))
    print("every mutant run killed")


if __name__ == "__main__":
    main()
