"""A full disk at a real run: the report, and nothing written before it lost."""

import os
import resource
import shutil
import subprocess
import unittest

from e2e_support import PROGRAM, SAMPLE, Scratch, expected_pictures, make_sample

FIRST_COPY = b"0EB3:0290"


def two_pictures():
    """The smallest Wexa-like file with two whole pictures."""
    (pal1, pix1), (pal2, pix2) = make_sample.pictures()
    return (make_sample.MARKER + make_sample.picture_bytes(pal1, pix1) + b"\x01"
            + make_sample.MARKER + make_sample.picture_bytes(pal2, pix2) + b"\x01")


class DiskFull(unittest.TestCase):
    def assert_disk_full(self, out, status):
        self.assertEqual(status, 61, out)
        self.assertTrue(out.endswith(b"\r\nDisk full in module WEXAIMGR at address "
                                     + FIRST_COPY + b"\r\n"), out)

    def test_a_small_tmpfs(self):
        with Scratch(sample=False) as s:
            mount = s.file("disk")
            results = s.file("results")
            os.mkdir(mount)
            os.mkdir(results)
            s.write("DOG.PET", two_pictures())
            # A private mount namespace: no trace is left, and no privilege is
            # needed where user namespaces are allowed. 28 KiB hold the input's
            # five pages and two more of the first picture.
            script = ('mount -t tmpfs -o size=28k tmpfs disk || exit 77; cp DOG.PET disk/; '
                      'cd disk; "$0" DOG.PET </dev/null >../out; echo $? >../status; '
                      'cp * ../results/')
            done = subprocess.run(["unshare", "-rm", "sh", "-c", script, PROGRAM], cwd=s.path,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, timeout=60)
            if done.returncode != 0 or not os.path.exists(s.file("status")):
                self.skipTest("no tmpfs can be mounted here: %s" % done.stdout.decode(errors="replace"))
            status = int(s.read("status"))
            self.assert_disk_full(s.read("out"), status)
            written = s.read("results/DOG.BMP")
            self.assertGreater(len(written), 0)
            self.assertLess(len(written), 9718)
            self.assertEqual(written, expected_pictures()[0][:len(written)])
            self.assertEqual(sorted(os.listdir(results)), ["DOG.BMP", "DOG.PET"])

    def test_a_file_size_limit(self):
        with Scratch() as s:
            def limit():
                resource.setrlimit(resource.RLIMIT_FSIZE, (5000, 5000))
            done = subprocess.run([PROGRAM, "SPOT.PET"], cwd=s.path, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, timeout=30, preexec_fn=limit)
            self.assert_disk_full(done.stdout, done.returncode)
            self.assertEqual(s.read("SPOT.BMP"), expected_pictures()[0][:5000])
            self.assertEqual(s.names(), ["SPOT.BMP", "SPOT.PET"])

    def test_a_link_to_dev_full_is_a_device(self):
        with Scratch() as s:
            os.symlink("/dev/full", s.file("SPOT.BMP"))
            status, out, _ = s.run("SPOT.PET")
            self.assertEqual(status, 57, out)
            self.assertTrue(out.endswith(b"\r\nDevice I/O error in module WEXAIMGR at address "
                                         + FIRST_COPY + b"\r\n"), out)
            with open(SAMPLE, "rb") as f:
                self.assertEqual(s.read("SPOT.PET"), f.read())
            self.assertEqual(s.names(), ["SPOT.BMP", "SPOT.PET"])


if __name__ == "__main__":
    unittest.main()
