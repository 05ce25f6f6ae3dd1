"""The DOS program on DOSBox's text screen, with keys from the BIOS buffer.

KEYS.COM types keys: some ahead of the program, the rest one at a time,
each when the program asks for a key and none is waiting; it can also take
a snapshot of the screen at such a moment. SCREEN.COM saves the snapshots
and the screen left after the program.
"""

import os
import unittest
from concurrent.futures import ThreadPoolExecutor

from dosbox_support import Session, skip_unless_ready

ENTER, ESC, BACKSPACE = 0x1C0D, 0x011B, 0x0E08
CTRL_C, CTRL_BREAK = 0x2E03, 0x0000
F1, LEFT, HOME, DEL, END = 0x3B00, 0x4B00, 0x4700, 0x5300, 0x4F00
GREY_RIGHT = 0x4DE0  # the enhanced keyboard's grey arrow: E0h, not 0
SNAPSHOT = 0xFFFE

PROMPT = "Wexa File (Include path if not in current directory): "
BANNER = ["Wexa Imager...", "", "",
          "Made by the wexaimgr developers.",
          "", "", ""]
TWO_FOUND = ["One Bitmap Found...Reading...", "2nd Bitmap Found...Reading...", "", "", "",
             "Finished.  Two Bitmaps Found & Repaired.", "", "Strike any key to close..."]
REPORT_AT = " in module WEXAIMGR at address 0EB3:"


def typed(text):
    return [ord(c) for c in text]


def run(ahead=(), later=(), args="", before=(), snapshots=1, **options):
    with Session() as session:
        lines = ["cls"] + list(before) + session.keys(ahead, later)
        screens = [f"snap{n}" for n in range(1, snapshots + 1)] + ["end"]
        return session.run(args, stdin=None, stdout=False, before=lines, screens=screens,
                           **options)


def padded(lines, rows=25):
    return lines + [""] * (rows - len(lines))


class PromptedRun(unittest.TestCase):
    def test_typed_name_after_redo_from_start_then_key_wait_and_final_clear(self):
        outcome = run(ahead=typed("A,B.PET") + [ENTER],
                      later=typed("spot.pet") + [ENTER, SNAPSHOT, ord("x")])
        self.assertEqual(outcome.status, 0)
        self.assertEqual(sorted(outcome.files), ["SPO2.BMP", "SPOT.BMP", "SPOT.PET"])
        wait = outcome.screens["snap1"]
        self.assertEqual(wait.lines(), padded(
            BANNER + [PROMPT + "A,B.PET", "", "Redo from start", PROMPT + "spot.pet", "",
                      "Searching for bitmap(s) in: spot.pet", ""] + TWO_FOUND))
        self.assertEqual(wait.cursor, (23, 1))
        self.assertTrue(wait.cursor_hidden())
        self.assertEqual(wait.attributes(), {0x07})
        end = outcome.screens["end"]
        self.assertEqual(end.lines(), padded([]))
        self.assertEqual(end.attributes(), {0x07})
        self.assertEqual(end.cursor, (1, 1))
        self.assertFalse(end.cursor_hidden())
        self.assertEqual((end.keys_delivered, end.keys_total, end.waiting_keys), (10, 10, []))

    def test_rows_scroll_and_the_bottom_row_stays_blank(self):
        redo = typed("A,B") + [ENTER]
        outcome = run(later=redo * 5 + typed("SPOT.PET") + [ENTER, SNAPSHOT, ord("x")])
        transcript = (BANNER + [PROMPT + "A,B", "", "Redo from start"] * 5
                      + [PROMPT + "SPOT.PET", "", "Searching for bitmap(s) in: SPOT.PET", ""]
                      + TWO_FOUND + [""])
        wait = outcome.screens["snap1"]
        # Rows 1 to 24 have scrolled; row 25 never holds anything.
        self.assertEqual(wait.lines(), transcript[-24:] + [""])
        self.assertEqual(wait.cursor, (24, 1))

    def test_editing_keys_reach_the_line(self):
        keys = typed("SPOTX.PEX") + [BACKSPACE] + typed("T") + [HOME] + [GREY_RIGHT] * 4 + [DEL]
        outcome = run(later=keys + [END, ENTER, SNAPSHOT, ord("x")])
        self.assertEqual(outcome.status, 0)
        self.assertIn(PROMPT + "SPOT.PET", outcome.screens["snap1"].lines())
        self.assertEqual(sorted(outcome.files), ["SPO2.BMP", "SPOT.BMP", "SPOT.PET"])

    def test_the_line_holds_255_characters(self):
        outcome = run(later=typed("a" * 256) + [SNAPSHOT, ENTER, SNAPSHOT, ord("x")], snapshots=2)
        typing = outcome.screens["snap1"]
        rows = typing.lines()
        self.assertEqual(rows[7], PROMPT + "a" * 26)
        self.assertEqual(rows[8:11], ["a" * 80, "a" * 80, "a" * 69])
        self.assertEqual(typing.cursor, (11, 70))
        self.assertFalse(typing.cursor_hidden())
        report = outcome.screens["snap2"].lines()
        self.assertEqual(report[11:18], ["", "Searching for bitmap(s) in:", "a" * 80, "a" * 80,
                                         "a" * 80, "a" * 15, ""])
        self.assertTrue(report[19].startswith("File not found" + REPORT_AT), report)
        self.assertEqual(report[20:22], ["", "Hit any key to return to system"])


