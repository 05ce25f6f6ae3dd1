"""Runs the DOS program in Debian's DOSBox without a display.

A session mounts two scratch folders: C: is the folder the program works in
(the case's files and nothing else), D: holds the program, the test tools,
the standard input and what the session leaves (standard output, the exit
status, saved screens). The session's [autoexec] runs the given lines and
ends DOSBox; every session has a hard timeout.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))

import readiness  # noqa: E402

DOSBOX = os.environ.get("WEXAIMGR_DOSBOX") or shutil.which("dosbox") or ""
DOS_DIR = os.environ.get("WEXAIMGR_DOS_DIR", os.path.join(SOURCE, "build", "tests", "dos", "programs"))
HOST_PROGRAM = os.environ.get("WEXAIMGR", os.path.join(SOURCE, "build", "wexaimgr"))
SAMPLE = os.path.join(SOURCE, "examples", "SPOT.PET")
TIMEOUT = 60
PROGRAMS = ("WEXAIMGR.COM", "KEYS.COM", "SCREEN.COM", "FAULTS.COM")


def skip_unless_ready():
    """Exits with 77 (CTest's skip) when the DOS program cannot be tested here."""
    readiness.require(
        [(os.environ.get("WEXAIMGR_M16") != "0",
          "g++ cannot compile for -m16 here (Debian's g++-multilib is missing)"),
         (bool(DOSBOX), "DOSBox is not installed (Debian's dosbox package)")],
        [(os.path.exists(os.path.join(DOS_DIR, name)), f"{name} is not built in {DOS_DIR}")
         for name in PROGRAMS])


CONFIG = """\
[sdl]
output=surface
[dosbox]
machine=svga_s3
memsize=16
captures={captures}
[cpu]
core=normal
cputype=auto
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
mididevice=none
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[ipx]
ipx=false
[autoexec]
@echo off
mount c "{c}"
mount d "{d}"
c:
{lines}
exit
"""

# A batch file that writes the last program's exit status to D:\\ST.TXT.
STATUS_BATCH = "\r\n".join(
    ["@echo off", "set ST=0"] + [f"if errorlevel {n} set ST={n}" for n in range(1, 256)]
    + ["echo %ST%>D:\\ST.TXT", ""])


@dataclass
class Screen:
    """A text screen as SCREEN.COM saved it."""
    columns: int
    rows: int
    cursor: tuple  # (row, column) from 1; (0, 0) for an empty snapshot page
    cursor_shape: int
    waiting_keys: list
    keys_delivered: int
    keys_total: int
    dos_input_waiting: bool
    cells: list  # rows of (character, attribute)

    def text(self, row):
        """Row (from 1) as code page 437 text, trailing blanks kept."""
        return bytes(c for c, _ in self.cells[row - 1]).decode("cp437")

    def lines(self):
        return [self.text(r).rstrip() for r in range(1, self.rows + 1)]

    def attributes(self):
        return {a for row in self.cells for _, a in row}

    def cursor_hidden(self):
        return self.cursor_shape & 0x2000 != 0


def parse_screen(data):
    if data[:4] != b"WXSC":
        raise ValueError("not a saved screen")
    columns, rows, row, column = data[4:8]
    (shape,) = struct.unpack_from("<H", data, 8)
    count = data[10]
    keys = list(struct.unpack_from(f"<{count}H", data, 11))
    at = 11 + 2 * count
    delivered, total = struct.unpack_from("<HH", data, at)
    dos_waiting = data[at + 4] != 0
    at += 5
    cells = []
    for r in range(rows):
        row_cells = []
        for c in range(columns):
            row_cells.append((data[at], data[at + 1]))
            at += 2
        cells.append(row_cells)
    return Screen(columns, rows, (row, column), shape, keys, delivered, total, dos_waiting,
                  cells)


@dataclass
class Outcome:
    status: int
    stdout: bytes
    files: dict  # what C: holds afterwards, name -> bytes (folders as None)
    screens: dict = field(default_factory=dict)  # name -> Screen


class Session:
    """One DOSBox run in fresh scratch folders."""

    def __init__(self, files=None, sample=True, programs=PROGRAMS):
        """programs: the names to copy from DOS_DIR onto D: (none for a
        session whose caller unpacks its own)."""
        self.root = tempfile.mkdtemp(prefix="wexa-dos-")
        self.c = os.path.join(self.root, "c")
        self.d = os.path.join(self.root, "d")
        os.mkdir(self.c)
        os.mkdir(self.d)
        os.mkdir(os.path.join(self.root, "captures"))
        if sample:
            shutil.copy(SAMPLE, os.path.join(self.c, "SPOT.PET"))
        place_files(self.c, files or {})
        for name in programs:
            shutil.copy(os.path.join(DOS_DIR, name), self.d)
        with open(os.path.join(self.d, "STATUS.BAT"), "w", newline="") as f:
            f.write(STATUS_BATCH)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.root, ignore_errors=True)

    def put(self, name, data):
        with open(os.path.join(self.d, name), "wb") as f:
            f.write(data)

    def keys(self, ahead=(), later=()):
        """Lines that type keys: ahead at once, later each when one is asked for."""
        words = list(ahead)
        if later:
            words += [0xFFFF] + list(later)
        self.put("KEYS.DAT", struct.pack(f"<{len(words)}H", *words))
        return [r"D:\KEYS D:\KEYS.DAT"]

    def run(self, args="", stdin=b"", stdout=True, version=None, before=(), after=(),
            screens=()):
        """Runs WEXAIMGR with the command tail args.

        stdin: bytes for a redirected standard input, a DOS device name (str)
        to redirect it from, or None for the console.
        stdout: True to redirect standard output to a file, False for the console.
        screens: names to save: "end" (the screen after the run) or "snapN"
        (the key feeder's N-th snapshot).
        """
        command = r"D:\WEXAIMGR.COM" + (" " + args if args else "")
        if isinstance(stdin, str):
            command += " < " + stdin
        elif stdin is not None:
            self.put("IN.TXT", stdin)
            command += r" < D:\IN.TXT"
        if stdout:
            command += r" > D:\OUT.TXT"
        lines = []
        if version is not None:
            lines.append("ver set %d %d" % version)
        lines += list(before) + [command, r"call D:\STATUS.BAT"] + list(after)
        for name in screens:
            page = 0 if name == "end" else int(name[4:])
            lines.append(rf"D:\SCREEN D:\{name.upper()}.SCR {page}")
        self.boot(lines)
        return Outcome(self.status(), self.read_d("OUT.TXT") if stdout else b"",
                       self.c_files(), {n: self.screen(n) for n in screens})

    def boot(self, lines):
        config = os.path.join(self.root, "dosbox.conf")
        with open(config, "w") as f:
            f.write(CONFIG.format(c=self.c, d=self.d, lines="\n".join(lines),
                                  captures=os.path.join(self.root, "captures")))
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                   HOME=self.root)
        try:
            done = subprocess.run([DOSBOX, "-conf", config], stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  env=env, timeout=TIMEOUT, start_new_session=True)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"DOSBox did not end within {TIMEOUT} s (a program waits?); "
                                 f"its lines were: {lines}") from None
        if done.returncode != 0:
            raise AssertionError(f"DOSBox failed ({done.returncode}): {done.stdout[-2000:]!r}")

    def read_d(self, name):
        path = os.path.join(self.d, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def status(self):
        text = self.read_d("ST.TXT")
        if text is None:
            raise AssertionError("the session wrote no exit status")
        return int(text.strip())

    def screen(self, name):
        data = self.read_d(name.upper() + ".SCR")
        if data is None:
            raise AssertionError(f"no saved screen {name}")
        return parse_screen(data)

    def c_files(self):
        return folder_files(self.c)


def place_files(top, files):
    """Makes in a folder what files holds: relative name -> bytes (None for a
    folder), the inverse of folder_files."""
    for name, data in files.items():
        path = os.path.join(top, name)
        if data is None:
            os.makedirs(path, exist_ok=True)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)


def folder_files(top):
    """What a folder holds: relative name -> bytes (None for a folder)."""
    found = {}
    for folder, dirs, names in os.walk(top):
        for name in dirs + names:
            path = os.path.join(folder, name)
            if os.path.isdir(path):
                found[os.path.relpath(path, top)] = None
            else:
                with open(path, "rb") as f:
                    found[os.path.relpath(path, top)] = f.read()
    return found


def run_host(args, stdin, files=None, sample=True):
    """Runs the host program on the same inputs: (status, stdout, files)."""
    from e2e_support import Scratch
    with Scratch(sample=sample) as s:
        place_files(s.path, files or {})
        done = subprocess.run([HOST_PROGRAM] + args.split(), input=stdin,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              cwd=s.path, timeout=30)
        return done.returncode, done.stdout, folder_files(s.path)
