"""The clears of a run at a terminal that keeps no cleared screen (tmux with
scroll-on-clear off): the rows in use go into the scrollback, and the screen
ends blank with the cursor at its top left."""

import os
import shutil
import tempfile
import unittest

from tmux_support import SAMPLE, Pane, require_tmux

BEFORE = "echo SHELL-LINE-1; echo SHELL-LINE-2;"


class Scrollback(unittest.TestCase):
    def pane(self, args=(), before=BEFORE):
        folder = tempfile.mkdtemp(prefix="wexa-tmux-")
        self.addCleanup(shutil.rmtree, folder, True)
        shutil.copy(SAMPLE, os.path.join(folder, "SPOT.PET"))
        pane = Pane(args, folder=folder, before=before)
        self.addCleanup(pane.close)
        pane.tmux("set-option", "-g", "scroll-on-clear", "off")
        return pane

    def history(self, pane):
        return pane.tmux("capture-pane", "-p", "-S", "-", "-E", "-1")

    def assert_blank_at_top_left(self, pane):
        self.assertEqual([row for row in pane.screen() if row.strip()], [])
        self.assertEqual(pane.cursor()[:2], (1, 1))

    def test_the_final_clear_keeps_the_run_and_the_shell_before_it(self):
        pane = self.pane(["SPOT.PET"])
        pane.wait_for("Strike any key to close...")
        status, _ = pane.press_until_ended()
        self.assertEqual(status, 0)
        history = self.history(pane)
        for line in ("SHELL-LINE-1", "SHELL-LINE-2", "Searching for bitmap(s) in: SPOT.PET",
                     "Finished.  Two Bitmaps Found & Repaired.", "Strike any key to close..."):
            self.assertIn(line, history)
        self.assertLess(history.index("SHELL-LINE-2"), history.index("Searching"))
        self.assert_blank_at_top_left(pane)

    def test_lines_scrolled_off_a_full_terminal_are_kept_too(self):
        # The shell has filled the screen: the run starts on its last
        # printing row (the empty line there is written over) and every line
        # it prints scrolls the screen.
        pane = self.pane(["SPOT.PET"], before="seq 1 40; echo;")
        pane.wait_for("Strike any key to close...")
        status, _ = pane.press_until_ended()
        self.assertEqual(status, 0)
        history = self.history(pane).split("\n")
        shell = [line for line in history if line.isdigit()]
        self.assertEqual(shell, [str(n) for n in range(1, 41)])
        for line in ("Searching for bitmap(s) in: SPOT.PET", "One Bitmap Found...Reading...",
                     "Finished.  Two Bitmaps Found & Repaired.", "Strike any key to close..."):
            self.assertEqual(history.count(line), 1, line)
        self.assertLess(history.index("40"), history.index("Searching for bitmap(s) in: SPOT.PET"))
        self.assert_blank_at_top_left(pane)

    def test_the_clear_before_the_prompt_keeps_the_shell_lines(self):
        pane = self.pane()
        screen = pane.wait_for("directory):")
        self.assertEqual(screen.split("\n")[0], "Wexa Imager...")
        self.assertIn("SHELL-LINE-2", self.history(pane))
        pane.type("exit")
        pane.send("Enter")
        pane.wait_for("Strike any key to close...")
        status, _ = pane.press_until_ended()
        self.assertEqual(status, 0)
        history = self.history(pane)
        self.assertLess(history.index("SHELL-LINE-2"), history.index("Wexa Imager..."))
        self.assertIn("directory): exit", history)
        self.assert_blank_at_top_left(pane)


if __name__ == "__main__":
    require_tmux()
    unittest.main()
