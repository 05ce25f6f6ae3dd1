"""Smoke runs in real terminal programs (xterm, urxvt, st) on a private Xvfb
display, typed with xdotool: the typed and edited name gives its pictures,
and the terminal's mode is as found afterwards."""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from tmux_support import PROGRAM, SAMPLE, wait_for_file

TERMINALS = {
    "xterm": ["xterm", "-geometry", "80x25", "-e"],
    "urxvt": ["urxvt", "-geometry", "80x25", "-e"],
    "st": ["st", "-g", "80x25", "-e"],
}


def start_display():
    """Xvfb on a free display number it chooses itself."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24",
                               "-nolisten", "tcp"], pass_fds=(write,), stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    end = time.monotonic() + 15
    while not number.endswith(b"\n") and time.monotonic() < end:
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    if not number.strip():
        server.kill()
        raise AssertionError("Xvfb did not start")
    return server, ":" + number.decode().strip()


class RealTerminals(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.server, cls.display = start_display()

    @classmethod
    def tearDownClass(cls):
        cls.server.kill()
        cls.server.wait(5)

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + list(args), env=dict(os.environ, DISPLAY=self.display),
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              stdin=subprocess.DEVNULL, timeout=20, check=False).stdout.decode()

    def wait_file(self, path, timeout=15):
        return wait_for_file(path, timeout)

    def run_in(self, name):
        folder = tempfile.mkdtemp(prefix="wexa-x-")
        try:
            shutil.copy(SAMPLE, os.path.join(folder, "SPOT.PET"))
            script = ("cd %s; stty -g > before; %s; echo $? > status; stty -g > after; sleep 30"
                      % (shlex.quote(folder), shlex.quote(PROGRAM)))
            terminal = subprocess.Popen(
                TERMINALS[name] + ["sh", "-c", script], stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                env=dict(os.environ, DISPLAY=self.display, LANG="C.UTF-8"))
            try:
                self.wait_file(os.path.join(folder, "before"))
                window = self.xdotool("search", "--sync", "--onlyvisible", "--pid",
                                      str(terminal.pid)).split()
                if window:
                    self.xdotool("windowfocus", "--sync", window[0])
                    self.xdotool("mousemove", "--window", window[0], "100", "100")
                time.sleep(1.0)
                # XSPOTQ.PET; Home Shift-Del: SPOTQ.PET; End, 4 x Left,
                # Backspace: SPOT.PET; End, " EXTRA", Ctrl-Left, Left, and
                # Ctrl-End cuts it off; Up, Alt-Left and F1 change nothing.
                self.xdotool("type", "--delay", "30", "XSPOTQ.PET")
                self.xdotool("key", "--delay", "60", "Home", "shift+Delete", "End", "Left", "Left",
                             "Left", "Left", "BackSpace", "End")
                self.xdotool("type", "--delay", "30", " EXTRA")
                self.xdotool("key", "--delay", "60", "ctrl+Left", "Left", "ctrl+End", "Up",
                             "alt+Left", "F1", "Return")
                end = time.monotonic() + 10
                while not os.path.exists(os.path.join(folder, "SPOT.BMP")):
                    self.assertLess(time.monotonic(), end, "no picture from the typed name")
                    time.sleep(0.1)
                time.sleep(1.0)
                self.xdotool("key", "q")
                self.assertEqual(self.wait_file(os.path.join(folder, "status")), "0\n")
                self.assertEqual(self.wait_file(os.path.join(folder, "after")),
                                 self.wait_file(os.path.join(folder, "before")))
                self.assertEqual(os.path.getsize(os.path.join(folder, "SPOT.BMP")), 9718)
            finally:
                terminal.kill()
                terminal.wait(5)
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_xterm(self):
        self.run_in("xterm")

    def test_urxvt(self):
        self.run_in("urxvt")

    def test_st(self):
        self.run_in("st")


if __name__ == "__main__":
    missing = [tool for tool in ("Xvfb", "xdotool") if shutil.which(tool) is None]
    if missing:
        print("SKIP: %s not installed (xvfb, xdotool)" % ", ".join(missing))
        sys.exit(77)
    for name, command in list(TERMINALS.items()):
        if shutil.which(command[0]) is None:
            print("%s not installed: its run is skipped" % command[0])
            setattr(RealTerminals, "test_" + name,
                    unittest.skip("%s not installed" % command[0])(lambda self: None))
    unittest.main()
