"""Device failures as Windows reports them, through the test program's fault
hook: each Win32 error becomes its report line and exit status, and the
system never asks (no error box, no "Abort, Retry, Fail?")."""

import os
import shutil
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor

import wine_support
from dosbox_support import folder_files
from e2e_support import expected_pictures

AT = b" in module WEXAIMGR at address 0EB3:"
OPEN_INPUT, OPEN_FIRST_OUTPUT, FIRST_SCAN, FIRST_COPY = b"01F4", b"0213", b"0238", b"0290"
CUT_FIRST, SECOND_COPY = b"029B", b"031E"
NOT_READY, BAD_UNIT, WRITE_PROTECT, CRC, SECTOR_NOT_FOUND, GEN_FAILURE = 21, 20, 19, 23, 27, 31
SHARING_VIOLATION, ACCESS_DENIED, DISK_FULL, UNRECOGNIZED_MEDIA = 32, 5, 112, 1785
FIRST, SECOND = expected_pictures()

# (name, faults, status, report text, location, files afterwards besides SPOT.PET)
CASES = [
    ("not ready at the open", f"open={NOT_READY}", 71, b"Disk not ready", OPEN_INPUT, {}),
    ("not ready listing a folder", f"list={NOT_READY}", 71, b"Disk not ready", OPEN_INPUT, {}),
    ("no such unit", f"open={BAD_UNIT}", 68, b"Device unavailable", OPEN_INPUT, {}),
    ("write-protected at the create", f"create={WRITE_PROTECT}", 70, b"Permission denied",
     OPEN_FIRST_OUTPUT, {}),
    ("unknown medium at a read", f"read={UNRECOGNIZED_MEDIA}", 72, b"Disk-media error",
     FIRST_SCAN, {"SPOT.BMP": b""}),
    ("bad data at a read", f"read={CRC}", 57, b"Device I/O error", FIRST_SCAN, {"SPOT.BMP": b""}),
    ("sector not found", f"read={SECTOR_NOT_FOUND}", 57, b"Device I/O error", FIRST_SCAN,
     {"SPOT.BMP": b""}),
    ("write-protected at a write", f"write={WRITE_PROTECT}", 70, b"Permission denied", FIRST_COPY,
     {"SPOT.BMP": b""}),
    ("disk full at the first picture", f"write={DISK_FULL}", 61, b"Disk full", FIRST_COPY,
     {"SPOT.BMP": b""}),
    ("disk full at the second picture", f"write={DISK_FULL}@2", 61, b"Disk full", SECOND_COPY,
     {"SPOT.BMP": FIRST, "SPO2.BMP": b""}),
    ("not ready at the cut", f"cut={NOT_READY}", 71, b"Disk not ready", CUT_FIRST,
     {"SPOT.BMP": FIRST}),
    ("sharing violation", f"open={SHARING_VIOLATION}", 70, b"Permission denied", OPEN_INPUT, {}),
    ("access denied", f"open={ACCESS_DENIED}", 75, b"Path/File access error", OPEN_INPUT, {}),
    ("general failure at a close", f"close={GEN_FAILURE}", 57, b"Device I/O error",
     OPEN_FIRST_OUTPUT, {"SPOT.BMP": b""}),
]


def run_case(case):
    _, faults, *_ = case
    root = tempfile.mkdtemp(prefix="wexa-wine-")
    try:
        shutil.copy(wine_support.SOURCE + "/examples/SPOT.PET", os.path.join(root, "SPOT.PET"))
        status, stdout = wine_support.run(root, ["SPOT.PET"], program=wine_support.FAULTS_PROGRAM,
                                          env={"WEXAIMGR_FAULTS": faults})
        return status, stdout, folder_files(root)
    finally:
        shutil.rmtree(root, ignore_errors=True)


class DeviceFailures(unittest.TestCase):
    def test_cases(self):
        with ThreadPoolExecutor(max_workers=4) as pool:
            results = list(pool.map(run_case, CASES))
        for case, (status, stdout, files) in zip(CASES, results):
            name, _, want_status, text, location, want_files = case
            with self.subTest(case=name):
                reports = [line for line in stdout.split(b"\r\n") if AT in line]
                self.assertEqual(reports[0], text + AT + location, stdout)
                self.assertEqual(status, want_status)
                self.assertNotIn(b"Abort", stdout)
                self.assertNotIn(b"Retry", stdout)
                files.pop("SPOT.PET")
                self.assertEqual(files, want_files)

    def test_the_product_has_no_hook(self):
        root = tempfile.mkdtemp(prefix="wexa-wine-")
        try:
            shutil.copy(wine_support.SOURCE + "/examples/SPOT.PET", os.path.join(root, "SPOT.PET"))
            status, _ = wine_support.run(root, ["SPOT.PET"], env={"WEXAIMGR_FAULTS": "open=21"})
            self.assertEqual(status, 0)
            self.assertEqual(folder_files(root)["SPOT.BMP"], FIRST)
        finally:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    wine_support.skip_unless_ready()
    unittest.main()
