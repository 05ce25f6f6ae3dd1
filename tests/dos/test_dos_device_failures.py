"""Device failures as DOS reports them, through the program's critical-error
handler: each becomes its report line and exit status, and DOS never asks.

FAULTS.COM makes the first call of a DOS function fail the way DOS does
(INT 24h with the failure's kind, flags and device) and keeps the handler's
answer: Fail (03) from DOS 3.10 on where DOS allows it, otherwise the handler
returns straight to the program (FF, no answer); Ignore (00) during the disk
reset that follows a write-protect failure. A fault may name the handle it
waits for and how many of its calls go through first: so a write-out of the
held bytes of each picture file, and each read of a block of the input, is
made to fail in turn.
"""

import os
import unittest
from concurrent.futures import ThreadPoolExecutor

from dosbox_support import SAMPLE, Session, run_host, skip_unless_ready

AT = " in module WEXAIMGR at address 0EB3:"
OPEN_INPUT, OPEN_FIRST_OUTPUT, FIRST_SCAN = "01F4", "0213", "0238"
FIRST_COPY, CUT_FIRST, SECOND_COPY, CUT_SECOND = "0290", "029B", "031E", "0329"
# The handles DOS gives the input and the two picture files.
INPUT_HANDLE, FIRST_HANDLE, SECOND_HANDLE = 5, 6, 7
MARKER, PICTURE, HEADER, BLOCK = b"\x88\x35\x00\x00", 9704, 14, 4096
DISK_READ, DISK_WRITE = 0x38, 0x39  # Ignore, Retry and Fail allowed
CHARACTER = 0xB8                    # not a disk, Ignore, Retry and Fail allowed
NO_FAIL = 0x30                      # a disk read that DOS will not let fail
CHARACTER_DEVICE = 0x8000

# (name, DOS version, faults as (function, kind, flags, attributes),
#  status, report text, location, answers)
CASES = [
    ("not ready at the open", None, [(0x3D, 2, DISK_READ, 0)],
     71, "Disk not ready", OPEN_INPUT, ["03"]),
    ("not ready under DOS 3.00", (3, 0), [(0x3D, 2, DISK_READ, 0)],
     71, "Disk not ready", OPEN_INPUT, ["FF"]),
    ("not ready where DOS allows no Fail", None, [(0x3D, 2, NO_FAIL, 0)],
     71, "Disk not ready", OPEN_INPUT, ["FF"]),
    ("no such unit", None, [(0x3D, 1, DISK_READ, 0)],
     68, "Device unavailable", OPEN_INPUT, ["03"]),
    ("write-protected at the create, then a failing disk reset", None,
     [(0x3C, 0, DISK_WRITE, 0), (0x0D, 12, DISK_WRITE, 0)],
     70, "Permission denied", OPEN_FIRST_OUTPUT, ["03", "00"]),
    ("write-protected under DOS 3.00", (3, 0), [(0x3C, 0, DISK_WRITE, 0), (0x0D, 12, DISK_WRITE, 0)],
     70, "Permission denied", OPEN_FIRST_OUTPUT, ["FF", "00"]),
    ("unknown medium at a read", None, [(0x3F, 7, DISK_READ, 0)],
     72, "Disk-media error", FIRST_SCAN, ["03"]),
    ("general failure on a disk", None, [(0x42, 12, DISK_READ, 0)],
     57, "Device I/O error", FIRST_SCAN, ["03"]),
    ("character device not ready", None, [(0x3F, 2, CHARACTER, CHARACTER_DEVICE)],
     24, "Device timeout", FIRST_SCAN, ["03"]),
    ("out of paper", None, [(0x3F, 9, CHARACTER, CHARACTER_DEVICE)],
     27, "Out of paper", FIRST_SCAN, ["03"]),
    ("write fault", None, [(0x3F, 10, CHARACTER, CHARACTER_DEVICE)],
     25, "Device fault", FIRST_SCAN, ["03"]),
    ("not a disk, not a character device", None, [(0x3F, 2, 0x80 | DISK_READ, 0)],
     71, "Disk not ready", FIRST_SCAN, ["03"]),
]


def run_case(case):
    _, version, faults, *_ = case
    fault_args = " ".join("%02X:%02X:%02X:%04X" % fault for fault in faults)
    with Session() as session:
        outcome = session.run("SPOT.PET", version=version, before=[r"D:\FAULTS " + fault_args],
                              after=[r"D:\FAULTS /R D:\FAULTS.TXT"])
        return outcome, session.read_d("FAULTS.TXT").decode()


class DeviceFailures(unittest.TestCase):
    def test_cases(self):
        with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            results = list(pool.map(run_case, CASES))
        for case, (outcome, faults) in zip(CASES, results):
            name, _, _, status, text, location, answers = case
            with self.subTest(case=name):
                lines = outcome.stdout.split(b"\r\n")
                self.assertEqual(lines[-2], (text + AT + location).encode(), outcome.stdout)
                self.assertEqual(lines[-1], b"")
                self.assertEqual(outcome.status, status)
                self.assertNotIn(b"Abort", outcome.stdout)
                self.assertEqual(faults.split(" break=")[0],
                                 "answers=" + " ".join(answers + ["FE"] * (4 - len(answers))))
                self.assertIn("SPOT.PET", outcome.files)


