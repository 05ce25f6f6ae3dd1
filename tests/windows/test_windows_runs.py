"""The Windows program under Wine with standard input and output redirected.

Each case gives the same exit status, the same standard-output bytes and the
same files as the host program on the same inputs; the bundled sample gives
the host's pictures byte for byte.
"""

import os
import shutil
import subprocess
import tempfile
import unittest

import wine_support
import same_as_host as shared_cases
from dosbox_support import folder_files, place_files, run_host
from e2e_support import expected_pictures

SAMPLE = os.path.join(wine_support.SOURCE, "examples", "SPOT.PET")
with open(SAMPLE, "rb") as f:
    SAMPLE_BYTES = f.read()

SAME_AS_HOST = shared_cases.SAME_AS_HOST + shared_cases.HOST_NAME_CASES


def run_windows(tail, stdin, files):
    root = tempfile.mkdtemp(prefix="wexa-wine-")
    try:
        shutil.copy(SAMPLE, os.path.join(root, "SPOT.PET"))
        place_files(root, files)
        status, stdout = wine_support.run(root, tail.split(), stdin)
        return status, stdout, folder_files(root)
    finally:
        shutil.rmtree(root, ignore_errors=True)


class SameAsHost(unittest.TestCase):
    def test_cases(self):
        shared_cases.assert_same_as_host(self, SAME_AS_HOST, run_windows, run_host)


