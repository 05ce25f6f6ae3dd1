"""Runs the page's program: its module under node with standard input and
output redirected (run_in_node.cjs), and the page itself in headless
Chromium through chromedriver.
"""

import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "dos"))

WEB_DIR = os.environ.get("WEXAIMGR_WEB_DIR", os.path.join(SOURCE, "build-web"))
MODULE = os.path.join(WEB_DIR, "wexaimgr.js")
PAGE = os.path.join(WEB_DIR, "index.html")
NODE = os.environ.get("WEXAIMGR_NODE") or shutil.which("node") or ""
DRIVER = os.path.join(HERE, "run_in_node.cjs")
TIMEOUT = 60


def skip_unless_built():
    """Exits with 77 (CTest's skip) when the page cannot be built here."""
    if os.environ.get("WEXAIMGR_EMSCRIPTEN") == "0":
        print("SKIP: no Emscripten to build the page (Debian's emscripten)")
        sys.exit(77)
    if not NODE:
        print("SKIP: no node to run the page's program (Debian's nodejs)")
        sys.exit(77)
    for path in (MODULE, PAGE):
        if not os.path.exists(path):
            sys.exit(f"{path} is not built")


def run_in_node(folder, output, tail, stdin=b""):
    """Runs the program on a copy of folder's files, its standard input and
    output redirected; its files are written to output: (status, stdout)."""
    try:
        done = subprocess.run([NODE, DRIVER, MODULE, folder, output, tail], input=stdin,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"the program did not end within {TIMEOUT} s: {tail!r}") from None
    if done.stderr:
        raise AssertionError(f"the driver failed: {done.stderr.decode(errors='replace')}")
    return done.returncode, done.stdout