class KeyWait(unittest.TestCase):
    def test_keys_that_end_the_wait(self):
        keys = {"Enter": ENTER, "Esc": ESC, "Ctrl-C": CTRL_C, "F1": F1, "Left": LEFT,
                "letter": ord("q")}

        def one(key):
            return run(args="SPOT.PET", later=[SNAPSHOT, key])

        with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            outcomes = list(pool.map(one, keys.values()))
        for name, outcome in zip(keys, outcomes):
            with self.subTest(key=name):
                self.assertEqual(outcome.status, 0)
                end = outcome.screens["end"]
                self.assertEqual((end.keys_delivered, end.waiting_keys), (1, []))
                self.assertEqual(end.lines(), padded([]))

    def test_ctrl_break_does_not_end_it(self):
        outcome = run(args="SPOT.PET", later=[SNAPSHOT, CTRL_BREAK, SNAPSHOT, ord("x")],
                      snapshots=2)
        self.assertEqual(outcome.status, 0)
        # The second snapshot was taken: the wait asked for a key again.
        self.assertEqual(outcome.screens["snap2"].lines(), outcome.screens["snap1"].lines())
        self.assertEqual(outcome.screens["end"].keys_delivered, 2)

    def test_a_key_typed_during_the_search_ends_it_at_once(self):
        outcome = run(args="SPOT.PET", ahead=[ord("x")], snapshots=0)
        self.assertEqual(outcome.status, 0)
        self.assertEqual(outcome.screens["end"].waiting_keys, [])
        self.assertEqual(outcome.screens["end"].lines(), padded([]))

    def test_command_tail_clears_nothing_before_the_run(self):
        outcome = run(args="spot.pet", before=["echo marker"], later=[SNAPSHOT, ord("x")])
        self.assertEqual(outcome.screens["snap1"].lines(), padded(
            ["marker", "Searching for bitmap(s) in: SPOT.PET", ""] + TWO_FOUND))


class StopsAtTheConsole(unittest.TestCase):
    def test_error_stop_discards_keys_typed_ahead_and_waits_for_one(self):
        outcome = run(ahead=typed("ABCD") + [ENTER, ord("q"), ord("q")], later=[SNAPSHOT, ord("x")])
        self.assertEqual(outcome.status, 5)
        rows = outcome.screens["snap1"].lines()
        self.assertEqual(rows[7:10], [PROMPT + "ABCD", "", ""])
        self.assertTrue(rows[10].startswith("Illegal function call" + REPORT_AT), rows)
        self.assertEqual(rows[11:13], ["", "Hit any key to return to system"])
        end = outcome.screens["end"]
        # No final clear after a stop; the key prompt's line end is there.
        self.assertEqual(end.lines(), rows)
        self.assertEqual(end.cursor, (14, 1))
        self.assertEqual((end.keys_delivered, end.waiting_keys), (1, []))
        self.assertFalse(end.cursor_hidden())

    def test_an_extended_key_ends_the_key_prompt_whole(self):
        # F1 comes through DOS as 0 and its scan code: both are taken, so
        # nothing is left for the command interpreter.
        outcome = run(ahead=typed("ABCD") + [ENTER], later=[SNAPSHOT, F1])
        self.assertEqual(outcome.status, 5)
        end = outcome.screens["end"]
        self.assertEqual((end.keys_delivered, end.waiting_keys), (1, []))
        self.assertFalse(end.dos_input_waiting)

    def test_break_keys_while_typing(self):
        for name, key in (("Ctrl-C", CTRL_C), ("Ctrl-Break", CTRL_BREAK)):
            with self.subTest(key=name):
                outcome = run(ahead=typed("SPO") + [key], later=[SNAPSHOT, ord("x")])
                self.assertEqual(outcome.status, 130)
                rows = outcome.screens["snap1"].lines()
                self.assertEqual(rows[7:10], [PROMPT + "SPO*Break*",
                                              "Hit any key to return to system", ""])
                self.assertEqual(sorted(outcome.files), ["SPOT.PET"])

    def test_version_refusal_leaves_the_screen(self):
        outcome = run(args="SPOT.PET", before=["echo marker"], version=(2, 0), snapshots=0)
        self.assertEqual(outcome.status, 1)
        self.assertEqual(outcome.screens["end"].lines(),
                         padded(["marker", "", "Requires DOS 2.10 or later"]))


if __name__ == "__main__":
    skip_unless_ready()
    unittest.main()