class WindowsOnly(unittest.TestCase):
    def test_standard_input_from_a_file(self):
        root = tempfile.mkdtemp(prefix="wexa-wine-")
        try:
            shutil.copy(SAMPLE, os.path.join(root, "SPOT.PET"))
            with open(os.path.join(root, "IN.TXT"), "wb") as f:
                f.write(b"spot.pet\r\n")
            with open(os.path.join(root, "IN.TXT"), "rb") as stdin:
                done = subprocess.run([wine_support.WINE, wine_support.PROGRAM], stdin=stdin,
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, cwd=root,
                                      env=wine_support.wine_environment(),
                                      timeout=wine_support.TIMEOUT)
            self.assertEqual(done.returncode, 0)
            self.assertTrue(done.stdout.endswith(b"Strike any key to close...\r\n"), done.stdout)
            host = run_host("", b"spot.pet\r\n")
            self.assertEqual(done.stdout, host[1])
        finally:
            shutil.rmtree(root, ignore_errors=True)

    def test_an_output_linked_to_the_input_is_refused(self):
        # The same file under two names: the opened file's identity tells.
        root = tempfile.mkdtemp(prefix="wexa-wine-")
        try:
            shutil.copy(SAMPLE, os.path.join(root, "SPOT.PET"))
            os.link(os.path.join(root, "SPOT.PET"), os.path.join(root, "SPOT.BMP"))
            status, stdout = wine_support.run(root, ["SPOT.PET"])
            self.assertEqual(status, 55, stdout)
            self.assertTrue(stdout.endswith(
                b"\r\nFile already open in module WEXAIMGR at address 0EB3:0213\r\n"), stdout)
            self.assertEqual(folder_files(root)["SPOT.PET"], SAMPLE_BYTES)
        finally:
            shutil.rmtree(root, ignore_errors=True)

    def test_standard_output_into_the_input_or_a_picture_is_refused(self):
        # Appended to the input: none of the screen's text reaches it. Into
        # a picture: no picture is written into it.
        for target, mode in (("SPOT.PET", "ab"), ("SPOT.BMP", "wb")):
            with self.subTest(target=target):
                root = tempfile.mkdtemp(prefix="wexa-wine-")
                try:
                    shutil.copy(SAMPLE, os.path.join(root, "SPOT.PET"))
                    with open(os.path.join(root, target), mode) as out:
                        done = subprocess.run([wine_support.WINE, wine_support.PROGRAM, "SPOT.PET"],
                                              stdin=subprocess.DEVNULL, stdout=out,
                                              stderr=subprocess.DEVNULL, cwd=root,
                                              env=wine_support.wine_environment(),
                                              timeout=wine_support.TIMEOUT)
                    self.assertEqual(done.returncode, 55)
                    files = folder_files(root)
                    self.assertEqual(files["SPOT.PET"], SAMPLE_BYTES)
                    if target == "SPOT.BMP":
                        self.assertIn(b"File already open", files["SPOT.BMP"])
                        self.assertNotIn(b"BM\xc2\x25", files["SPOT.BMP"])
                    else:
                        self.assertEqual(sorted(files), ["SPOT.PET"])
                finally:
                    shutil.rmtree(root, ignore_errors=True)

    def test_a_control_event_in_mid_write_leaves_whole_pictures(self):
        # The console's close, its handler on a thread of its own, comes as
        # the first or the second picture is written out (each write slowed
        # to 300 ms), at moments around the write's end, many times: each
        # picture whose bytes were held is whole, the other absent or a
        # beginning of its own, and the older, longer file's tail is gone.
        first, second = expected_pictures()
        for at_write in (1, 2):
            for delay in (0, 150, 280, 290, 295, 300, 305, 310, 320, 400):
                with self.subTest(write=at_write, delay=delay):
                    root = tempfile.mkdtemp(prefix="wexa-wine-")
                    try:
                        shutil.copy(SAMPLE, os.path.join(root, "SPOT.PET"))
                        with open(os.path.join(root, "SPOT.BMP"), "wb") as f:
                            f.write(b"O" * 20000)
                        faults = "slow=300 end=%d enddelay=%d" % (at_write, delay)
                        status, stdout = wine_support.run(
                            root, ["SPOT.PET"], program=wine_support.FAULTS_PROGRAM,
                            env={"WEXAIMGR_FAULTS": faults})
                        # 0xC000013A, the end by a console event, or a run
                        # that ended first.
                        self.assertIn(status, (0x3A, 0), stdout)
                        files = folder_files(root)
                        self.assertEqual(files["SPOT.PET"], SAMPLE_BYTES)
                        self.assertEqual(files["SPOT.BMP"], first)
                        if at_write == 2:
                            self.assertEqual(files["SPO2.BMP"], second)
                        else:
                            self.assertTrue(second.startswith(files.get("SPO2.BMP", b"")))
                    finally:
                        shutil.rmtree(root, ignore_errors=True)

    def test_quoted_arguments_are_one_name(self):
        # Windows' own quoting rules: the command prompt's quotes are taken
        # away, as a POSIX shell takes them away for the host program.
        root = tempfile.mkdtemp(prefix="wexa-wine-")
        try:
            os.makedirs(os.path.join(root, "MY PETS"))
            shutil.copy(SAMPLE, os.path.join(root, "MY PETS", "SPOT.PET"))
            status, stdout = wine_support.run(root, ["my pets\\spot.pet"])
            self.assertEqual(status, 0, stdout)
            self.assertIn(b"MY PETS\\SPOT.PET\r\n", stdout)
            self.assertEqual(sorted(folder_files(root)), sorted(
                ["MY PETS", "MY PETS/SPOT.PET", "MY PETS/SPOT.BMP", "MY PETS/SPO2.BMP"]))
        finally:
            shutil.rmtree(root, ignore_errors=True)

    def windows_path(self, path):
        return "Z:" + path.replace("/", "\\")

    def test_a_dropped_file_by_its_full_long_path(self):
        # Explorer hands a dropped file's full path, long names and all.
        root = tempfile.mkdtemp(prefix="wexa-wine-")
        try:
            folder = os.path.join(root, "My Long Pets")
            os.makedirs(folder)
            shutil.copy(SAMPLE, os.path.join(folder, "my-pet-dalmatian.dog"))
            dropped = self.windows_path(os.path.join(folder, "my-pet-dalmatian.dog"))
            status, stdout = wine_support.run(root, [dropped])
            self.assertEqual(status, 0, stdout)
            self.assertIn(b"\\MY LONG .PET\\MY-PET-D.DOG\r\n", stdout)
            files = folder_files(root)
            self.assertEqual(sorted(files), sorted(
                ["My Long Pets", "My Long Pets/my-pet-dalmatian.dog", "My Long Pets/MY-PET-D.BMP",
                 "My Long Pets/MY-PET-2.BMP"]))
            host = run_host("MY-PET-D.DOG", b"", {"my-pet-dalmatian.dog": SAMPLE_BYTES})
            self.assertEqual(files["My Long Pets/MY-PET-D.BMP"], host[2]["MY-PET-D.BMP"])
            self.assertEqual(files["My Long Pets/MY-PET-2.BMP"], host[2]["MY-PET-2.BMP"])
        finally:
            shutil.rmtree(root, ignore_errors=True)

    def test_long_names_typed_in_cmd(self):
        # (the command typed in cmd, the name shown, the first picture)
        cases = [
            ('"Spot the Dog (1).pet"', b"SPOT T~1.PET", "SPOT T~1.BMP"),
            ("Spot the Dog (2).pet", b"SPOT T~3.PET", "SPOT T~3.BMP"),
        ]
        for typed, shown, picture in cases:
            with self.subTest(typed=typed):
                root = tempfile.mkdtemp(prefix="wexa-wine-")
                try:
                    for name in ("Spot the Dog (1).pet", "Spot the Dog (2).pet"):
                        shutil.copy(SAMPLE, os.path.join(root, name))
                    # A batch file holds the line as it is typed at the prompt.
                    with open(os.path.join(root, "RUN.BAT"), "w") as f:
                        f.write("@%s %s <NUL\r\n" % (self.windows_path(wine_support.PROGRAM), typed))
                    _, stdout = wine_support.run(root, ["/c", "RUN.BAT"], program="cmd")
                    self.assertIn(b"Searching for bitmap(s) in: " + shown + b"\r\n", stdout)
                    self.assertIn(b"Two Bitmaps Found & Repaired.", stdout)
                    self.assertIn(picture, folder_files(root))
                finally:
                    shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    wine_support.skip_unless_ready()
    unittest.main()
