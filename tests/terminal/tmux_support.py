"""A private tmux server with one pane of fixed size, to drive the program at
a real terminal: type keys, read the screen and the cursor."""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
PROGRAM = os.path.abspath(os.environ.get("WEXAIMGR", os.path.join(SOURCE, "build", "wexaimgr")))
SAMPLE = os.path.join(SOURCE, "examples", "SPOT.PET")


def require_tmux():
    if shutil.which("tmux") is None:
        print("SKIP: tmux is not installed")
        sys.exit(77)


def wait_for_file(path, timeout=10, screen=None):
    """The text of a file once a whole line is in it; screen, where given,
    tells what the terminal shows when it does not come."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if os.path.exists(path):
            with open(path) as f:
                content = f.read()
            if content.endswith("\n"):
                return content
        time.sleep(0.05)
    if screen is None:
        raise AssertionError("%s was not written" % path)
    raise AssertionError("%s was not written:\n%s" % (os.path.basename(path), screen()))


class Pane:
    """Runs the program in a pane: its exit status and the terminal's state
    afterwards (stty -a) are shown in the pane when it ends."""

    def __init__(self, args=(), width=80, height=25, folder=None, before="", after="true",
                 redirect=""):
        self.folder = folder or tempfile.mkdtemp(prefix="wexa-tmux-")
        self.own_folder = folder is None
        self.server = "wexa-%d-%d" % (os.getpid(), int(time.monotonic() * 1e6) % 10**9)
        self.pidfile = os.path.join(self.folder, ".pid")
        self.result = os.path.join(self.folder, ".result")
        for stale in (self.pidfile, self.result):
            if os.path.exists(stale):
                os.remove(stale)
        program = " ".join(shlex.quote(a) for a in [PROGRAM] + list(args))
        inner = "echo $$ > %s; exec %s %s" % (shlex.quote(self.pidfile), program, redirect)
        # The shell outlives the keyboard's signals, as an interactive shell
        # leaves them to the program it runs in the foreground: a trap that
        # runs a command, not one that ignores them, so the program still
        # gets them with their default action. The status and the terminal's
        # modes afterwards go to a file.
        script = ("trap : INT QUIT; %s sh -c %s; s=$?; { echo $s; stty -a | "
                  "tr -s ' ;\\n' '\\n' | grep -E '^-?(echo|icanon|isig|icrnl)$' | tr '\\n' ' '; "
                  "echo; echo END; } > %s; %s; sleep 600"
                  % (before, shlex.quote(inner), shlex.quote(self.result), after))
        self.tmux("new-session", "-d", "-x", str(width), "-y", str(height), "-c", self.folder,
                  "env", "TERM=xterm", "sh", "-c", script)
        self.wait_for_pid()

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.server, "-f", "/dev/null"] + list(args),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=10,
                              stdin=subprocess.DEVNULL, check=False).stdout.decode("utf-8",
                                                                                    "replace")

    def wait_for_pid(self, timeout=10):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            try:
                with open(self.pidfile) as f:
                    self.pid = int(f.read().strip())
                    return
            except (OSError, ValueError):
                time.sleep(0.02)
        raise AssertionError("the program did not start")

    def send(self, *keys):
        self.tmux("send-keys", *keys)

    def type(self, text):
        self.tmux("send-keys", "-l", text)

    def screen(self, colours=False):
        return self.tmux("capture-pane", "-p", *(["-e"] if colours else [])).split("\n")

    def text(self):
        return "\n".join(self.screen())

    def cursor(self):
        """(row, column) from 1, and whether the cursor is visible."""
        x, y, flag = self.tmux("display", "-p", "#{cursor_x} #{cursor_y} #{cursor_flag}").split()
        return int(y) + 1, int(x) + 1, flag == "1"

    def wait_for(self, text, timeout=10):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            screen = self.text()
            if text in screen:
                return screen
            time.sleep(0.05)
        raise AssertionError("%r not on the screen:\n%s" % (text, self.text()))

    def settle(self, seconds=0.3):
        time.sleep(seconds)

    def press_until_ended(self, key="k", timeout=10):
        """Presses a key every so often until the program ends: keys pressed
        before the key prompt's pause is over are discarded."""
        end = time.monotonic() + timeout
        while time.monotonic() < end and not os.path.exists(self.result):
            self.type(key)
            time.sleep(0.3)
        return self.ended()

    def ended(self, timeout=10):
        """The exit status and the terminal modes once the program has ended."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            try:
                with open(self.result) as f:
                    lines = f.read().split("\n")
                if len(lines) >= 3 and lines[2] == "END":
                    return int(lines[0]), set(lines[1].split())
            except OSError:
                pass
            time.sleep(0.05)
        raise AssertionError("the program did not end:\n%s" % self.text())

    def close(self):
        self.tmux("kill-server")
        if self.own_folder:
            shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
