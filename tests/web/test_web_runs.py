"""The page's program under node with standard input and output redirected.

Each case of the table the DOS and Windows programs share gives the same
exit status, the same standard-output bytes and the same files as the host
program on the same inputs; so do the cases of names the page's file system
has and DOS has not (long names, a slash, the root of a missing drive), as
for the Windows program.
"""

import os
import shutil
import tempfile
import unittest

import web_support
import same_as_host as shared_cases
from dosbox_support import folder_files, place_files, run_host

SAMPLE = shared_cases.SAMPLE

SAME_AS_HOST = shared_cases.SAME_AS_HOST + shared_cases.HOST_NAME_CASES + [
    ("a file written over is cut", "spot.pet", b"", {"SPO2.BMP": b"\x01" * 20000}),
]


def run_web(tail, stdin, files, name="SPOT.PET"):
    """Runs the page's program under node on the sample, called name, beside
    files: its status, standard output and the files it leaves."""
    root = tempfile.mkdtemp(prefix="wexa-web-")
    try:
        folder = os.path.join(root, "in")
        output = os.path.join(root, "out")
        os.makedirs(folder)
        shutil.copy(SAMPLE, os.path.join(folder, name))
        place_files(folder, files)
        status, stdout = web_support.run_in_node(folder, output, " ".join(tail.split()), stdin)
        return status, stdout, folder_files(output)
    finally:
        shutil.rmtree(root, ignore_errors=True)


class SameAsHost(unittest.TestCase):
    def test_cases(self):
        shared_cases.assert_same_as_host(self, SAME_AS_HOST, run_web, run_host)


class PageNames(unittest.TestCase):
    """Names cross into code page 437 at the page's edge: the name rules count
    its characters, and a character it lacks makes no name."""

    def test_characters_of_code_page_437(self):
        status, stdout, files = run_web("éü.pet", b"", {}, name="éü.pet")
        self.assertEqual(status, 0, stdout)
        self.assertIn(b"Searching for bitmap(s) in: \x82\x81.PET\r\n", stdout)
        self.assertEqual(sorted(files), ["é2.BMP", "éü.BMP", "éü.pet"])
        host = run_host("SPOT.PET", b"")[2]
        self.assertEqual(files["éü.BMP"], host["SPOT.BMP"])
        self.assertEqual(files["é2.BMP"], host["SPO2.BMP"])

    def test_a_character_code_page_437_lacks(self):
        status, stdout, files = run_web("日.pet", b"", {}, name="日.pet")
        self.assertEqual(status, 64, stdout)
        self.assertIn(b"Bad file name in module WEXAIMGR", stdout)
        self.assertEqual(sorted(files), ["日.pet"])


if __name__ == "__main__":
    web_support.skip_unless_built()
    unittest.main()
