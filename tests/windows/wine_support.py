"""Runs the Windows program under Debian's Wine, headless.

Every run shares the Wine prefix the test run made once (WINEPREFIX, made by
the windows_wine_prefix fixture), has WINEDEBUG=-all, a standard input and a
hard timeout.
"""

import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "dos"))

import readiness  # noqa: E402

WINE = os.environ.get("WEXAIMGR_WINE") or shutil.which("wine") or ""
WIN_DIR = os.environ.get("WEXAIMGR_WIN_DIR", os.path.join(SOURCE, "build-win"))
PROGRAM = os.path.join(WIN_DIR, "WEXAIMGR.EXE")
FAULTS_PROGRAM = os.path.join(WIN_DIR, "WEXAIMGR_FAULTS.EXE")
PREFIX = os.environ.get("WEXAIMGR_WINEPREFIX", "")
TIMEOUT = 60
NO_WINE = "Wine is not installed (Debian's wine and wine64 packages)"


def skip_unless_ready():
    """Exits with 77 (CTest's skip) when the program cannot be run here."""
    readiness.require(
        [(os.environ.get("WEXAIMGR_MINGW") != "0",
          "no mingw-w64 g++ to build WEXAIMGR.EXE (Debian's g++-mingw-w64-x86-64)"),
         (bool(WINE), NO_WINE)],
        [(bool(PREFIX) and os.path.isdir(PREFIX),
          "no Wine prefix: the windows_wine_prefix test makes it")]
        + [(os.path.exists(program), f"{program} is not built")
           for program in (PROGRAM, FAULTS_PROGRAM)])


def wine_environment(**extra):
    # No Mono, no Gecko, no menu entries: a console program needs none.
    env = dict(os.environ, WINEPREFIX=PREFIX, WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    env.pop("DISPLAY", None)
    env.update(extra)
    return env


def run(folder, args, stdin=b"", program=None, env=None):
    """Runs the program in folder with its standard input and output
    redirected: (status, stdout)."""
    try:
        done = subprocess.run([WINE, program or PROGRAM] + list(args), input=stdin,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=folder,
                              env=wine_environment(**(env or {})), timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"the program did not end within {TIMEOUT} s: {args}") from None
    return done.returncode, done.stdout
