"""What the terminal layer does beyond keys: a resize at the prompt, the
terminal kinds that get plain lines or no colours, other character sets, and
every signal that ends the process."""

import os
import shutil
import signal
import time
import unittest

from pty_support import PtyRun, latin1_locale, require_pyte

PROMPT = "Wexa File (Include path if not in current directory): "


def typing(run, resize=None):
    """Types a name in two halves, with an optional resize between them;
    the screen after each step."""
    run.wait_for(PROMPT.rstrip())
    run.send(b"SPOT", pause=0.2)
    shown = []
    if resize:
        run.resize(*resize)
        run.pump(0.3)
        shown.append(run.screen.display[:])
    run.send(b"X.PET\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[3~", pause=0.3)
    shown.append(run.screen.display[:])
    return shown


def wrapping_at_once(raw, width):
    """The rows of plain output on a terminal whose cursor goes to the next
    row as soon as it writes the last column (automatic margins, no xenl)."""
    rows, row, column = [[]], 0, 0
    for c in raw.decode("utf-8"):
        if c == "\r":
            column = 0
        elif c == "\n":
            row += 1
        elif c == "\b":
            column = max(column - 1, 0)
        elif c >= " ":
            while len(rows[row]) <= column:
                rows[row].append(" ")
            rows[row][column] = c
            column += 1
            if column == width:
                row, column = row + 1, 0
        while len(rows) <= row:
            rows.append([])
    return ["".join(r).rstrip() for r in rows]


def wait_for_rows(run, shown, timeout=10):
    """Waits until shown(the screen's rows, without trailing blanks) holds."""
    end = time.monotonic() + timeout
    while True:
        run.pump(0.05)
        if shown([row.rstrip() for row in run.screen.display]):
            return
        if time.monotonic() > end:
            raise AssertionError("not shown:\n%s" % run.text())


class Resize(unittest.TestCase):

    def test_the_terminal_always_shows_the_model_clipped(self):
        with PtyRun() as control:
            full = typing(control)[0]
        with PtyRun() as run:
            typing(run, resize=(40, 20))
            # While small: the model's top left corner, in the model's place.
            small = run.screen.display[:]
            self.assertEqual(small, [row[:40] for row in full[:20]])
            # The cursor as near the model's as the terminal allows.
            self.assertEqual((run.screen.cursor.y, run.screen.cursor.x), (7, 39))
            run.resize(80, 25)
            run.pump(0.3)
            self.assertEqual(run.screen.display, full)
            self.assertEqual((run.screen.cursor.y, run.screen.cursor.x),
                             (7, len(PROMPT) + 4))
            run.send(b"\r")
            run.wait_for("Searching for bitmap(s) in: SPOT.PET")
            self.assertEqual(run.finish(), 0)
            self.assertTrue(run.mode_restored())

    def test_rows_shrunk_below_the_text_never_overprint(self):
        # Six rows, the prompt on the eighth: rows 3 to 8 show, the prompt
        # at the bottom; grown again, the top rows.
        with PtyRun() as control:
            full = typing(control)[0]
        with PtyRun() as run:
            run.wait_for(PROMPT.rstrip())
            run.resize(80, 6)
            run.pump(0.3)
            run.send(b"SPOTX.PET\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[3~", pause=0.3)
            self.assertEqual(run.screen.display, full[2:8])
            run.resize(80, 25)
            run.pump(0.3)
            self.assertEqual(run.screen.display, full)

    def test_a_short_window_keeps_the_prompt_in_view(self):
        # Shrunk to 9 rows after two "Redo from start", the prompt on row 14:
        # the rows up to it show, and follow it as the next line goes on;
        # grown again, the model from its top row.
        with PtyRun() as run:
            run.wait_for(PROMPT.rstrip())
            for n in range(2):
                run.send(b"a,b\r")
                wait_for_rows(run, lambda rows: rows.count("Redo from start") == n + 1
                              and rows[10 + 3 * n] == PROMPT.rstrip())
            full = [row.rstrip() for row in run.screen.display]
            self.assertEqual(full[13], PROMPT.rstrip())
            run.resize(80, 9)
            wait_for_rows(run, lambda rows: rows == full[5:14])
            self.assertEqual(run.screen.cursor.y, 8)
            run.send(b"SPOT")
            wait_for_rows(run, lambda rows: rows[8] == PROMPT + "SPOT")
            # Another "Redo from start" moves the view on with the prompt.
            run.send(b",x\r")
            wait_for_rows(run, lambda rows: rows[6:9] == ["", "Redo from start", PROMPT.rstrip()])
            run.resize(80, 25)
            wait_for_rows(run, lambda rows: rows[0] == full[0])
            rows = [row.rstrip() for row in run.screen.display]
            self.assertEqual(rows[:14], full[:13] + [PROMPT + "SPOT,x"])
            self.assertEqual(rows[14:17], ["", "Redo from start", PROMPT.rstrip()])
            run.send(b"SPOT.PET\r")
            run.wait_for("Strike any key to close...")
            self.assertEqual(run.finish(), 0)


