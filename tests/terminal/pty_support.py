"""The program in a pseudo-terminal whose screen is a real terminal emulator
library (pyte): keys are typed as a terminal's own bytes, the screen and the
raw output are read back, and the terminal's mode is compared before and
after the run."""

import fcntl
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
PROGRAM = os.path.abspath(os.environ.get("WEXAIMGR", os.path.join(SOURCE, "build", "wexaimgr")))
SAMPLE = os.path.join(SOURCE, "examples", "SPOT.PET")
sys.path.insert(0, os.path.join(SOURCE, "tools"))

from test_locales import latin1_locale  # noqa: E402,F401  (for the tests)

try:
    import pyte
except ImportError:
    pyte = None


def require_pyte():
    if pyte is None:
        print("SKIP: python3-pyte is not installed")
        sys.exit(77)


def terminfo_strings(term, names):
    """The string capabilities of a terminfo entry, read by infocmp."""
    result = {}
    try:
        out = subprocess.run(["infocmp", "-1", "-x", "-q", term], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, timeout=10,
                             check=True).stdout.decode("latin-1")
    except (OSError, subprocess.SubprocessError):
        return None
    for line in out.split("\n"):
        line = line.strip().rstrip(",")
        if "=" not in line:
            continue
        name, value = line.split("=", 1)
        if name in names:
            result[name] = unescape(value)
    return result


def unescape(value):
    out = bytearray()
    i = 0
    while i < len(value):
        c = value[i]
        if c == "\\" and i + 1 < len(value):
            n = value[i + 1]
            i += 2
            if n in "Ee":
                out.append(27)
            elif n in "0123456789" and value[i - 1:i + 2].isdigit():
                out.append(int(value[i - 1:i + 2], 8))
                i += 2
            else:
                out += {"n": b"\n", "r": b"\r", "t": b"\t", "b": b"\b", "s": b" ",
                        "^": b"^", "\\": b"\\", ",": b",", ":": b":"}.get(n, n.encode())
        elif c == "^" and i + 1 < len(value):
            n = value[i + 1]
            out.append(127 if n == "?" else ord(n.upper()) & 0x1F)
            i += 2
        else:
            out += c.encode("latin-1")
            i += 1
    return bytes(out)


class PtyRun:
    """One run of the program in a pty of the given size."""

    def __init__(self, args=(), term="xterm-256color", width=80, height=25, env=None,
                 folder=None, ignored=()):
        self.folder = folder or tempfile.mkdtemp(prefix="wexa-pty-")
        self.own_folder = folder is None
        shutil.copy(SAMPLE, os.path.join(self.folder, "SPOT.PET"))
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, bytes([height, 0, width, 0, 0, 0, 0, 0]))
        self.mode_before = termios.tcgetattr(self.slave)
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8"}
        if term is not None:
            environment["TERM"] = term
        environment.update(env or {})
        self.raw = bytearray()
        self.screen = None
        if pyte is not None:
            run = self

            class AnsweringScreen(pyte.Screen):
                def write_process_input(self, data):
                    os.write(run.master, data.encode())

            self.screen = AnsweringScreen(width, height)
            self.stream = pyte.ByteStream(self.screen)
        slave = self.slave

        def prepare():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            for number in ignored:  # as nohup leaves them
                signal.signal(number, signal.SIG_IGN)

        self.process = subprocess.Popen(
            [PROGRAM] + list(args), stdin=slave, stdout=slave, stderr=slave, cwd=self.folder,
            env=environment, start_new_session=True, preexec_fn=prepare)

    def pump(self, seconds=0.05):
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                continue
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            self.raw += data
            if self.screen is not None:
                self.stream.feed(data)

    def text(self):
        return "\n".join(line.rstrip() for line in self.screen.display)

    def wait_for(self, text, timeout=10):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            self.pump(0.05)
            shown = self.text() if self.screen is not None else self.raw.decode("utf-8", "replace")
            if text in shown:
                return shown
        raise AssertionError("%r not shown:\n%s" % (text, self.text()))

    def send(self, data, pause=0.03):
        os.write(self.master, data)
        self.pump(pause)

    def resize(self, width, height):
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, bytes([height, 0, width, 0, 0, 0, 0, 0]))
        if self.screen is not None:
            self.screen.resize(height, width)
        self.process.send_signal(signal.SIGWINCH)

    def finish(self, key=b"q", timeout=10):
        """Presses a key until the program ends; its status."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.process.poll() is not None:
                break
            os.write(self.master, key)
            self.pump(0.3)
        self.pump(0.1)
        if self.process.poll() is None:
            self.process.kill()
            raise AssertionError("the program did not end:\n%s" % self.text())
        return self.process.returncode

    def mode_restored(self):
        return termios.tcgetattr(self.slave) == self.mode_before

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(5)
        os.close(self.master)
        os.close(self.slave)
        if self.own_folder:
            shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
