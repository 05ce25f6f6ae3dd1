"""Makes the Wine prefix of a test run (several seconds), or removes it and
ends its wineserver: make_prefix.py make|remove PREFIX."""

import os
import shutil
import subprocess
import sys

from wine_support import NO_WINE, WINE, wine_environment

import readiness  # noqa: E402 (wine_support puts it on the path)


def main(action, prefix):
    os.environ["WEXAIMGR_WINEPREFIX"] = prefix
    readiness.require([(bool(WINE), NO_WINE)], [])
    env = dict(wine_environment(), WINEPREFIX=prefix)
    wineserver = shutil.which("wineserver") or "/usr/lib/wine/wineserver64"
    if action == "remove":
        subprocess.run([wineserver, "-k"], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        shutil.rmtree(prefix, ignore_errors=True)
        return 0
    shutil.rmtree(prefix, ignore_errors=True)
    os.makedirs(prefix)
    # A server that stays up a minute after its last client, so that no run
    # of the tests waits for a new one; the cleanup ends it.
    subprocess.run([wineserver, "-p60"], env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
    subprocess.run([WINE, "wineboot", "--init"], env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=240, check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
