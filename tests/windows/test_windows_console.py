"""The Windows program at Wine's console, in tmux on a private server: the
prompt, the typed name with its glyphs, "Redo from start", the break keys,
the key wait and the final clear."""

import os
import shlex
import shutil
import sys
import tempfile
import time
import unittest

import wine_support

sys.path.insert(0, os.path.join(wine_support.SOURCE, "tests", "terminal"))
import tmux_support  # noqa: E402
from e2e_support import expected_pictures, make_sample  # noqa: E402 (on wine_support's path)

PROMPT = "Wexa File (Include path if not in current directory): "


def console(folder, args=(), redirect=""):
    """A pane that runs WEXAIMGR.EXE under Wine, with nothing redirected
    but what redirect says."""
    tmux_support.PROGRAM = wine_support.WINE
    env = ["env", "WINEPREFIX=" + wine_support.PREFIX, "WINEDEBUG=-all", "LANG=C.UTF-8"]
    return tmux_support.Pane([wine_support.PROGRAM] + list(args), folder=folder,
                             before=" ".join(shlex.quote(word) for word in env),
                             redirect=redirect)


def wait_for_first_prompt(pane, timeout=30):
    """Waits for the prompt and then until a typed key shows: Wine's console
    shows the prompt a moment before it reads the terminal, and keys typed
    then are lost. It types x until one shows, then erases what came."""
    pane.wait_for(PROMPT.rstrip(), timeout)
    end = time.monotonic() + timeout
    while True:
        pane.type("x")
        shown = time.monotonic() + 1
        while time.monotonic() < shown and PROMPT + "x" not in pane.text():
            time.sleep(0.05)
        if PROMPT + "x" in pane.text():
            break
        if time.monotonic() > end:
            raise AssertionError("no typed key ever showed:\n%s" % pane.text())
    # Erase the x's that came until the line stays empty: one sent in a
    # moment the console was not reading may still come late.
    empty_since = None
    while time.monotonic() < end:
        row = next(line for line in pane.screen() if line.startswith(PROMPT.rstrip()))
        extra = len(row.rstrip()) - len(PROMPT.rstrip())
        if extra > 0:
            pane.send(*["BSpace"] * extra)
            changed = time.monotonic() + 1
            while time.monotonic() < changed and row in pane.screen():
                time.sleep(0.05)
            empty_since = None
        elif empty_since is None:
            empty_since = time.monotonic()
        elif time.monotonic() - empty_since > 0.5 and pane.cursor()[1] == len(PROMPT) + 1:
            return
        time.sleep(0.05)
    raise AssertionError("the typed x's were not erased:\n%s" % pane.text())


