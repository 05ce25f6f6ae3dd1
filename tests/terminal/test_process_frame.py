"""The error stop, the break stop and the fatal signals at a real terminal, also with
standard output into a pipe."""

import os
import shutil
import signal
import subprocess
import time
import unittest

from tmux_support import PROGRAM, SAMPLE, Pane, require_tmux

COOKED = {"echo", "icanon", "isig", "icrnl"}


class Stops(unittest.TestCase):
    def test_a_normal_end_puts_the_terminal_back(self):
        folder = __import__("tempfile").mkdtemp(prefix="wexa-tmux-")
        shutil.copy(SAMPLE, os.path.join(folder, "SPOT.PET"))
        # After the end the shell prints 40 lines: they scroll the whole
        # screen, bottom row included, in the terminal's own colours.
        with Pane(["SPOT.PET"], folder=folder, after="seq 1 40 | sed 's/^/line /'") as pane:
            pane.wait_for("Strike any key to close...")
            pane.type("x")
            status, modes = pane.ended()
            self.assertEqual(status, 0)
            self.assertEqual(modes, COOKED)
            pane.wait_for("line 40")
            row, _, visible = pane.cursor()
            self.assertTrue(visible)
            self.assertEqual(row, 25)
            self.assertEqual(pane.screen()[23], "line 40")
            self.assertEqual(pane.screen(colours=True)[23], "line 40")
        shutil.rmtree(folder, ignore_errors=True)

    def test_error_at_the_console_waits_for_one_key(self):
        with Pane(["GONE.PET"]) as pane:
            pane.wait_for("Hit any key to return to system")
            screen = pane.screen()
            row = screen.index("Hit any key to return to system")
            self.assertEqual(screen[row - 2],
                             "File not found in module WEXAIMGR at address 0EB3:01F4")
            status, modes = pane.press_until_ended("k")
            self.assertEqual(status, 53)
            self.assertEqual(modes, COOKED)
            self.assertFalse(os.path.exists(os.path.join(pane.folder, "GONE.PET")))

    def test_ctrl_c_while_typing_is_the_break_stop(self):
        with Pane() as pane:
            pane.wait_for("directory):")
            pane.type("spo")
            pane.wait_for("spo")
            pane.send("C-c")
            pane.wait_for("Hit any key to return to system")
            screen = pane.screen()
            self.assertIn("Wexa File (Include path if not in current directory): spo*Break*", screen)
            status, modes = pane.press_until_ended("\r")
            self.assertEqual(status, 130)
            self.assertEqual(modes, COOKED)
            self.assertEqual(sorted(os.listdir(pane.folder)), [".pid", ".result"])

    def test_sigint_is_ctrl_break(self):
        with Pane() as pane:
            pane.wait_for("directory):")
            pane.type("ab")
            pane.wait_for("ab")
            os.kill(pane.pid, signal.SIGINT)
            pane.wait_for("ab*Break*")
            self.assertEqual(pane.press_until_ended("x")[0], 130)


class FatalSignals(unittest.TestCase):
    def test_the_terminal_is_usable_after_each(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
            with self.subTest(signal=sig.name), Pane() as pane:
                pane.wait_for("directory):")
                self.assertTrue(pane.cursor()[2])  # shown while typing
                pane.type("half")
                pane.wait_for("half")
                os.kill(pane.pid, sig)
                status, modes = pane.ended()
                self.assertEqual(status, 128 + sig)
                self.assertEqual(modes, COOKED)
                self.assertTrue(pane.cursor()[2])

    def test_ctrl_backslash_leaves_an_endless_input(self):
        # /dev/zero through a link in a folder of the test's own: the
        # picture files are made there, never in /dev.
        folder = __import__("tempfile").mkdtemp(prefix="wexa-tmux-")
        os.symlink("/dev/zero", os.path.join(folder, "ZERO.PET"))
        self.addCleanup(shutil.rmtree, folder, True)
        with Pane(["ZERO.PET"], folder=folder) as pane:
            pane.wait_for("Searching for bitmap(s) in: ZERO.PET")
            pane.settle(0.3)
            pane.send("C-\\")
            status, modes = pane.ended()
            self.assertEqual(status, 128 + signal.SIGQUIT)
            self.assertEqual(modes, COOKED)
            self.assertTrue(pane.cursor()[2])
        self.assertIn("ZERO.BMP", os.listdir(folder))


class OutputToAPipe(unittest.TestCase):
    """Standard output into a pipe, the name typed at the terminal: the pipe
    gets exactly the bytes, in the order, that the same keys give as
    redirected input, each line as it ends and the prompt before the keys
    are read; every end puts the terminal back."""

    PROMPT = b"Wexa File (Include path if not in current directory): "

    def given_as_input(self, folder, keys):
        with open(os.path.join(folder, "expected"), "wb") as out:
            done = subprocess.run([PROGRAM], input=keys, stdout=out, stderr=subprocess.DEVNULL,
                                  cwd=folder, timeout=20, start_new_session=True)
        with open(os.path.join(folder, "expected"), "rb") as f:
            return done.returncode, f.read()

    def wait_out(self, pane, ready, timeout=10):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            with open(os.path.join(pane.folder, "out"), "rb") as f:
                data = f.read()
            if ready(data):
                return data
            time.sleep(0.05)
        raise AssertionError("the pipe got %r" % data)

    def test_each_end_through_a_pipe(self):
        def redo_then_a_name(pane):
            pane.type("A,B")
            self.wait_out(pane, lambda out: out.endswith(self.PROMPT))
            pane.send("Enter")
            self.wait_out(pane, lambda out: out.endswith(b"Redo from start\r\n" + self.PROMPT))
            pane.type("SPOT.PET")
            pane.send("Enter")
            self.wait_out(pane, lambda out: out.endswith(b"Strike any key to close...\r\n"))
            pane.type("k")

        def a_missing_file(pane):
            pane.type("GONE.PET")
            pane.send("Enter")

        def ctrl_c(pane):
            pane.type("spo")
            pane.wait_for("spo")
            pane.send("C-c")

        def sigterm(pane):
            pane.type("spo")
            pane.wait_for("spo")
            os.kill(pane.pid, signal.SIGTERM)

        cases = [(redo_then_a_name, b"A,B\rSPOT.PET\rk", 0), (a_missing_file, b"GONE.PET\r", 53),
                 (ctrl_c, b"spo\x03", 130), (sigterm, None, 128 + signal.SIGTERM)]
        for act, keys, status in cases:
            folder = __import__("tempfile").mkdtemp(prefix="wexa-tmux-")
            shutil.copy(SAMPLE, os.path.join(folder, "SPOT.PET"))
            try:
                with self.subTest(case=act.__name__), Pane(
                        folder=folder, before="mkfifo pipe; cat pipe > out & ",
                        redirect="> pipe") as pane:
                    self.wait_out(pane, lambda out: out.endswith(self.PROMPT))
                    act(pane)
                    ended, modes = pane.ended()
                    self.assertEqual(ended, status)
                    self.assertEqual(modes, COOKED)
                    self.assertTrue(pane.cursor()[2])
                    time.sleep(0.2)  # cat writes out what is left
                    out = self.wait_out(pane, lambda out: True)
                    if keys is None:
                        # Ended by the signal: what was written, the prompt last.
                        _, expected = self.given_as_input(folder, b"\x03")
                        expected = expected[:expected.index(self.PROMPT) + len(self.PROMPT)]
                    else:
                        expected_status, expected = self.given_as_input(folder, keys)
                        self.assertEqual(expected_status, status)
                    self.assertEqual(out, expected)
            finally:
                shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    require_tmux()
    unittest.main()
