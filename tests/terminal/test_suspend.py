"""A stop and a resume, a resize, and GNU screen, at a real terminal: the program runs
from an interactive bash (job control) in a private tmux server, is stopped
from outside (SIGTSTP, SIGTTIN, SIGTTOU) or by the terminal in the background
and brought back with fg, or its window is shrunk and grown back."""

import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from tmux_support import PROGRAM, SAMPLE, require_tmux, wait_for_file

PROMPT = "Wexa File (Include path if not in current directory): "


class Shell:
    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="wexa-suspend-")
        shutil.copy(SAMPLE, os.path.join(self.folder, "SPOT.PET"))
        self.server = "wexa-suspend-%d-%d" % (os.getpid(), int(time.monotonic() * 1e6) % 10**9)
        self.tmux("new-session", "-d", "-x", "80", "-y", "25", "-c", self.folder, "env",
                  "TERM=xterm", "PS1=$ ", "LANG=C.UTF-8", "bash", "--norc", "--noprofile", "-i")
        self.shell_pid = int(self.tmux("display", "-p", "#{pane_pid}").strip())

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.server, "-f", "/dev/null"] + list(args),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=10,
                              stdin=subprocess.DEVNULL, check=False).stdout.decode("utf-8",
                                                                                    "replace")

    def line(self, text):
        self.tmux("send-keys", "-l", text)
        self.tmux("send-keys", "Enter")

    def text(self):
        return self.tmux("capture-pane", "-p")

    def wait_for(self, text, timeout=10):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if text in self.text():
                return self.text()
            time.sleep(0.05)
        raise AssertionError("%r not on the screen:\n%s" % (text, self.text()))

    def wait_until(self, shown, what, timeout=10):
        """Waits until shown(screen text) holds."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if shown(self.text()):
                return
            time.sleep(0.05)
        raise AssertionError("not %s:\n%s" % (what, self.text()))

    def wait_file(self, name, timeout=10):
        return wait_for_file(os.path.join(self.folder, name), timeout, self.text)

    def program_pid(self):
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                if int(fields[1]) == self.shell_pid and os.readlink(
                        "/proc/%s/exe" % entry) == os.path.realpath(PROGRAM):
                    return int(entry)
            except OSError:
                continue
        raise AssertionError("the program is not running")

    def state(self, pid):
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]

    def modes(self):
        """Keypad mode and the scrolling region, which the shell never puts
        back itself."""
        return self.tmux("display", "-p", "#{keypad_cursor_flag} #{keypad_flag} "
                         "#{scroll_region_upper} #{scroll_region_lower}").strip()

    def wait_stopped(self, pid, timeout=10):
        end = time.monotonic() + timeout
        while self.state(pid) != "T":
            if time.monotonic() > end:
                raise AssertionError("the program did not stop:\n%s" % self.text())
            time.sleep(0.05)

    def cursor_visible(self):
        return self.tmux("display", "-p", "#{cursor_flag}").strip() == "1"

    def close(self):
        self.tmux("kill-server")
        shutil.rmtree(self.folder, ignore_errors=True)


class Suspend(unittest.TestCase):

    def close_and_check_terminal(self, shell, pid):
        """Closes the program at its last prompt; the terminal's modes are
        those from before it ran, and the cursor shows."""
        time.sleep(0.7)
        shell.tmux("send-keys", "-l", "q")
        end = time.monotonic() + 10
        while os.path.exists("/proc/%d" % pid) and time.monotonic() < end:
            time.sleep(0.05)
        shell.line("stty -g > after")
        self.assertEqual(shell.wait_file("after"), shell.wait_file("before"))
        self.assertTrue(shell.cursor_visible())

    def stop_and_resume(self, stop, settings=""):
        """Types SPOT at the prompt, stops the program with stop(shell, pid),
        checks the terminal while stopped, brings it back with fg and ends
        the run through the editor; settings are shell commands run first."""
        shell = Shell()
        try:
            shell.wait_for("$")
            shell.line("%sstty -g > before" % settings)
            shell.wait_file("before")
            modes = shell.modes()
            shell.line("clear; %s" % PROGRAM)
            shell.wait_for(PROMPT.rstrip())
            shell.tmux("send-keys", "-l", "SPOT")
            shell.wait_for(PROMPT + "SPOT")
            pid = shell.program_pid()
            stop(shell, pid)
            shell.wait_stopped(pid)
            self.assertEqual(shell.modes(), modes)
            self.assertTrue(shell.cursor_visible())
            shell.line("stty -g > during")
            self.assertEqual(shell.wait_file("during"), shell.wait_file("before"))
            shell.line("fg")
            # The screen is the model again: the prompt and what was typed.
            shell.wait_until(lambda text: "Stopped" not in text, "the redrawn screen")
            screen = shell.text().split("\n")
            self.assertEqual(screen[7], PROMPT + "SPOT")
            # Raw mode is back: keys are not echoed twice and Enter ends the line.
            shell.tmux("send-keys", "-l", ".PET")
            shell.tmux("send-keys", "Enter")
            shell.wait_for("Strike any key to close...")
            self.assertIn("Searching for bitmap(s) in: SPOT.PET", shell.text())
            self.close_and_check_terminal(shell, pid)
        finally:
            shell.close()

    def test_stop_and_resume_at_the_prompt(self):
        # A stop from outside, and the stops a job gets at the terminal,
        # sent from outside while it is in the foreground.
        for stop in (signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU):
            with self.subTest(stop=stop.name):
                self.stop_and_resume(lambda shell, pid, stop=stop: os.kill(pid, stop))

    def test_the_suspend_character_stops_it(self):
        # The terminal's suspend character, Ctrl-Z at a shell, and another
        # one stty gives it: the stop a terminal user expects.
        self.stop_and_resume(lambda shell, pid: shell.tmux("send-keys", "C-z"))
        self.stop_and_resume(lambda shell, pid: shell.tmux("send-keys", "C-x"),
                             settings="stty susp ^X; ")

    def test_without_a_suspend_character_ctrl_z_is_a_keystroke(self):
        shell = Shell()
        try:
            shell.wait_for("$")
            shell.line("stty susp undef; clear; %s" % PROGRAM)
            shell.wait_for(PROMPT.rstrip())
            shell.tmux("send-keys", "-l", "SPOT")
            shell.tmux("send-keys", "C-z")
            # Ctrl-Z shows as its glyph in the name, and the run goes on.
            shell.wait_for(PROMPT + "SPOT\u2192")
            pid = shell.program_pid()
            self.assertIn(shell.state(pid), ("R", "S"))
            shell.tmux("send-keys", "BSpace")
            shell.tmux("send-keys", "-l", ".PET")
            shell.tmux("send-keys", "Enter")
            shell.wait_for("Strike any key to close...")
            self.assertIn("Searching for bitmap(s) in: SPOT.PET", shell.text())
        finally:
            shell.close()

    def test_resumed_in_the_background_stops_at_the_terminal(self):
        # bg lets it go on in the background, where taking the terminal
        # back stops it: the terminal stays as found until fg.
        def stop_then_bg(shell, pid):
            os.kill(pid, signal.SIGTSTP)
            shell.wait_for("Stopped")
            shell.line("bg")
            shell.wait_for("&")
            time.sleep(0.3)
        self.stop_and_resume(stop_then_bg)

    def test_started_in_the_background(self):
        # It stops as it first sets the terminal's mode, before anything is
        # changed, and takes the terminal at fg as at a start in the
        # foreground: the prompted path, and the named one, which clears
        # nothing.
        for args in ("", " SPOT.PET"):
            with self.subTest(args=args):
                shell = Shell()
                try:
                    shell.wait_for("$")
                    shell.line("stty -g > before")
                    shell.wait_file("before")
                    modes = shell.modes()
                    shell.line("%s%s &" % (PROGRAM, args))
                    shell.wait_for("[1]")
                    pid = shell.program_pid()
                    shell.wait_stopped(pid)
                    self.assertEqual(shell.modes(), modes)
                    shell.line("stty -g > during")
                    self.assertEqual(shell.wait_file("during"), shell.wait_file("before"))
                    shell.line("fg")
                    if not args:
                        shell.wait_for(PROMPT.rstrip())
                        shell.tmux("send-keys", "-l", "SPOT.PEX")
                        shell.tmux("send-keys", "BSpace")
                        shell.tmux("send-keys", "-l", "T")
                        shell.tmux("send-keys", "Enter")
                    shell.wait_for("Strike any key to close...")
                    self.assertIn("Searching for bitmap(s) in: SPOT.PET", shell.text())
                    if args:
                        self.assertIn("$ stty -g > during", shell.text())
                    self.close_and_check_terminal(shell, pid)
                finally:
                    shell.close()

    def test_resize_at_the_prompt(self):
        shell = Shell()
        try:
            shell.wait_for("$")
            shell.line("clear; %s" % PROGRAM)
            shell.wait_for(PROMPT.rstrip())
            shell.tmux("send-keys", "-l", "SPOT")
            time.sleep(0.3)
            full = shell.text().split("\n")
            shell.tmux("resize-window", "-x", "40", "-y", "20")
            time.sleep(0.5)
            shell.tmux("send-keys", "-l", "X.PET")
            shell.tmux("send-keys", "Left", "Left", "Left", "Left", "Left", "DC")
            time.sleep(0.5)
            small = shell.text().split("\n")
            self.assertEqual(small[:20], [row[:40].rstrip() for row in full[:20]])
            shell.tmux("resize-window", "-x", "80", "-y", "25")
            time.sleep(0.5)
            expected = full[:25]
            expected[7] = PROMPT + "SPOT.PET"
            self.assertEqual(shell.text().split("\n")[:25], expected)
            shell.tmux("send-keys", "Enter")
            shell.wait_for("Searching for bitmap(s) in: SPOT.PET")
        finally:
            shell.close()


class GnuScreen(unittest.TestCase):

    @unittest.skipIf(shutil.which("screen") is None, "screen is not installed")
    def test_editing_keys_through_gnu_screen(self):
        shell = Shell()
        try:
            script = ("stty -g > before; %s; echo $? > status; stty -g > after; sleep 30"
                      % PROGRAM)
            shell.line("SCREENRC=/dev/null exec screen -q sh -c %s" % shlex.quote(script))
            shell.wait_for(PROMPT.rstrip())
            # XSPOTQ.PET; Home Shift-Del: SPOTQ.PET; End, 4 x Left,
            # Backspace: SPOT.PET; End, " EXTRA", Ctrl-Left, Left, and
            # Ctrl-End cuts it off; Up, Alt-period and Alt-Left change nothing.
            shell.tmux("send-keys", "-l", "XSPOTQ.PET")
            shell.tmux("send-keys", "Home", "S-DC", "End", "Left", "Left", "Left", "Left",
                       "BSpace", "End")
            shell.tmux("send-keys", "-l", " EXTRA")
            shell.tmux("send-keys", "C-Left", "Left", "C-End", "Up", "M-.", "M-Left")
            time.sleep(0.5)
            self.assertEqual(shell.text().split("\n")[7], PROMPT + "SPOT.PET")
            shell.tmux("send-keys", "Enter")
            shell.wait_for("Strike any key to close...")
            time.sleep(0.7)
            shell.tmux("send-keys", "q")
            self.assertEqual(shell.wait_file("status"), "0\n")
            self.assertEqual(shell.wait_file("after"), shell.wait_file("before"))
            self.assertTrue(os.path.exists(os.path.join(shell.folder, "SPOT.BMP")))
        finally:
            shell.close()


if __name__ == "__main__":
    require_tmux()
    if shutil.which("bash") is None:
        print("SKIP: bash is not installed")
        sys.exit(77)
    unittest.main()
