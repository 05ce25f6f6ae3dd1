"""Helpers for the end-to-end tests: run the built program in a scratch folder."""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "tools"))

import make_sample  # noqa: E402

PROGRAM = os.path.abspath(os.environ.get("WEXAIMGR", os.path.join(SOURCE, "build", "wexaimgr")))
SAMPLE = os.path.join(SOURCE, "examples", "SPOT.PET")
TIMEOUT = 30

SEARCHING = b"Searching for bitmap(s) in: "
PROMPT = b"Wexa File (Include path if not in current directory): "
BANNER = (b"Wexa Imager...\r\n\r\n\r\n"
          b"Made by the wexaimgr developers.\r\n"
          b"\r\n\r\n\r\n")
TWO_FOUND = (b"\r\nOne Bitmap Found...Reading...\r\n2nd Bitmap Found...Reading...\r\n"
             b"\r\n\r\n\r\nFinished.  Two Bitmaps Found & Repaired.\r\n"
             b"\r\nStrike any key to close...\r\n")


class Scratch:
    """A scratch folder that goes away afterwards."""

    def __init__(self, sample=True):
        self.path = tempfile.mkdtemp(prefix="wexa-e2e-")
        os.chmod(self.path, 0o777)
        if sample:
            shutil.copy(SAMPLE, os.path.join(self.path, "SPOT.PET"))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        subprocess.run(["chmod", "-R", "u+rwx", self.path], check=False)
        shutil.rmtree(self.path, ignore_errors=True)

    def file(self, name):
        return os.path.join(self.path, name)

    def read(self, name):
        with open(self.file(name), "rb") as f:
            return f.read()

    def write(self, name, data):
        with open(self.file(name), "wb") as f:
            f.write(data)

    def names(self):
        return sorted(os.listdir(self.path))

    def run(self, *args, stdin=b"", prefix=(), program=PROGRAM, env=None):
        """Runs the program with standard input and output redirected; env
        adds to the environment."""
        done = subprocess.run(list(prefix) + [program] + list(args), input=stdin,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              cwd=self.path, timeout=TIMEOUT,
                              env=dict(os.environ, **env) if env else None)
        return done.returncode, done.stdout, done.stderr


def expected_pictures():
    return [make_sample.expected_bitmap(pal, pix) for pal, pix in make_sample.pictures()]
