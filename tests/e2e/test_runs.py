"""End-to-end runs of the built program with redirected standard input and output."""

import ctypes
import os
import shutil
import struct
import subprocess
import unittest

from e2e_support import (BANNER, PROMPT, SEARCHING, TWO_FOUND, Scratch, expected_pictures,
                         PROGRAM)


def report(text):
    return b"\r\n" + text


class SampleRuns(unittest.TestCase):
    def test_name_on_the_command_line(self):
        with Scratch() as s:
            status, out, err = s.run("spot.pet")
            self.assertEqual(status, 0)
            self.assertEqual(out, SEARCHING + b"SPOT.PET\r\n" + TWO_FOUND)
            self.assertEqual(err, b"")
            first, second = expected_pictures()
            self.assertEqual(s.read("SPOT.BMP"), first)
            self.assertEqual(s.read("SPO2.BMP"), second)
            self.assertEqual(s.names(), ["SPO2.BMP", "SPOT.BMP", "SPOT.PET"])

    def test_name_typed_on_standard_input(self):
        with Scratch() as s:
            status, out, _ = s.run(stdin=b"spot.pet\n")
            self.assertEqual(status, 0)
            self.assertEqual(out, BANNER + PROMPT + b"spot.pet\r\n\r\n" + SEARCHING
                             + b"spot.pet\r\n" + TWO_FOUND)
            self.assertEqual(s.read("SPOT.BMP"), expected_pictures()[0])

    def test_closed_standard_input_counts_as_its_end(self):
        with Scratch() as s:
            done = subprocess.run([PROGRAM, "SPOT.PET"], stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, cwd=s.path, timeout=30,
                                  close_fds=True, preexec_fn=lambda: os.close(0))
            self.assertEqual(done.returncode, 0)
            self.assertEqual(done.stdout, SEARCHING + b"SPOT.PET\r\n" + TWO_FOUND)

    def test_the_exit_word_creates_nothing(self):
        for typed in (b"exit\n", b"  Exit  \r\n", b"EXIT\r"):
            with self.subTest(typed=typed), Scratch() as s:
                status, out, _ = s.run(stdin=typed)
                self.assertEqual(status, 0)
                self.assertTrue(out.endswith(b"\r\nFinished.  NO BITMAP FOUND!!\r\n\r\n"
                                             b"Strike any key to close...\r\n"))
                self.assertEqual(s.names(), ["SPOT.PET"])

    def test_an_older_longer_picture_file_is_cut(self):
        with Scratch() as s:
            s.write("SPOT.BMP", b"\xee" * 30000)
            status, _, _ = s.run("SPOT.PET")
            self.assertEqual(status, 0)
            self.assertEqual(s.read("SPOT.BMP"), expected_pictures()[0])

    def test_long_host_names_are_reached_by_their_short_form(self):
        with Scratch(sample=False) as s:
            with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                   "examples", "SPOT.PET"), "rb") as f:
                s.write("my-pet-dalmatian.dog", f.read())
            status, out, _ = s.run("MY-PET-D.DOG")
            self.assertEqual(status, 0, out)
            self.assertEqual(s.names(), ["MY-PET-2.BMP", "MY-PET-D.BMP", "my-pet-dalmatian.dog"])


