#!/usr/bin/env python3
"""Every CTest test has a TIMEOUT of its own, so an endless loop fails in
seconds instead of hanging a run. Lists the tests of the build folder given
with `ctest --show-only=json-v1` and fails naming those without one.

Usage: check_timeouts.py CTEST BUILD_DIR
"""
import json
import subprocess
import sys


def main():
    ctest, build = sys.argv[1], sys.argv[2]
    listing = subprocess.run([ctest, "--show-only=json-v1"], cwd=build, stdout=subprocess.PIPE,
                             stdin=subprocess.DEVNULL, timeout=60, check=True)
    tests = json.loads(listing.stdout)["tests"]
    missing = []
    for test in tests:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        if not properties.get("TIMEOUT"):
            missing.append(test["name"])
    if missing:
        print("tests without a TIMEOUT: " + ", ".join(missing))
        return 1
    print("all %d tests have a TIMEOUT" % len(tests))
    return 0


if __name__ == "__main__":
    sys.exit(main())