def wait_for_fresh_prompt(pane, timeout=20):
    """Waits until the last row written is an empty prompt: the line before
    it was taken and the next one asked for."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        rows = [row for row in pane.screen() if row.strip()]
        if rows and rows[-1] == PROMPT.rstrip():
            return
        time.sleep(0.05)
    raise AssertionError("no fresh prompt:\n%s" % pane.text())


class Console(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="wexa-wine-tmux-")
        shutil.copy(wine_support.SOURCE + "/examples/SPOT.PET", self.folder)

    def files(self):
        return sorted(name for name in os.listdir(self.folder) if not name.startswith("."))

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_typed_name_redo_key_wait_and_final_clear(self):
        with console(self.folder) as pane:
            wait_for_first_prompt(pane)
            self.assertEqual(pane.screen()[7], PROMPT.rstrip())
            self.assertEqual(pane.cursor(), (8, len(PROMPT) + 1, True))
            # A second field is refused; the typed é is its code page 437 glyph.
            pane.type("é,x")
            pane.wait_for(PROMPT + "é,x")
            pane.send("Enter")
            pane.wait_for("Redo from start\n" + PROMPT.rstrip())
            screen = pane.screen()
            self.assertEqual(screen[7:11], [PROMPT + "é,x", "", "Redo from start",
                                            PROMPT.rstrip()])
            pane.type("spot.pet")
            pane.send("Enter")
            screen = pane.wait_for("Strike any key to close...")
            self.assertIn("Finished.  Two Bitmaps Found & Repaired.", screen)
            self.assertEqual(pane.screen()[24], "")
            pane.settle()
            self.assertFalse(pane.cursor()[2])
            self.assertNotIn("status", pane.text())
            pane.send("F1")
            status, modes = pane.ended()
            self.assertEqual(status, 0)
            self.assertTrue({"echo", "icanon"} <= modes, modes)
            self.assertTrue(pane.cursor()[2])
            self.assertEqual([line for line in pane.screen() if line.strip()], [])
        self.assertEqual(self.files(), ["SPO2.BMP", "SPOT.BMP", "SPOT.PET"])

    def test_scrolling_keeps_the_bottom_row_blank(self):
        with console(self.folder) as pane:
            wait_for_first_prompt(pane)
            for n in range(8):
                pane.type("%d,x" % n)
                pane.wait_for(PROMPT + "%d,x" % n)
                pane.send("Enter")
                wait_for_fresh_prompt(pane)
            pane.type("7,y")
            pane.wait_for(PROMPT + "7,y")
            screen = pane.screen()
            self.assertEqual(screen[24], "")
            self.assertEqual(screen[23], PROMPT + "7,y")
            self.assertEqual(screen[20:23], [PROMPT + "7,x", "", "Redo from start"])
            self.assertEqual(pane.cursor()[:2], (24, len(PROMPT) + 4))
            pane.send("C-c")
            self.assertEqual(pane.press_until_ended()[0], 130)

    def test_editing_keys(self):
        # Wine's console reads Home and End as xterm sends them (tmux's own
        # ESC [ 1 ~ it does not know), and a lone Esc only with what follows.
        home, end = "\x1b[H", "\x1b[F"
        with console(self.folder) as pane:
            wait_for_first_prompt(pane)
            pane.type("pot.pex")
            pane.send("BSpace")
            pane.type("t" + home)
            pane.send("IC")
            pane.type("s" + end)
            pane.send("Left", "C-Left", "Right", "DC")
            pane.type("e")
            pane.send("F1", "M-x", "Up")
            pane.wait_for(PROMPT + "spot.pet")
            pane.settle()
            self.assertEqual(pane.screen()[7], PROMPT + "spot.pet")
            self.assertEqual(pane.cursor()[:2], (8, len(PROMPT) + 8))
            pane.send("Enter")
            pane.wait_for("Strike any key to close...")
            self.assertIn("Searching for bitmap(s) in: spot.pet", pane.text())
            pane.send("M-x")
            self.assertEqual(pane.ended()[0], 0)
        self.assertEqual(self.files(), ["SPO2.BMP", "SPOT.BMP", "SPOT.PET"])

    def test_esc_erases_the_line(self):
        # Wine's console gives Esc with no character, and reads a lone ESC
        # only with what follows it: the name typed next comes with it.
        with console(self.folder) as pane:
            wait_for_first_prompt(pane)
            pane.type("XYZ")
            pane.wait_for(PROMPT + "XYZ")
            pane.send("Escape")
            pane.type("SPOT.PET")
            pane.wait_for(PROMPT + "SPOT.PET")
            self.assertEqual(pane.screen()[7], PROMPT + "SPOT.PET")
            pane.send("Enter")
            pane.wait_for("Strike any key to close...")
            self.assertIn("Searching for bitmap(s) in: SPOT.PET", pane.text())
            self.assertEqual(pane.press_until_ended()[0], 0)
        self.assertEqual(self.files(), ["SPO2.BMP", "SPOT.BMP", "SPOT.PET"])

    def test_ctrl_c_while_typing_is_the_break_stop(self):
        with console(self.folder) as pane:
            wait_for_first_prompt(pane)
            pane.type("ab")
            pane.send("C-c")
            pane.wait_for("Hit any key to return to system")
            self.assertEqual(pane.screen()[7:9], [PROMPT + "ab*Break*",
                                                  "Hit any key to return to system"])
            status, _ = pane.press_until_ended()
            self.assertEqual(status, 130)
        self.assertEqual(self.files(), ["SPOT.PET"])

    def test_ctrl_c_ends_the_key_wait(self):
        with console(self.folder) as pane:
            wait_for_first_prompt(pane)
            pane.type("spot.pet")
            pane.send("Enter")
            pane.wait_for("Strike any key to close...")
            pane.send("C-c")
            status, _ = pane.ended()
            self.assertEqual(status, 0)


class ClosedConsole(unittest.TestCase):
    """The console closed in the middle of a copy, many times: the input a
    FIFO that has sent the marker and part of a picture and waits, the
    picture file an older, longer one. Each time it holds what it held or
    the first part of the new picture, never new bytes followed by old."""

    OLD = b"O" * 20000

    def test_closing_the_console_mid_copy(self):
        (palette, pixels), _ = make_sample.pictures()
        picture = make_sample.picture_bytes(palette, pixels)
        new = expected_pictures()[0]
        for sent in (0, 200, 3000, 6000, 9000, 0, 200, 3000, 6000, 9000):
            with self.subTest(sent=sent):
                folder = tempfile.mkdtemp(prefix="wexa-wine-tmux-")
                fifo = os.path.join(folder, "SPOT.PET")
                os.mkfifo(fifo)
                with open(os.path.join(folder, "SPOT.BMP"), "wb") as f:
                    f.write(self.OLD)
                # A writer that stays: the copy waits for more.
                writer = os.open(fifo, os.O_RDWR)
                try:
                    os.write(writer, make_sample.MARKER + picture[:sent])
                    with console(folder, ["SPOT.PET"], redirect="</dev/null") as pane:
                        pane.wait_for("One Bitmap Found...Reading...", timeout=30)
                        pane.tmux("kill-server")
                    left = self.wait_until_still(os.path.join(folder, "SPOT.BMP"))
                    self.assertTrue(left == self.OLD or new.startswith(left),
                                    "%d bytes, ending %r" % (len(left), left[-16:]))
                    self.assertLessEqual(len(left), max(len(self.OLD), 14 + sent))
                finally:
                    os.close(writer)
                    shutil.rmtree(folder, ignore_errors=True)

    @staticmethod
    def wait_until_still(path, timeout=10):
        """The file's bytes once they stay the same for half a second."""
        end = time.monotonic() + timeout
        last, since = None, time.monotonic()
        while time.monotonic() < end:
            with open(path, "rb") as f:
                now = f.read()
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since > 0.5:
                break
            time.sleep(0.05)
        return last


if __name__ == "__main__":
    wine_support.skip_unless_ready()
    tmux_support.require_tmux()
    unittest.main()
