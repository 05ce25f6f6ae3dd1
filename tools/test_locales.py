"""An ISO-8859-1 locale for the tests, made once per test process with
localedef (Debian's locales) in a private folder that LOCPATH names, so that
nothing is installed system-wide.

Importable: latin1_locale() gives the environment that selects it, or None
when it cannot be made.
"""

import atexit
import os
import shutil
import subprocess
import tempfile

LATIN1 = "en_US.ISO-8859-1"
_made = {}


def latin1_locale():
    """The environment (LOCPATH, LANG, LC_ALL) of an ISO-8859-1 locale, or None."""
    if "env" not in _made:
        _made["env"] = None
        if shutil.which("localedef"):
            folder = tempfile.mkdtemp(prefix="wexa-locale-")
            atexit.register(shutil.rmtree, folder, True)
            done = subprocess.run(["localedef", "-i", "en_US", "-f", "ISO-8859-1",
                                   os.path.join(folder, LATIN1)],
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, timeout=60, check=False)
            if done.returncode == 0:
                _made["env"] = {"LOCPATH": folder, "LANG": LATIN1, "LC_ALL": LATIN1}
    return _made["env"]
