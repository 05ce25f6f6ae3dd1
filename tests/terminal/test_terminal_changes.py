"""What the terminal layer does beyond keys: a resize at the prompt, the
terminal kinds that get plain lines or no colours, other character sets, and
every signal that ends the process."""

import os
import shutil
import signal
import subprocess
import tempfile
import unittest

from pty_support import PtyRun, require_pyte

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
        with PtyRun() as control:
            full = typing(control)[0]
        with PtyRun() as run:
            run.wait_for(PROMPT.rstrip())
            run.resize(80, 6)
            run.pump(0.3)
            run.send(b"SPOTX.PET\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[3~", pause=0.3)
            self.assertEqual(run.screen.display, full[:6])
            run.resize(80, 25)
            run.pump(0.3)
            self.assertEqual(run.screen.display, full)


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
        raw = self.plain_run("screen")
        clear = raw.rindex(b"\x1b[37m\x1b[40m")
        self.assertIn(b" " * 80, raw[clear:])
        self.assertNotIn(b"\x1b[J", raw[raw.index(b"Strike any key"):])

    def test_glyphs_in_the_locales_character_set(self):
        typed = b"\x82\xb3\xfe\x9c"  # é, a box line, a square and £ in code page 437
        cases = [("C.UTF-8", "é│■£".encode(), {}), ("C", b"e|#L", {})]
        locales = tempfile.mkdtemp(prefix="wexa-locale-")
        self.addCleanup(shutil.rmtree, locales, True)
        made = subprocess.run(["localedef", "-i", "en_US", "-f", "ISO-8859-1",
                               os.path.join(locales, "en_US.ISO-8859-1")],
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=60, check=False) \
            if shutil.which("localedef") else None
        if made is not None and made.returncode == 0:
            # Latin-1 has é and £; the box line and the square get stand-ins.
            cases.append(("en_US.ISO-8859-1", b"\xe9|#\xa3", {"LOCPATH": locales}))
        else:
            print("no ISO-8859-1 locale could be made (locales): that case is skipped")
        for lang, expected, extra in cases:
            with self.subTest(lang=lang):
                with PtyRun(env=dict(extra, LANG=lang, LC_ALL=lang)) as run:
                    run.wait_for(PROMPT.rstrip())
                    run.send(typed, pause=0.3)
                    self.assertIn(expected, run.raw)
                    if lang == "C":
                        self.assertFalse(any(b > 127 for b in run.raw), run.raw[-200:])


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
