"""Redirected standard output is written a line at a time: a reader of a pipe
sees each line as soon as it is finished, the prompt before the name is read,
and everything before a key wait, also when a signal ends the wait."""

import os
import select
import signal
import subprocess
import time
import unittest

from e2e_support import BANNER, PROMPT, PROGRAM, TIMEOUT, Scratch

STRIKE = b"Strike any key to close...\r\n"


class Reader:
    def __init__(self, pipe):
        self.fd = pipe.fileno()
        self.seen = b""

    def until(self, text):
        """Reads until text has come, or fails after the time limit."""
        deadline = time.monotonic() + TIMEOUT
        while text not in self.seen:
            left = deadline - time.monotonic()
            ready, _, _ = select.select([self.fd], [], [], max(left, 0))
            if not ready:
                raise AssertionError("%r not seen; got %r" % (text, self.seen))
            chunk = os.read(self.fd, 4096)
            if not chunk:
                raise AssertionError("output ended before %r; got %r" % (text, self.seen))
            self.seen += chunk


class OutputLines(unittest.TestCase):
    def start(self, s, *args):
        return subprocess.Popen([PROGRAM, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                cwd=s.path)

    def test_prompt_is_out_before_the_name_is_read(self):
        with Scratch() as s:
            run = self.start(s)
            out = Reader(run.stdout)
            out.until(BANNER + PROMPT)
            run.stdin.write(b"exit\r")
            run.stdin.flush()
            out.until(STRIKE)
            run.stdin.write(b"k")
            run.stdin.close()
            self.assertEqual(run.wait(timeout=TIMEOUT), 0)
            out.seen += run.stdout.read()
            self.assertTrue(out.seen.endswith(b"NO BITMAP FOUND!!\r\n\r\n" + STRIKE))

    def test_a_signal_during_the_key_wait_loses_no_line(self):
        with Scratch() as s:
            run = self.start(s, "SPOT.PET")
            out = Reader(run.stdout)
            out.until(STRIKE)
            run.send_signal(signal.SIGTERM)
            self.assertEqual(run.wait(timeout=TIMEOUT), -signal.SIGTERM)
            self.assertEqual(run.stdout.read(), b"")
            run.stdin.close()
            self.assertIn(b"Two Bitmaps Found & Repaired.", out.seen)


if __name__ == "__main__":
    unittest.main()
