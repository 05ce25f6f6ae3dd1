"""The page's program under node with standard input and output redirected.

Each case of the table the DOS and Windows programs share gives the same
exit status, the same standard-output bytes and the same files as the host
program on the same inputs; so do the cases of names the page's file system
has and DOS has not (long names, a slash, the root of a missing drive).
"""

import os
import shutil
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor

import web_support
import same_as_host as shared_cases
from dosbox_support import folder_files, place_files, run_host

SAMPLE = os.path.join(web_support.SOURCE, "examples", "SPOT.PET")
with open(SAMPLE, "rb") as f:
    SAMPLE_BYTES = f.read()

SAME_AS_HOST = shared_cases.SAME_AS_HOST + [
    ("missing folder, slash", "nodir/gone.pet", b"", {}),
    ("root of a missing drive", "Q:\\SPOT.PET", b"", {}),
    ("long name by its short form", "MY-PET-D.DOG", b"", {"my-pet-dalmatian.dog": SAMPLE_BYTES}),
    ("long folder by its short form", "LONG FOL.DER\\X.PET", b"",
     {"Long Folder Name/x.pet": b"\x88\x35\x00\x00" * 2}),
    ("a short form that fits two fits none", "LONGFILE.NAM", b"",
     {"longfilename1": b"\x88\x35\x00\x00", "longfilename2": b""}),
    ("exact spelling first", "spot.pet", b"", {"Spot.Pet": b"\x88\x35\x00\x00other"}),
    ("a cut name", "longfilename", b"", {"LONGFILE.NAM": b"\x88\x35\x00\x00" + b"\xfd" * 10}),
    ("markers beyond the first read block", "big.pet", b"",
     {"BIG.PET": b"x" * 70000 + SAMPLE_BYTES + b"y" * 140000 + SAMPLE_BYTES}),
    ("a file written over is cut", "spot.pet", b"", {"SPO2.BMP": b"\x01" * 20000}),
]


def run_web(tail, stdin, files):
    root = tempfile.mkdtemp(prefix="wexa-web-")
    try:
        folder = os.path.join(root, "in")
        output = os.path.join(root, "out")
        os.makedirs(folder)
        shutil.copy(SAMPLE, os.path.join(folder, "SPOT.PET"))
        place_files(folder, files)
        status, stdout = web_support.run_in_node(folder, output, " ".join(tail.split()), stdin)
        return status, stdout, folder_files(output)
    finally:
        shutil.rmtree(root, ignore_errors=True)


def run_both(case):
    _, tail, stdin, files = case
    return run_host(tail, stdin, files), run_web(tail, stdin, files)


class SameAsHost(unittest.TestCase):
    def test_cases(self):
        with ThreadPoolExecutor(max_workers=4) as pool:
            results = list(pool.map(run_both, SAME_AS_HOST))
        for case, (host, web) in zip(SAME_AS_HOST, results):
            with self.subTest(case=case[0]):
                self.assertEqual(web[1], host[1])
                self.assertEqual(web[0], host[0])
                self.assertEqual(sorted(web[2]), sorted(host[2]))
                for name, data in host[2].items():
                    self.assertEqual(web[2][name], data, name)


if __name__ == "__main__":
    web_support.skip_unless_built()
    unittest.main()
