"""Runs against hostile file systems: swapped links, FIFOs as pictures, stops
over older, longer picture files."""

import os
import resource
import signal
import subprocess
import threading
import time
import unittest

from e2e_support import PROGRAM, SAMPLE, Scratch, expected_pictures, make_sample

HEADER = 14


def sample_bytes():
    with open(SAMPLE, "rb") as f:
        return f.read()


def start(s, *args):
    return subprocess.Popen([PROGRAM] + list(args), cwd=s.path, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def still_running(process, seconds):
    try:
        process.wait(timeout=seconds)
        return False
    except subprocess.TimeoutExpired:
        return True


class Races(unittest.TestCase):
    def test_a_link_swapped_against_runs_never_gets_the_input_written(self):
        with Scratch(sample=False) as s:
            data = sample_bytes()
            s.write("RACE1.PET", data)
            link = s.file("RACE1.BMP")
            stop = threading.Event()

            def swap():
                while not stop.is_set():
                    try:
                        os.symlink("RACE1.PET", link)
                    except FileExistsError:
                        pass
                    try:
                        os.unlink(link)
                    except FileNotFoundError:
                        pass

            swapper = threading.Thread(target=swap)
            swapper.start()
            runs = 0
            try:
                deadline = time.monotonic() + 3
                while time.monotonic() < deadline:
                    status, out, _ = s.run("RACE1.PET")
                    runs += 1
                    # 53: the link went away between the create and the open.
                    self.assertIn(status, (0, 53, 55), out)
                    self.assertEqual(s.read("RACE1.PET"), data, "run %d: %r" % (runs, out))
            finally:
                stop.set()
                swapper.join()
            self.assertGreater(runs, 50)


class Fifos(unittest.TestCase):
    def test_a_fifo_picture_with_a_reader_gets_the_picture(self):
        with Scratch() as s:
            os.mkfifo(s.file("SPOT.BMP"))
            got = []

            def read():
                with open(s.file("SPOT.BMP"), "rb") as f:
                    got.append(f.read())

            reader = threading.Thread(target=read)
            reader.start()
            status, out, _ = s.run("SPOT.PET")
            reader.join(timeout=10)
            self.assertEqual(status, 0, out)
            self.assertEqual(got, [expected_pictures()[0]])
            self.assertEqual(s.read("SPO2.BMP"), expected_pictures()[1])

    def test_a_fifo_picture_with_a_writer_attached_is_written_too(self):
        with Scratch() as s:
            os.mkfifo(s.file("SPOT.BMP"))
            # Held open for reading and writing: a writer, and a reader that
            # takes the bytes once the run is over (the pipe holds them).
            fd = os.open(s.file("SPOT.BMP"), os.O_RDWR | os.O_NONBLOCK)
            try:
                status, out, _ = s.run("SPOT.PET")
                self.assertEqual(status, 0, out)
                got = b""
                while len(got) < len(expected_pictures()[0]):
                    got += os.read(fd, 65536)
                self.assertEqual(got, expected_pictures()[0])
            finally:
                os.close(fd)

    def test_a_fifo_picture_without_a_reader_waits_and_a_signal_ends_it(self):
        with Scratch() as s:
            os.mkfifo(s.file("SPOT.BMP"))
            process = start(s, "SPOT.PET")
            try:
                self.assertTrue(still_running(process, 0.5))
                process.send_signal(signal.SIGTERM)
                self.assertEqual(process.wait(timeout=10), -signal.SIGTERM)
            finally:
                process.kill()
                process.wait()
            self.assertEqual(s.read("SPOT.PET"), sample_bytes())

    def test_both_pictures_may_go_to_one_device(self):
        with Scratch() as s:
            os.symlink("/dev/null", s.file("SPOT.BMP"))
            os.symlink("/dev/null", s.file("SPO2.BMP"))
            status, out, _ = s.run("SPOT.PET")
            self.assertEqual(status, 0, out)

    def test_a_fifo_input_with_a_writer_is_read(self):
        with Scratch(sample=False) as s:
            os.mkfifo(s.file("PIPE.PET"))

            def write():
                with open(s.file("PIPE.PET"), "wb") as f:
                    f.write(sample_bytes())

            writer = threading.Thread(target=write)
            writer.start()
            status, out, _ = s.run("PIPE.PET")
            writer.join(timeout=10)
            self.assertEqual(status, 0, out)
            self.assertEqual(s.read("PIPE.BMP"), expected_pictures()[0])
            self.assertEqual(s.read("PIP2.BMP"), expected_pictures()[1])


class StopsOverOlderFiles(unittest.TestCase):
    OLD = b"X" * 20000

    def test_a_file_size_limit_leaves_only_the_new_bytes(self):
        with Scratch() as s:
            s.write("SPOT.BMP", self.OLD)

            def limit():
                resource.setrlimit(resource.RLIMIT_FSIZE, (5000, 5000))

            done = subprocess.run([PROGRAM, "SPOT.PET"], cwd=s.path, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, timeout=30, preexec_fn=limit)
            self.assertEqual(done.returncode, 61, done.stdout)
            self.assertEqual(s.read("SPOT.BMP"), expected_pictures()[0][:5000])

    def test_a_fatal_signal_in_the_copy_leaves_only_the_new_bytes(self):
        (palette, pixels), _ = make_sample.pictures()
        picture = make_sample.picture_bytes(palette, pixels)
        for sent in (3000, None):
            with self.subTest(sent=sent), Scratch(sample=False) as s:
                os.mkfifo(s.file("DOG.PET"))
                s.write("DOG.BMP", self.OLD)
                process = start(s, "DOG.PET")
                try:
                    with open(s.file("DOG.PET"), "wb") as fifo:
                        if sent is not None:
                            fifo.write(make_sample.MARKER + picture[:sent])
                            fifo.flush()
                        # The run waits for more input, its bytes held.
                        self.assertTrue(still_running(process, 0.5))
                        process.send_signal(signal.SIGTERM)
                        self.assertEqual(process.wait(timeout=10), -signal.SIGTERM)
                finally:
                    process.kill()
                    process.wait()
                if sent is None:
                    self.assertEqual(s.read("DOG.BMP"), self.OLD)
                else:
                    self.assertEqual(s.read("DOG.BMP"), expected_pictures()[0][:HEADER + sent])

    def test_a_kill_in_the_copy_never_leaves_old_bytes_after_new(self):
        # SIGKILL skips every end: the file must already hold a prefix of the
        # new picture, or be as it was, at each moment of the copy.
        (palette, pixels), _ = make_sample.pictures()
        picture = make_sample.picture_bytes(palette, pixels)
        new = expected_pictures()[0]
        for sent in (3000, 9000):
            with self.subTest(sent=sent), Scratch(sample=False) as s:
                os.mkfifo(s.file("SPOT.PET"))
                s.write("SPOT.BMP", self.OLD)
                process = start(s, "SPOT.PET")
                try:
                    with open(s.file("SPOT.PET"), "wb") as fifo:
                        fifo.write(make_sample.MARKER + picture[:sent])
                        fifo.flush()
                        self.assertTrue(still_running(process, 0.5))
                        process.send_signal(signal.SIGKILL)
                        self.assertEqual(process.wait(timeout=10), -signal.SIGKILL)
                finally:
                    process.kill()
                    process.wait()
                left = s.read("SPOT.BMP")
                self.assertTrue(left == self.OLD or new.startswith(left),
                                f"{len(left)} bytes, {left[-20:]!r} at the end")
                self.assertLessEqual(len(left), HEADER + sent)


class StandardOutputIntoOwnFiles(unittest.TestCase):
    # Standard output or error that is the input or a picture file, by any
    # name: the open that finds it ends the run with 55, the input keeps its
    # bytes (no line of the screen's text goes into it) and no picture goes
    # into the file standard output writes to.
    def run_into(self, s, target, mode, stream, stdin=subprocess.DEVNULL, args=("SPOT.PET",)):
        with open(s.file(target), mode) as out:
            streams = {"stdout": out, "stderr": subprocess.DEVNULL}
            if stream == "stderr":
                streams = {"stdout": subprocess.DEVNULL, "stderr": out}
            done = subprocess.run([PROGRAM] + list(args), cwd=s.path, stdin=stdin, timeout=30,
                                  **streams)
        return done.returncode

    def test_into_the_input(self):
        for stream in ("stdout", "stderr"):
            for mode in ("ab", "r+b"):
                with self.subTest(stream=stream, mode=mode), Scratch() as s:
                    self.assertEqual(self.run_into(s, "SPOT.PET", mode, stream), 55)
                    self.assertEqual(s.read("SPOT.PET"), sample_bytes())
                    self.assertEqual(s.names(), ["SPOT.PET"])  # nothing made

    def test_into_the_input_by_another_name_and_after_the_prompt(self):
        with Scratch() as s:
            os.link(s.file("SPOT.PET"), s.file("OTHER.LOG"))
            with open(s.file("NAME.TXT"), "wb") as f:
                f.write(b"SPOT.PET\r\n")
            with open(s.file("NAME.TXT"), "rb") as name:
                status = self.run_into(s, "OTHER.LOG", "ab", "stdout", stdin=name, args=())
            self.assertEqual(status, 55)
            self.assertEqual(s.read("SPOT.PET"), sample_bytes())

    def test_into_a_picture(self):
        for target in ("SPOT.BMP", "SPO2.BMP"):
            with self.subTest(target=target), Scratch() as s:
                self.assertEqual(self.run_into(s, target, "wb", "stdout"), 55)
                self.assertEqual(s.read("SPOT.PET"), sample_bytes())
                text = s.read(target)
                self.assertNotIn(b"BM", text)  # the screen's lines, no picture
                self.assertIn(b"File already open", text)
                if target == "SPO2.BMP":
                    self.assertEqual(s.read("SPOT.BMP"), expected_pictures()[0])

    def test_into_another_file_gets_the_whole_text(self):
        with Scratch() as s:
            self.assertEqual(self.run_into(s, "RUN.LOG", "wb", "stdout"), 0)
            self.assertIn(b"Finished.  Two Bitmaps Found & Repaired.", s.read("RUN.LOG"))
            self.assertEqual(s.read("SPOT.BMP"), expected_pictures()[0])


if __name__ == "__main__":
    unittest.main()
