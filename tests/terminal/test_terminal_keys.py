"""The line editor at each common terminal, typed with that terminal's own
key sequences (its terminfo entry, and what it sends that the entry does not
list), read back from a terminal emulator library's screen."""

import os
import unittest

from pty_support import PtyRun, require_pyte, terminfo_strings

PROMPT = "Wexa File (Include path if not in current directory): "
SEARCHING = "Searching for bitmap(s) in: "

KEY_NAMES = ["khome", "kend", "kcub1", "kcuf1", "kdch1", "kich1", "kbs", "kcuu1", "kcud1", "kpp",
             "knp", "kf1", "kf5", "kf13", "kf14", "kf25", "kcbt", "kHOM", "kEND", "kDC", "kIC",
             "kLFT", "kRIT", "kLFT5", "kRIT5", "kEND5", "kel", "smkx", "rmkx"]

# What terminals send that their entries do not list.
EXTRA = {
    "rxvt-unicode": {"kLFT5": b"\x1bOd", "kRIT5": b"\x1bOc", "kEND5": b"\x1b[8^",
                     "shifted F11": b"\x1b[23$", "Alt-Left": b"\x1b\x1b[D"},
    "st-256color": {"kdch1 without keypad mode": b"\x1b[P", "kich1 without keypad mode": b"\x1b[4h",
                    "kEND5": b"\x1b[1;5F", "kEND5 without keypad mode": b"\x1b[J",
                    "kLFT5": b"\x1b[1;5D", "kRIT5": b"\x1b[1;5C"},
    "linux": {"kcbt": b"\x1b\t"},
    "xterm-256color": {"Alt-Left": b"\x1b[1;3D", "Ctrl-Alt-End": b"\x1b[1;7F",
                       "Ctrl-Alt-Left": b"\x1b[1;7D"},
    "putty": {"Alt-Left": b"\x1b\x1b[D", "kLFT5": b"\x1b[D", "kRIT5": b"\x1b[C"},
    "vt220": {"khome": b"\x1b[1~", "kend": b"\x1b[4~"},  # Find and Select
}

# Alt as every one of them sends it: ESC ahead of the key.
ALT = {"Ctrl-Alt-A": b"\x1b\x01", "Alt-minus": b"\x1b-", "Alt-period": b"\x1b.",
       "Alt-e-acute": "\x1b\u00e9".encode()}

TERMINALS = ["xterm-256color", "rxvt-unicode", "st-256color", "linux", "screen", "tmux-256color",
             "putty", "vt220"]