class TerminalKinds(unittest.TestCase):

    def plain_run(self, term, env=None):
        with PtyRun(term=term, env=env) as run:
            run.wait_for("directory):")
            run.send(b"SPOTX\x7f.PET\r", pause=0.3)
            run.wait_for("Strike any key to close...")
            self.assertEqual(run.finish(), 0)
            self.assertTrue(run.mode_restored())
            return bytes(run.raw)

    def test_terminals_without_cursor_addressing_get_plain_lines(self):
        for term in ("dumb", None):
            with self.subTest(term=term):
                raw = self.plain_run(term)
                self.assertNotIn(b"\x1b", raw)
                text = raw.decode("utf-8")
                self.assertIn(PROMPT + "SPOTX\b \b.PET\r\n", text)
                self.assertIn("Searching for bitmap(s) in: SPOT.PET\r\n", text)
                self.assertEqual(text.count("SPOT.PET"), 1)

    def test_a_typed_line_past_the_width_wraps_once(self):
        # On a terminal that wraps as the last column is written (dumb's
        # entry says so) and on one that wraps at the next glyph (pyte).
        with PtyRun(term="dumb") as run:
            run.wait_for(PROMPT.rstrip())
            run.send(b"A" * 30, pause=0.3)
            shown = [run.text().split("\n"), wrapping_at_once(bytes(run.raw), 80)]
            run.send(b"\r")
            run.wait_for("File not found")
            run.finish()
        first = 80 - len(PROMPT)
        for rows in shown:
            row = rows.index(PROMPT + "A" * first)
            self.assertEqual(rows[row + 1], "A" * (30 - first))

    def test_colours_follow_the_terminal_and_no_color(self):
        xterm = self.plain_run("xterm-256color")
        self.assertIn(b"\x1b[37m\x1b[40m", xterm)
        self.assertIn(b"\x1b[?1h\x1b=", xterm)  # keypad mode
        no_colour = self.plain_run("xterm-256color", env={"NO_COLOR": "1"})
        self.assertNotIn(b"\x1b[37m", no_colour)
        self.assertNotIn(b"\x1b[40m", no_colour)
        vt100 = self.plain_run("vt100")
        self.assertNotIn(b"\x1b[37m", vt100)
        self.assertNotEqual(vt100, xterm)

    def test_a_terminal_without_an_entry_is_taken_as_xterm(self):
        raw = self.plain_run("no-such-terminal")
        self.assertIn(b"\x1b[?1h\x1b=", raw)
        self.assertIn(b"\x1b[1;24r", raw)
        with PtyRun(term="no-such-terminal") as run:
            run.wait_for(PROMPT.rstrip())
            run.send(b"SPOTX.PET\x1bOD\x1b[D\x1b[D\x1b[D\x1b[D\x1b[3~\r", pause=0.3)
            run.wait_for("Searching for bitmap(s) in: SPOT.PET")

    def test_without_background_colour_erase_cleared_cells_are_blanks(self):
        # GNU screen has no bce: the clear at the end is written as blanks in
        # the run's colours, never as an erase.
        # The erase that follows is the end's, in the terminal's colours.
        raw = self.plain_run("screen")
        clear = raw.rindex(b"\x1b[37m\x1b[40m")
        end = raw.rindex(b"\x1b[J")
        self.assertGreater(end, clear)
        self.assertIn(b" " * 80, raw[clear:end])
        self.assertIn(b"\x1b[m", raw[clear:end])  # sgr0 ahead of the erase
        self.assertNotIn(b"\x1b[J", raw[raw.index(b"Strike any key"):end])

    def test_the_end_leaves_the_terminals_own_colours(self):
        # pyte's default colours are not the run's light grey on black: after
        # the end every cell, and what is written after it, is in them, with
        # background colour erase (xterm) and without (GNU screen).
        cases = [("xterm-256color", []), ("screen", []), ("xterm-256color", ["SPOT.PET"])]
        for term, args in cases:
            with self.subTest(term=term, args=args):
                with PtyRun(args, term=term) as run:
                    if not args:
                        run.wait_for(PROMPT.rstrip())
                        run.send(b"SPOT.PET\r")
                    run.wait_for("Strike any key to close...")
                    self.assertEqual(run.screen.buffer[0][0].bg, "black")
                    self.assertEqual(run.finish(), 0)
                    os.write(run.slave, b"after\r\n")
                    run.wait_for("after")
                    self.assertEqual(run.text().strip(), "after")
                    colours = {(cell.fg, cell.bg) for row in range(run.screen.lines)
                               for cell in run.screen.buffer[row].values()}
                    self.assertEqual(colours, {("default", "default")})

    def test_glyphs_in_the_locales_character_set(self):
        # Typed in the locale's set, shown in it: é, a box line, a square and
        # £ in UTF-8; é and £ in Latin-1, where ø has no code page 437 code
        # and its substitute's glyph a stand-in; in the C locale each byte is
        # a character, code page 437's é, box line, square and £ shown as
        # their ASCII stand-ins.
        cases = [("C.UTF-8", "é│■£".encode(), "é│■£".encode(), {}),
                 ("C", b"\x82\xb3\xfe\x9c", b"e|#L", {})]
        latin1 = latin1_locale()
        if latin1 is not None:
            cases.append(("en_US.ISO-8859-1", b"\xe9\xa3\xf8", b"\xe9\xa3>", latin1))
        else:
            print("no ISO-8859-1 locale could be made (locales): that case is skipped")
        for lang, typed, expected, extra in cases:
            with self.subTest(lang=lang):
                with PtyRun(env=dict(extra, LANG=lang, LC_ALL=lang)) as run:
                    run.wait_for(PROMPT.rstrip())
                    run.send(typed, pause=0.3)
                    self.assertIn(expected, run.raw)
                    if lang == "C":
                        self.assertFalse(any(b > 127 for b in run.raw), run.raw[-200:])