def run_faults(faults):
    with Session() as session:
        outcome = session.run("SPOT.PET", before=[r"D:\FAULTS " + faults],
                              after=[r"D:\FAULTS /R D:\FAULTS.TXT"])
        return outcome, session.read_d("FAULTS.TXT").decode()


def report_of(outcome):
    return outcome.stdout.split(b"\r\n")[-2].decode()


class HeldBytes(unittest.TestCase):
    """Each write-out of held bytes that fails leaves in the file exactly the
    bytes of the write-outs before it and ends the run where the copy or the
    cut was; a read of a block that fails finds every byte copied before it
    in the file, as the program that reads and writes byte by byte leaves
    it."""

    @classmethod
    def setUpClass(cls):
        _, _, cls.good = run_host("SPOT.PET", b"")

    def test_each_write_out_of_each_picture_fails_in_turn(self):
        sweeps = [("SPOT.BMP", FIRST_HANDLE, FIRST_COPY, CUT_FIRST, 10),
                  ("SPO2.BMP", SECOND_HANDLE, SECOND_COPY, CUT_SECOND, 10)]
        fault_args = [f"40:0A:39:0000:{handle:02X}:{k:02X}"
                 for _, handle, _, _, count in sweeps for k in range(count)]
        with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            results = list(pool.map(run_faults, fault_args))
        for index, (name, _, copy_site, cut_site, count) in enumerate(sweeps):
            good = self.good[name]
            lengths = []
            for k in range(count):
                outcome, _ = results[index * count + k]
                if outcome.status == 0:
                    break
                with self.subTest(picture=name, write_out=k):
                    self.assertEqual(outcome.status, 25)
                    data = outcome.files[name]
                    self.assertEqual(data, good[:len(data)])
                    site = cut_site if len(data) == len(good) else copy_site
                    self.assertEqual(report_of(outcome), "Device fault" + AT + site)
                    lengths.append(len(data))
            with self.subTest(picture=name):
                # Several write-outs, each adding bytes, the last one the cut's.
                self.assertGreater(len(lengths), 3)
                self.assertEqual(lengths, sorted(set(lengths)))
                self.assertEqual(lengths[0], 0)
                self.assertEqual(lengths[-1], len(good))

    def test_a_write_protected_disk_at_a_write_out_then_the_disk_reset(self):
        outcome, faults = run_faults(f"40:00:39:0000:{FIRST_HANDLE:02X}:01 0D:0C:39:0000")
        self.assertEqual(outcome.status, 70)
        self.assertEqual(report_of(outcome), "Permission denied" + AT + FIRST_COPY)
        self.assertTrue(faults.startswith("answers=03 00 FE"), faults)
        data = outcome.files["SPOT.BMP"]
        self.assertGreater(len(data), 0)
        self.assertEqual(data, self.good["SPOT.BMP"][:len(data)])

    def test_a_failed_read_of_a_block_finds_the_bytes_before_it_written(self):
        with open(SAMPLE, "rb") as f:
            sample = f.read()
        first = sample.find(MARKER) + 4
        second = sample.find(MARKER, first + PICTURE - 1) + 4
        cases = []
        for k in range(1, 6):
            at = k * BLOCK
            if first <= at < first + PICTURE:
                cases.append((k, FIRST_COPY, {"SPOT.BMP": HEADER + at - first}))
            elif second <= at < second + PICTURE:
                cases.append((k, SECOND_COPY, {"SPOT.BMP": HEADER + PICTURE,
                                               "SPO2.BMP": HEADER + at - second}))
        fault_args = [f"3F:07:38:0000:{INPUT_HANDLE:02X}:{k:02X}" for k, _, _ in cases]
        with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            results = list(pool.map(run_faults, fault_args))
        self.assertGreater(len(cases), 3)
        for (k, site, lengths), (outcome, faults) in zip(cases, results):
            with self.subTest(block=k):
                self.assertEqual(outcome.status, 72)
                self.assertEqual(report_of(outcome), "Disk-media error" + AT + site)
                self.assertTrue(faults.startswith("answers=03 FE"), faults)
                for name, length in lengths.items():
                    self.assertEqual(outcome.files[name], self.good[name][:length], name)


class BreakChecking(unittest.TestCase):
    def test_the_setting_found_is_given_back(self):
        for setting in ("0", "1"):
            with self.subTest(setting=setting), Session() as session:
                outcome = session.run("SPOT.PET", before=[r"D:\FAULTS /B" + setting],
                                      after=[r"D:\FAULTS /R D:\FAULTS.TXT"])
                self.assertEqual(outcome.status, 0)
                self.assertIn("break=" + setting, session.read_d("FAULTS.TXT").decode())


if __name__ == "__main__":
    skip_unless_ready()
    unittest.main()
