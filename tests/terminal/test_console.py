"""The screen and the keyboard at a real terminal, at 80 x 25 and at 60 x 20."""

import os
import shutil
import tempfile
import unittest

from tmux_support import SAMPLE, Pane, require_tmux

PROMPT = "Wexa File (Include path if not in current directory): "
SEARCHING = "Searching for bitmap(s) in: "


def sample_folder():
    folder = tempfile.mkdtemp(prefix="wexa-tmux-")
    shutil.copy(SAMPLE, os.path.join(folder, "SPOT.PET"))
    return folder


class Console:
    """The cases, run at the size of the subclass."""

    width = 80
    height = 25

    def rows_of(self, text):
        """The rows a text fills from column 1, as the screen shows them."""
        rows = [text[i:i + self.width] for i in range(0, len(text), self.width)] or [""]
        return [row.rstrip() for row in rows]

    def pane(self, args=(), **options):
        return Pane(args, width=self.width, height=self.height, **options)

    def test_prompt_and_cursor(self):
        with self.pane() as pane:
            pane.wait_for("directory):")
            screen = pane.screen()
            self.assertEqual(screen[0], "Wexa Imager...")
            self.assertEqual(screen[7], PROMPT.rstrip())
            self.assertEqual(pane.cursor(), (8, len(PROMPT) + 1, True))

    def test_redo_from_start(self):
        with self.pane() as pane:
            pane.wait_for("directory):")
            pane.type("A,B.PET")
            pane.send("Enter")
            pane.wait_for("Redo from start")
            typed = self.rows_of(PROMPT + "A,B.PET")
            expected = typed + ["", "Redo from start", PROMPT.rstrip()]
            screen = pane.screen()
            self.assertEqual(screen[7:7 + len(expected)], expected)
            self.assertEqual(pane.cursor(), (8 + len(expected) - 1, len(PROMPT) + 1, True))
            pane.type("exit")
            pane.send("Enter")
            pane.wait_for("Strike any key to close...")
            pane.type("q")
            self.assertEqual(pane.ended()[0], 0)

    def test_fit_rule_at_w_minus_28_and_w_minus_27(self):
        for length in (self.width - 28, self.width - 27):
            name = "A" * length
            with self.subTest(length=length), self.pane([name]) as pane:
                pane.wait_for("File not found")
                screen = pane.screen()
                row = next(i for i, line in enumerate(screen) if line.startswith(SEARCHING.rstrip()))
                if length == self.width - 28:
                    # The name ends in the last column; its line end makes no empty row.
                    self.assertEqual(screen[row], SEARCHING + name)
                    self.assertEqual(screen[row + 1:row + 4], ["", "", "File not found in module "
                                     "WEXAIMGR at address 0EB3:01F4"])
                else:
                    self.assertEqual(screen[row], SEARCHING.rstrip())
                    self.assertEqual(screen[row + 1], name)
                self.assertEqual(pane.press_until_ended("k")[0], 53)

    def test_scrolling_keeps_the_bottom_row_blank(self):
        folder = sample_folder()
        fill = "seq 1 %d | sed 's/^/old /';" % (self.height + 5)
        with self.pane(["SPOT.PET"], folder=folder, before=fill) as pane:
            pane.wait_for("Strike any key to close...")
            screen = pane.screen()
            last = self.height - 1
            self.assertEqual(screen[last], "")
            self.assertEqual(screen[last - 1], "")
            self.assertEqual(screen[last - 2], "Strike any key to close...")
            self.assertEqual(screen[last - 4], "Finished.  Two Bitmaps Found & Repaired.")
            # It started on the row above the bottom one, over the last old line.
            first = screen.index(SEARCHING + "SPOT.PET")
            self.assertEqual(screen[first - 1], "old %d" % (self.height + 4))
            self.assertFalse(pane.cursor()[2])  # hidden while nothing is typed
            pane.send("C-c")  # Ctrl-C ends the key wait like any key
            status, _ = pane.ended()
            self.assertEqual(status, 0)
            self.assertEqual(pane.screen()[0], "")  # cleared
        self.assertEqual(sorted(os.listdir(folder)), [".pid", ".result", "SPO2.BMP", "SPOT.BMP", "SPOT.PET"])
        shutil.rmtree(folder)

    def test_the_line_holds_255_characters(self):
        with self.pane() as pane:
            pane.wait_for("directory):")
            pane.type("y" * 260)
            pane.wait_for("y" * 10)
            pane.send("Enter")
            pane.wait_for("File not found")
            screen = pane.screen()
            row = next(i for i, line in enumerate(screen) if line.startswith(SEARCHING.rstrip()))
            shown = "".join(line.ljust(self.width) for line in screen[row:row + 6])
            self.assertEqual(shown.split()[4:], ["y" * 255])  # after "Searching for bitmap(s) in:"
            self.assertEqual(pane.press_until_ended("k")[0], 53)

    def test_keys_that_end_the_key_wait(self):
        folder = sample_folder()
        for key in ("Enter", "Escape", "F1", "Left"):
            with self.subTest(key=key), self.pane(["SPOT.PET"], folder=folder) as pane:
                pane.wait_for("Strike any key to close...")
                os.kill(pane.pid, __import__("signal").SIGINT)  # Ctrl-Break: no end
                pane.settle(0.3)
                self.assertFalse(os.path.exists(pane.result))
                pane.send(key)
                self.assertEqual(pane.ended()[0], 0)
        shutil.rmtree(folder)

    def test_redirected_output_while_typing_at_the_terminal(self):
        # Standard output goes to a file; the terminal on standard input is
        # the screen, cleared at the start and at the end of the prompted path.
        folder = sample_folder()
        with self.pane(folder=folder, before="echo old screen;", redirect="> out") as pane:
            pane.wait_for_pid()
            pane.settle(0.3)
            pane.type("spot.pet")
            pane.wait_for("spot.pet")
            self.assertEqual(pane.screen()[0], "spot.pet")
            self.assertNotIn("old screen", pane.text())
            pane.send("Enter")
            pane.settle(0.3)
            pane.type("k")
            self.assertEqual(pane.ended()[0], 0)
            self.assertNotIn("spot.pet", pane.text())
        with open(os.path.join(folder, "out"), "rb") as f:
            out = f.read()
        self.assertTrue(out.startswith(b"Wexa Imager...\r\n"))
        self.assertIn(PROMPT.encode() + b"spot.pet\r\n\r\n" + SEARCHING.encode() + b"spot.pet\r\n",
                      out)
        self.assertTrue(out.endswith(b"Strike any key to close...\r\n"))
        self.assertIn("SPO2.BMP", os.listdir(folder))
        shutil.rmtree(folder)

    def test_a_key_typed_before_the_key_wait_ends_it_at_once(self):
        folder = sample_folder()
        with self.pane(["SPOT.PET"], folder=folder, before="sleep 1;") as pane:
            pane.type("z")  # typed ahead, while the program is not yet running
            status, modes = pane.ended()
            self.assertEqual(status, 0)
            self.assertNotIn("Strike any key to close...", pane.text())  # cleared at the end
        self.assertIn("SPO2.BMP", os.listdir(folder))
        shutil.rmtree(folder)

    def test_editing_keys_and_glyphs(self):
        with self.pane() as pane:
            pane.wait_for("directory):")
            pane.type("abcdef")
            pane.send("Left", "Left", "IC")
            pane.type("X")
            pane.send("Home", "DC", "End")
            pane.type("\x01\x02")
            pane.send("C-Left", "IC")
            pane.type("W")
            pane.send("End", "BSpace", "Escape")
            pane.wait_for("directory):")
            pane.settle(0.2)
            self.assertEqual(pane.screen()[7], PROMPT.rstrip())  # Esc erased the line
            pane.type("q\x1b.")  # ESC and a character together: Alt with it, nothing
            pane.settle(0.2)
            self.assertEqual(pane.screen()[7], PROMPT + "q")
            pane.send("Escape")  # ESC alone: Esc, then the characters
            pane.settle(0.2)
            pane.type(".zz")
            pane.settle(0.2)
            pane.type("ab\x01\x02\x7f")
            pane.send("Tab")
            pane.type("c")
            pane.wait_for("ab")
            line = self.rows_of(PROMPT + ".zzab\u263a  c")
            self.assertEqual(pane.screen()[7:7 + len(line)], line)
            pane.send("Enter")
            pane.wait_for("Bad file name")
            screen = pane.screen()
            self.assertIn(SEARCHING + ".zzab\u263a  c", screen)
            self.assertEqual(pane.press_until_ended("k")[0], 64)

    def test_a_long_line_runs_on_over_the_rows(self):
        with self.pane() as pane:
            pane.wait_for("directory):")
            first = self.width - len(PROMPT)
            typed = "x" * (first + self.width + 5)
            pane.type(typed)
            pane.wait_for("x" * 10)
            pane.settle(0.2)
            screen = pane.screen()
            self.assertEqual(screen[7], PROMPT + typed[:first])
            self.assertEqual(screen[8], typed[first:first + self.width])
            self.assertEqual(screen[9], typed[first + self.width:])
            self.assertEqual(pane.cursor()[:2], (10, 6))


class Console80x25(Console, unittest.TestCase):
    pass


class Console60x20(Console, unittest.TestCase):
    width = 60
    height = 20


if __name__ == "__main__":
    require_tmux()
    unittest.main()