class TypedNames(unittest.TestCase):

    def run_typed(self, env, typed, name):
        """Types a name at the prompt, with the sample placed under name
        (bytes); the raw output, the prompt row and the folder's names."""
        with PtyRun(env=env) as run:
            shutil.copy(os.path.join(run.folder, "SPOT.PET"),
                        os.path.join(os.fsencode(run.folder), name))
            os.remove(os.path.join(run.folder, "SPOT.PET"))
            run.wait_for(PROMPT.rstrip())
            run.send(typed, pause=0.3)
            row = run.screen.display[7].rstrip()
            run.send(b"\r")
            run.wait_for("Strike any key")
            self.assertEqual(run.finish(), 0)
            return run.raw, row, sorted(os.listdir(os.fsencode(run.folder)))

    def test_a_typed_name_is_its_characters(self):
        # é is one character at the prompt and in the names: é.BMP, and 2.BMP
        # from what is left of é.pet less five characters.
        raw, row, names = self.run_typed({"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"},
                                         "é.pet".encode(), "é.pet".encode())
        self.assertEqual(row, PROMPT + "é.pet")
        self.assertIn("Searching for bitmap(s) in: é.pet".encode(), raw)
        self.assertEqual(names, [b"2.BMP", "é.BMP".encode(), "é.pet".encode()])
        latin1 = latin1_locale()
        if latin1 is None:
            print("no ISO-8859-1 locale could be made (locales): that case is skipped")
            return
        raw, _, names = self.run_typed(latin1, b"\xe9.pet", b"\xe9.pet")
        self.assertIn(b"\xe9.pet", raw)
        self.assertEqual(names, [b"2.BMP", b"\xe9.BMP", b"\xe9.pet"])

    def test_in_the_c_locale_each_byte_is_a_character(self):
        # As before: é's two UTF-8 bytes are two keys, shown as two glyphs,
        # and the second name keeps the first of them.
        raw, row, names = self.run_typed({"LANG": "C", "LC_ALL": "C"}, "é.pet".encode(),
                                         "é.pet".encode())
        self.assertEqual(row, PROMPT + "+-.pet")
        self.assertEqual(names, [b"\xc3" b"2.BMP", "é.BMP".encode(), "é.pet".encode()])


class Signals(unittest.TestCase):

    def test_each_fatal_signal_puts_the_terminal_back(self):
        for number in (signal.SIGTERM, signal.SIGUSR1, signal.SIGALRM, signal.SIGHUP,
                       signal.SIGRTMIN + 2):
            with self.subTest(signal=number):
                with PtyRun() as run:
                    run.wait_for(PROMPT.rstrip())
                    run.send(b"SPOT", pause=0.2)
                    run.process.send_signal(number)
                    run.process.wait(10)
                    run.pump(0.2)
                    self.assertEqual(run.process.returncode, -number)
                    self.assertTrue(run.mode_restored())
                    self.assertTrue(run.raw.endswith(b"\x1b[?25h\x1b[8;59H"), run.raw[-60:])

    def test_a_signal_ignored_at_start_stays_ignored(self):
        with PtyRun(ignored=(signal.SIGUSR1,)) as run:
            run.wait_for(PROMPT.rstrip())
            run.process.send_signal(signal.SIGUSR1)
            run.pump(0.3)
            self.assertIsNone(run.process.poll())


if __name__ == "__main__":
    require_pyte()
    unittest.main()