class Keys(unittest.TestCase):

    def keys(self, term):
        keys = terminfo_strings(term, KEY_NAMES)
        if keys is None:
            self.skipTest("no terminfo entry %s (ncurses-term)" % term)
        keys.setdefault("kbs", b"\x7f")
        keys.update(ALT)
        keys.update(EXTRA.get(term, {}))
        return keys

    def typed(self, term, script, bells=None):
        """The name the program took after the script and Enter."""
        with PtyRun(term=term) as run:
            run.wait_for(PROMPT.rstrip())
            for part in script:
                run.send(part, pause=0.08)
            run.send(b"\r")
            shown = run.wait_for(SEARCHING)
            line = [row for row in shown.split("\n") if row.startswith(SEARCHING)][0]
            status = run.finish()
            self.assertIsNotNone(status, shown)
            self.assertTrue(run.mode_restored())
            if bells is not None:
                self.assertEqual(run.raw.count(b"\a"), bells)
            return line[len(SEARCHING):], run.raw

    def test_editing_keys_act_as_at_the_pc(self):
        for term in TERMINALS:
            with self.subTest(term=term):
                k = self.keys(term)
                # ABCD EFGH; Home Del: BCD EFGH; End Left Left Backspace:
                # BCD EGH; Ins Z: BCD EZGH; Right: behind G.
                script = [b"ABCD EFGH", k["khome"], k["kdch1"], k["kend"], k["kcub1"],
                          k["kcub1"], k["kbs"], k["kich1"], b"Z", k["kcuf1"], b"."]
                name, raw = self.typed(term, script)
                self.assertEqual(name, "BCD EZG.H")
                if "smkx" in k:
                    self.assertIn(k["smkx"], raw)
                    self.assertTrue(raw.rstrip(b"\x1b[0123456789;H").endswith(k["rmkx"])
                                    or k["rmkx"] in raw[-64:], raw[-64:])

    def test_shifted_keys_act_as_the_key_alone(self):
        # Each plain key of the editing script in turn replaced by a shifted
        # form: as many runs as the most forms one key has.
        shifted = {"khome": ["kHOM"], "kend": ["kEND"], "kcub1": ["kLFT"], "kcuf1": ["kRIT"],
                   "kdch1": ["kDC", "kdch1 without keypad mode"],
                   "kich1": ["kIC", "kich1 without keypad mode"]}
        for term in TERMINALS:
            k = self.keys(term)
            forms = {plain: [name for name in names if name in k]
                     for plain, names in shifted.items()}
            for run in range(max(len(names) for names in forms.values())):
                used = {plain: names[run] for plain, names in forms.items() if run < len(names)}
                if not used:
                    continue
                with self.subTest(term=term, keys=sorted(used.values())):
                    plain_keys = ["khome", "kdch1", "kend", "kcub1", "kcub1", "kbs", "kich1",
                                  "kcuf1"]
                    parts = [b"ABCD EFGH"] + [k[used.get(n, n)] for n in plain_keys[:7]]
                    parts += [b"Z", k[used.get("kcuf1", "kcuf1")], b"."]
                    name, _ = self.typed(term, parts)
                    self.assertEqual(name, "BCD EZG.H")

    def test_ctrl_keys_move_by_words_and_cut(self):
        for term in TERMINALS:
            k = self.keys(term)
            for name in ("kLFT5", "kRIT5", "kEND5", "kEND5 without keypad mode"):
                if name not in k:
                    continue
                with self.subTest(term=term, key=name):
                    if name == "kLFT5":
                        script = [b"AB CD", k[name], b"X"]
                        expected = "AB XD"
                    elif name == "kRIT5":
                        script = [b"AB CD", k["khome"], k[name], b"X"]
                        expected = "AB XD"
                    else:
                        script = [b"ABCDE FG", k["kcub1"], k["kcub1"], k["kcub1"], k[name]]
                        expected = "ABCDE"
                    typed, _ = self.typed(term, script)
                    self.assertEqual(typed, expected)

    def test_keys_without_a_use_beep_and_change_nothing(self):
        for term in TERMINALS:
            k = self.keys(term)
            beeping = [n for n in ("kcuu1", "kcud1", "kpp", "knp", "kf13", "kf14", "kf25", "kcbt",
                                   "shifted F11", "Ctrl-Alt-A") if n in k]
            # F1 to F12 alone do nothing; Alt with an arrow or with a key
            # that is no letter or digit is no PC keystroke, nor is Ctrl-Alt
            # with a cursor key, where Alt wins.
            silent = [n for n in ("kf1", "kf5", "Alt-Left", "Alt-minus", "Alt-period",
                                  "Alt-e-acute", "Ctrl-Alt-End", "Ctrl-Alt-Left") if n in k]
            with self.subTest(term=term):
                script = [b"ABCDE"] + [k[n] for n in beeping + silent] + [b"F"]
                typed, raw = self.typed(term, script, bells=len(beeping))
                self.assertEqual(typed, "ABCDEF", (beeping, silent))

    def test_line_feed_is_enter(self):
        # Ctrl-J, and the keypad Enter of terminals that send a line feed
        # (alacritty), end the line as Enter does.
        with PtyRun() as run:
            run.wait_for(PROMPT.rstrip())
            run.send(b"SPOT.PET")
            run.wait_for(PROMPT + "SPOT.PET")
            run.send(b"\n")
            run.wait_for("Strike any key to close...")
            self.assertIn(SEARCHING + "SPOT.PET", run.text())
            self.assertNotIn("\u25d9", run.text())  # the glyph of 10
            self.assertEqual(run.finish(), 0)
            self.assertEqual(sorted(os.listdir(run.folder)), ["SPO2.BMP", "SPOT.BMP", "SPOT.PET"])

    def test_a_sequence_split_across_a_slow_link_is_one_key(self):
        with PtyRun() as run:
            run.wait_for(PROMPT.rstrip())
            run.send(b"ABCDE")
            # Once ESC [ or ESC O has come, the rest may come 300 ms later.
            run.send(b"\x1b[", pause=0.3)
            run.send(b"D", pause=0.1)
            run.send(b"\x1bO", pause=0.3)
            run.send(b"D", pause=0.1)
            run.send(b"X\r")
            run.wait_for(SEARCHING)
            self.assertIn(SEARCHING + "ABCXE", run.text())
            run.finish()


if __name__ == "__main__":
    require_pyte()
    unittest.main()
