"""System calls of real runs, counted with strace: the input is read a block at
a time with no seek, each picture goes out in a few writes, and standard
output gets one write a line."""

import os
import re
import shutil
import subprocess
import sys
import unittest

from e2e_support import PROGRAM, TIMEOUT, Scratch, make_sample

MIB = 1024 * 1024
BLOCK = 64 * 1024
# Reads beyond one per block: the read past the end, standard input at the
# key wait, and a few of the program's start.
READ_ALLOWANCE = 16
PICTURE_WRITES = 24  # "a few dozen" for two pictures

# read(3</tmp/x/IN.PET>, ""..., 65535) = 65535
CALL = re.compile(r'^(?P<name>\w+)\((?P<fd>\d+)(?:<(?P<path>[^>]*)>)?(?P<rest>.*)\)\s+=\s+'
                  r'(?P<result>-?\d+)')
COUNT = re.compile(r', (\d+)$')


def strace_works():
    """None when strace can trace here, else why not."""
    if shutil.which("strace") is None:
        return "strace is not installed (Debian package strace)"
    done = subprocess.run(["strace", "-o", os.devnull, "true"], stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=TIMEOUT)
    if done.returncode != 0:
        return "strace cannot trace here (ptrace refused?): " + done.stdout.decode(errors="replace")
    return None


class Call:
    def __init__(self, match):
        self.name = match["name"]
        self.fd = int(match["fd"])
        self.path = match["path"] or ""
        self.result = int(match["result"])
        count = COUNT.search(match["rest"])
        self.count = int(count.group(1)) if count else None


def traced_run(scratch, name):
    """The program's file calls on name, with standard input and output redirected."""
    log = scratch.file("strace.log")
    done = subprocess.run(["strace", "-y", "-s", "0", "-o", log,
                           "-e", "trace=read,pread64,readv,write,pwrite64,writev,lseek",
                           PROGRAM, name],
                          cwd=scratch.path, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=TIMEOUT * 4)
    calls = []
    with open(log) as f:
        for line in f:
            match = CALL.match(line)
            if match:
                calls.append(Call(match))
    return done.returncode, calls, done.stdout


class SystemCallBudget(unittest.TestCase):
    def check_reads(self, layout):
        with Scratch(sample=False) as s:
            size = 64 * MIB
            s.write("BIG.PET", make_sample.sized(size, layout))
            status, calls, out = traced_run(s, "BIG.PET")
            self.assertEqual(status, 0)
            reads = [c for c in calls if c.name in ("read", "pread64", "readv")]
            self.assertLessEqual(len(reads), size // BLOCK + READ_ALLOWANCE)
            on_input = [c for c in calls if c.path.endswith("/BIG.PET")]
            self.assertGreater(len(on_input), 0)
            self.assertEqual([c for c in on_input if c.name == "lseek"], [])
            return calls, out

    def test_64_mib_without_a_marker_is_read_a_block_at_a_time(self):
        self.check_reads("none")

    def test_64_mib_with_late_markers_is_read_a_block_at_a_time(self):
        calls, out = self.check_reads("late")
        self.check_writes(calls, out)

    def check_writes(self, calls, out):
        writes = [c for c in calls if c.name in ("write", "pwrite64", "writev")]
        pictures = [c for c in writes if c.path.upper().endswith(".BMP")]
        self.assertGreater(len(pictures), 0)
        self.assertLessEqual(len(pictures), PICTURE_WRITES)
        self.assertEqual(sum(c.result for c in pictures), 2 * 9718)
        to_stdout = [c for c in writes if c.fd == 1]
        self.assertEqual(len(to_stdout), out.count(b"\n"))
        self.assertEqual(sum(c.result for c in to_stdout), len(out))

    def test_two_pictures_take_a_few_writes(self):
        for layout in ("early", None):
            with self.subTest(layout=layout), Scratch(sample=False) as s:
                data = make_sample.sized(MIB, layout) if layout else make_sample.sample()
                s.write("TWO.PET", data)
                status, calls, out = traced_run(s, "TWO.PET")
                self.assertEqual(status, 0)
                self.check_writes(calls, out)


class InputAccess(unittest.TestCase):
    def test_the_input_is_opened_for_reading_only(self):
        # A read-write open would make its close a change to those who watch
        # the file (inotify's CLOSE_WRITE): backup and sync tools.
        with Scratch() as s:
            log = s.file("strace.log")
            done = subprocess.run(["strace", "-o", log, "-e", "trace=open,openat", PROGRAM,
                                   "SPOT.PET"], cwd=s.path, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  timeout=TIMEOUT)
            self.assertEqual(done.returncode, 0, done.stdout)
            with open(log) as f:
                opens = [line for line in f if "/SPOT.PET\"" in line]
            self.assertTrue(opens)
            for line in opens:
                self.assertIn("O_RDONLY", line)
                self.assertNotIn("O_RDWR", line)
                self.assertNotIn("O_WRONLY", line)


if __name__ == "__main__":
    reason = strace_works()
    if reason:
        print("SKIP: " + reason)
        sys.exit(77)
    unittest.main()
