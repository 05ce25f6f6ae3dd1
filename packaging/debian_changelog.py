#!/usr/bin/env python3
"""Writes CHANGELOG.md as the Debian package's changelog, newest first.

A version's section is `## VERSION (YYYY-MM-DD)` followed by items that
begin with `- `; each becomes one entry of the Debian changelog, dated at
midnight UTC of its day.

Usage: debian_changelog.py CHANGELOG.md "NAME <ADDRESS>"
"""

import datetime
import email.utils
import re
import sys
import textwrap

HEADING = re.compile(r"^## (\S+) \((\d{4})-(\d\d)-(\d\d)\)$")


def sections(text):
    """(version, date, [item, ...]) for each section, in the file's order."""
    found = []
    for line in text.splitlines():
        heading = HEADING.match(line)
        if heading:
            year, month, day = (int(part) for part in heading.groups()[1:])
            found.append((heading.group(1), datetime.datetime(year, month, day,
                                                              tzinfo=datetime.timezone.utc), []))
        elif found and line.startswith("- "):
            found[-1][2].append(line[2:].strip())
        elif found and found[-1][2] and line.startswith("  ") and line.strip():
            found[-1][2][-1] += " " + line.strip()
    return found


def main(path, maintainer):
    with open(path, encoding="utf-8") as f:
        found = sections(f.read())
    if not found:
        sys.exit(f"{path}: no section `## VERSION (YYYY-MM-DD)`")
    entries = []
    for version, date, items in found:
        lines = [f"wexaimgr ({version}) unstable; urgency=medium", ""]
        for item in items:
            lines += textwrap.wrap(item, width=78, initial_indent="  * ",
                                   subsequent_indent="    ", break_on_hyphens=False)
        lines += ["", f" -- {maintainer}  {email.utils.format_datetime(date)}"]
        entries.append("\n".join(lines) + "\n")
    sys.stdout.write("\n".join(entries))


if __name__ == "__main__":
    main(*sys.argv[1:])
