"""The fault sweep on real files: every open, read, write, lseek, ftruncate,
fstat, stat and close that the file services make in a run fails in turn,
with each errno it can meet (EIO, ENOSPC, EINTR where it can come), in the
host program built with its system calls failing on demand
(tests/support/system_call_faults_main.cpp). Each run must end as a failure
of that call ends: an interrupted call made again and the run unchanged; a
failure that touches what the run needs reported with its code and
status; a failure of a call whose answer the run can do without (a read
ahead of what is needed, a check of a file's identity) leaving the run as
it was. Whatever the end, the input keeps its bytes, and each picture file
holds the first bytes of its picture (an older, longer file never keeps
its tail) or, when no byte reached it, what it held."""

import errno
import os
import subprocess
import sys
import unittest

from e2e_support import SAMPLE, Scratch, expected_pictures

FAULTS = os.environ.get("WEXAIMGR_FAULTS")
TIMEOUT = 30
OLD = b"O" * 20000  # an older, longer first picture file

# The errnos each call meets on a failing disk; EINTR where a signal can
# interrupt the call. EIO and ENOSPC fail that call and every later one of
# its kind; EINTR that one alone.
ERRNOS = {
    "open": [errno.EIO, errno.ENOSPC, errno.EINTR],
    "read": [errno.EIO, errno.EINTR],
    "write": [errno.EIO, errno.ENOSPC, errno.EINTR],
    "lseek": [errno.EIO],
    "ftruncate": [errno.EIO, errno.EINTR],
    "fstat": [errno.EIO],
    "stat": [errno.EIO],
    "close": [errno.EIO, errno.EINTR],
}

# The status a reported failure ends with, by call and errno, where one is
# certain: EIO is DOS's general failure (57), a full disk on a write is a
# short write (61), on a create no room for a directory entry (67).
EXPECTED = {
    ("read", errno.EIO): 57,
    ("write", errno.EIO): 57,
    ("write", errno.ENOSPC): 61,
    ("close", errno.EIO): 57,
    ("ftruncate", errno.EIO): 57,
}

# Every code a file service's failure can end the run with.
REPORTED = {53, 57, 61, 63, 67, 70, 75, 76}


def run(scratch, fail=None, calls=None):
    env = dict(os.environ)
    env.pop("WEXAIMGR_FAIL", None)
    if fail:
        name, number, error = fail
        # A failing disk, or a full one, goes on failing; a signal interrupts
        # one call.
        on = " on" if error != errno.EINTR else ""
        env["WEXAIMGR_FAIL"] = "%s %d %d%s" % (name, number, error, on)
    if calls:
        env["WEXAIMGR_CALLS"] = calls
    done = subprocess.run([FAULTS, "SPOT.PET"], cwd=scratch.path, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT, env=env)
    return done.returncode, done.stdout


def fresh(old):
    s = Scratch()
    if old:
        s.write("SPOT.BMP", OLD)
    return s


class SystemCallFaults(unittest.TestCase):
    """The pictures' files made by the run."""
    old = False

    @classmethod
    def setUpClass(cls):
        with fresh(cls.old) as s:
            log = s.file("calls.log")
            cls.status, cls.out = run(s, calls=log)
            with open(log) as f:
                cls.calls = [line.strip() for line in f]
            cls.files = {name: s.read(name) for name in s.names() if name != "calls.log"}
        with open(SAMPLE, "rb") as f:
            cls.input = f.read()

    def test_the_plain_run_makes_every_kind_of_call(self):
        self.assertEqual(self.status, 0, self.out)
        first, second = expected_pictures()
        self.assertEqual(self.files, {"SPOT.PET": self.input, "SPOT.BMP": first,
                                      "SPO2.BMP": second})
        for name in ("open", "read", "write", "lseek", "ftruncate", "fstat", "close"):
            self.assertIn(name, self.calls)

    def check_honest_files(self, s, label):
        names = set(s.names())
        self.assertLessEqual(names, set(self.files), label)
        self.assertEqual(s.read("SPOT.PET"), self.input, label)
        for name in names - {"SPOT.PET"}:
            left = s.read(name)
            if name == "SPOT.BMP" and self.old and left == OLD:
                continue
            self.assertTrue(self.files[name].startswith(left),
                            "%s: %s holds %d bytes that are no beginning of its picture"
                            % (label, name, len(left)))

    def test_every_call_failed_in_turn(self):
        counts = {}
        for name in self.calls:
            counts[name] = counts.get(name, 0) + 1
        seen = {}
        for name, count in sorted(counts.items()):
            for number in range(1, count + 1):
                for error in ERRNOS.get(name, [errno.EIO]):
                    label = "%s #%d %s" % (name, number, errno.errorcode[error])
                    with self.subTest(call=label), fresh(self.old) as s:
                        status, out = run(s, fail=(name, number, error))
                        seen[label] = status
                        self.assertGreaterEqual(status, 0, label + ": ended by a signal")
                        self.check_honest_files(s, label)
                        if error == errno.EINTR or status == 0:
                            # Made again, or not needed: the run as it was.
                            self.assertEqual(status, 0, label + "\n" + out.decode(errors="replace"))
                            self.assertEqual(out, self.out, label)
                            self.assertEqual({n: s.read(n) for n in s.names()}, self.files, label)
                            continue
                        self.assertIn(status, REPORTED, label)
                        self.assertIn(b" in module WEXAIMGR at address ", out, label)
                        if (name, error) in EXPECTED:
                            self.assertEqual(status, EXPECTED[(name, error)], label)
        # Failures the run can do without are the exception, not the rule:
        # most failed reads and writes are reported.
        for name in ("read", "write", "close", "open"):
            failed = [status for label, status in seen.items()
                      if label.startswith(name + " ") and "EINTR" not in label]
            self.assertTrue(any(status != 0 for status in failed), name)


class SystemCallFaultsOverAnOlderFile(SystemCallFaults):
    """An older, longer first picture file: cut before its first new byte."""
    old = True


if __name__ == "__main__":
    if not FAULTS:
        print("SKIP: WEXAIMGR_FAULTS names no program")
        sys.exit(77)
    unittest.main()
