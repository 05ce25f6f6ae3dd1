"""The DOS program in DOSBox with standard input and output redirected.

The cases of the host's end-to-end tests give the same exit status, the same
standard-output bytes and the same files as the host program on the same
inputs. Then what only DOS has: the version refusal and DOS 1.
"""

import os
import sys
import unittest
from concurrent.futures import ThreadPoolExecutor

from dosbox_support import Session, run_host, skip_unless_ready
from same_as_host import SAME_AS_HOST


def run_both(case):
    name, tail, stdin, files = case
    host = run_host(tail, stdin, files)
    with Session(files) as session:
        dos = session.run(tail, stdin=stdin)
    return host, dos


class SameAsHost(unittest.TestCase):
    def test_cases(self):
        with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            results = list(pool.map(run_both, SAME_AS_HOST))
        for case, ((status, stdout, files), dos) in zip(SAME_AS_HOST, results):
            with self.subTest(case=case[0]):
                self.assertEqual(dos.stdout, stdout)
                self.assertEqual(dos.status, status)
                self.assertEqual(sorted(dos.files), sorted(files))
                for name, data in files.items():
                    self.assertEqual(dos.files[name], data, name)


class DosOnly(unittest.TestCase):
    def test_standard_input_on_nul_has_ended(self):
        status, stdout, files = run_host("", b"")
        with Session() as session:
            dos = session.run("", stdin="NUL")
        self.assertEqual(dos.stdout, stdout)
        self.assertEqual((dos.status, status), (62, 62))
        self.assertEqual(sorted(dos.files), sorted(files))

    def test_root_of_a_missing_drive(self):
        # DOS refuses the open with "path not found"; the host, which has no
        # other drives, says "Device unavailable" for every path on one.
        with Session() as session:
            outcome = session.run(r"Q:\SPOT.PET")
        self.assertEqual(outcome.status, 76)
        self.assertTrue(outcome.stdout.endswith(
            b"\r\nPath not found in module WEXAIMGR at address 0EB3:01F4\r\n"), outcome.stdout)
        self.assertEqual(sorted(outcome.files), ["SPOT.PET"])


class DosVersions(unittest.TestCase):
    def test_dos_2_00_is_refused_alone(self):
        with Session() as session:
            outcome = session.run("SPOT.PET", version=(2, 0))
        self.assertEqual(outcome.stdout, b"\r\nRequires DOS 2.10 or later\r\n")
        self.assertEqual(outcome.status, 1)
        self.assertEqual(sorted(outcome.files), ["SPOT.PET"])

    def test_dos_1_ends_with_nothing(self):
        with Session() as session:
            outcome = session.run("SPOT.PET", version=(1, 0))
        self.assertEqual(outcome.stdout, b"")
        self.assertEqual(outcome.status, 0)
        self.assertEqual(sorted(outcome.files), ["SPOT.PET"])

    def test_dos_2_10_and_3_00_run(self):
        for version in ((2, 10), (3, 0)):
            with self.subTest(version=version), Session() as session:
                outcome = session.run("SPOT.PET", version=version)
                self.assertEqual(outcome.status, 0)
                self.assertEqual(sorted(outcome.files), ["SPO2.BMP", "SPOT.BMP", "SPOT.PET"])


if __name__ == "__main__":
    skip_unless_ready()
    unittest.main()
