#!/usr/bin/env python3
"""Says, after `make test`, how many tests ran and why each skipped one skipped.

Reads the JUnit file that `ctest --output-junit` wrote. A skipped test's
reason is the line its output starts with SKIP (the convention of every test
here that can skip), else its last line of output. Exits 1 when a test
failed or the file is missing.

Usage: test_summary.py RESULTS.xml
"""
import sys
import xml.etree.ElementTree as ElementTree


def reason_of(case):
    output = (case.findtext("system-out") or "").splitlines()
    lines = [line.strip() for line in output if line.strip()]
    for line in lines:
        if line.upper().startswith("SKIP"):
            return line
    if lines:
        return lines[-1]
    skipped = case.find("skipped")
    if skipped is not None and skipped.get("message"):
        return skipped.get("message")
    return "(no reason given)"


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    try:
        cases = ElementTree.parse(sys.argv[1]).getroot().iter("testcase")
    except (OSError, ElementTree.ParseError) as error:
        print("test summary: no test results (%s)" % error)
        return 1
    passed, failed, skipped = [], [], []
    for case in cases:
        status = case.get("status", "")
        name = case.get("name", "?")
        if case.find("failure") is not None or status == "fail":
            failed.append(name)
        elif case.find("skipped") is not None or status in ("notrun", "disabled"):
            skipped.append((name, reason_of(case)))
        else:
            passed.append(name)

    print()
    if skipped:
        print("Skipped tests and why:")
        for name, reason in skipped:
            print("  %s: %s" % (name, reason))
    if failed:
        print("Failed tests: " + ", ".join(failed))
    ran = len(passed) + len(failed)
    print("%d tests ran, %d skipped" % (ran, len(skipped)))
    print("%d passed, %d failed, %d skipped" % (len(passed), len(failed), len(skipped)))
    return 1 if failed or ran == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
