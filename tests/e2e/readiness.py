"""Whether a suite can run here: CTest counts exit status 77 as a skip."""

import sys

SKIP = 77


def require(tools, built):
    """Skips naming the first tool that is missing, then fails naming the
    first thing the build should have made and did not. Both are lists of
    pairs: whether it is there, and what to say when it is not."""
    for present, reason in tools:
        if not present:
            print("SKIP: " + reason)
            sys.exit(SKIP)
    for present, missing in built:
        if not present:
            sys.exit(missing)
