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


class SameAsHost(unittest.TestCase):
    def test_cases(self):
        shared_cases.assert_same_as_host(self, SAME_AS_HOST, run_web, run_host)


if __name__ == "__main__":
    web_support.skip_unless_built()
    unittest.main()