class Refusals(unittest.TestCase):
    """Each ends with its report line and creates nothing."""

    def check(self, s, args, status, text, stdin=b"", **options):
        before = s.names()
        got, out, _ = s.run(*args, stdin=stdin, **options)
        self.assertEqual(got, status, out)
        lines = out.split(b"\r\n")
        self.assertEqual(lines[-1], b"")
        self.assertTrue(lines[-2].startswith(text + b" in module WEXAIMGR at address "), out)
        self.assertRegex(lines[-2], rb" at address [0-9A-F]{4}:[0-9A-F]{4}$")
        self.assertEqual(s.names(), before)

    def test_names_too_short(self):
        with Scratch() as s:
            self.check(s, ["ABCD"], 5, b"Illegal function call")
            self.check(s, [], 5, b"Illegal function call", stdin=b"\n")

    def test_bad_name(self):
        with Scratch() as s:
            self.check(s, ["bad+name.pet"], 64, b"Bad file name")
            self.check(s, ["a.b.c.pet"], 64, b"Bad file name")

    def test_missing_file(self):
        with Scratch() as s:
            self.check(s, ["gone.pet"], 53, b"File not found")
            self.check(s, ["nodir/gone.pet"], 76, b"Path not found")

    def test_directory_as_input(self):
        with Scratch() as s:
            os.mkdir(s.file("folder.pet"))
            self.check(s, ["FOLDER.PET"], 75, b"Path/File access error")

    def test_unreadable_path(self):
        with Scratch() as s:
            # Root reads everything: the program then runs as nobody, from a copy
            # that nobody may run.
            root = os.geteuid() == 0
            program = PROGRAM
            if root:
                program = os.path.join(s.path, "..", os.path.basename(s.path) + "-wexaimgr")
                shutil.copy(PROGRAM, program)
                os.chmod(program, 0o755)
            os.mkdir(s.file("secret"))
            os.rename(s.file("SPOT.PET"), s.file("secret/SPOT.PET"))
            os.chmod(s.file("secret"), 0o700 if root else 0o000)
            prefix = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] if root else []
            try:
                self.check(s, ["secret/spot.pet"], 75, b"Path/File access error", prefix=prefix,
                           program=program)
            finally:
                if root:
                    os.remove(program)

    def test_input_access_by_its_permissions(self):
        # The input is opened for reading alone. One this user may only
        # write is opened write-only, as the lower access of the open rule
        # gives it, so the first picture file is made before the first read
        # fails; one this user may only read runs as any other.
        root = os.geteuid() == 0
        for mode, status in ((0o222, 75), (0o444, 0)):
            with self.subTest(mode=oct(mode)), Scratch() as s:
                program = PROGRAM
                if root:
                    program = os.path.join(s.path, "..", os.path.basename(s.path) + "-wexaimgr")
                    shutil.copy(PROGRAM, program)
                    os.chmod(program, 0o755)
                os.chmod(s.file("SPOT.PET"), mode)
                prefix = (["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
                          if root else [])
                try:
                    got, out, _ = s.run("SPOT.PET", prefix=prefix, program=program)
                finally:
                    if root:
                        os.remove(program)
                self.assertEqual(got, status, out)
                if status == 75:
                    self.assertIn(b"Path/File access error in module", out)
                    self.assertEqual(s.names(), ["SPOT.BMP", "SPOT.PET"])
                    self.assertEqual(s.read("SPOT.BMP"), b"")
                else:
                    self.assertEqual(s.names(), ["SPO2.BMP", "SPOT.BMP", "SPOT.PET"])

    def test_the_input_is_never_closed_after_writing(self):
        # inotify, as backup and sync tools watch files: the input's close
        # is no CLOSE_WRITE, so they never see it as changed.
        libc = ctypes.CDLL(None, use_errno=True)
        in_close_write, in_close_nowrite, in_nonblock = 0x8, 0x10, 0o4000
        with Scratch() as s:
            watch = libc.inotify_init1(in_nonblock)
            self.assertGreaterEqual(watch, 0)
            try:
                self.assertGreaterEqual(libc.inotify_add_watch(
                    watch, os.fsencode(s.file("SPOT.PET")), in_close_write | in_close_nowrite), 0)
                status, out, _ = s.run("SPOT.PET")
                self.assertEqual(status, 0, out)
                events = os.read(watch, 4096)
            finally:
                os.close(watch)
            masks = [struct.unpack_from("iIII", events, at)[1]
                     for at in range(0, len(events), 16)]
            self.assertIn(in_close_nowrite, masks)
            self.assertNotIn(in_close_write, masks)

    def test_output_that_is_the_input(self):
        with Scratch() as s:
            sample = s.read("SPOT.PET")
            os.rename(s.file("SPOT.PET"), s.file("PICTURE.BMP"))
            self.check(s, ["picture.bmp"], 55, b"File already open")
            self.assertEqual(s.read("PICTURE.BMP"), sample)


if __name__ == "__main__":
    unittest.main()
