#!/usr/bin/env python3
"""The manual page, README.md and CHANGELOG.md name the one version, CMake's
project version, that `make dist` names the packages from; the texts of the
Windows and DOS packages take it from there (@VERSION@), never written out.

Usage: check_version.py VERSION
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
PACKAGES = ("wexaimgr_{v}_amd64.deb", "wexaimgr_{v}_arm64.deb", "wexaimgr-{v}-linux-x86_64.tar.gz",
            "wexaimgr-{v}-linux-aarch64.tar.gz", "wexaimgr-{v}-windows-x86_64.zip",
            "wexaimgr-{v}-dos.zip", "wexaimgr-{v}-web.zip")
PACKAGE_NAME = re.compile(r"wexaimgr[-_](\d+(?:\.\d+)+)[-_]")
PACKAGE_TEXTS = ("packaging/windows/README.TXT", "packaging/dos/README.TXT",
                 "packaging/dos/WEXAIMGR.LSM")


def read(name):
    with open(os.path.join(SOURCE, name), encoding="utf-8") as f:
        return f.read()


def faults(version):
    found = []
    title = re.search(r'^\.TH WEXAIMGR 1 "[^"]*" "wexaimgr ([^"]*)"', read("man/wexaimgr.1"), re.M)
    if not title or title.group(1) != version:
        found.append(f"man/wexaimgr.1: its .TH line should name wexaimgr {version}")
    readme = read("README.md")
    for name in PACKAGES:
        if name.format(v=version) not in readme:
            found.append(f"README.md: no {name.format(v=version)}")
    for other in sorted(set(PACKAGE_NAME.findall(readme)) - {version}):
        found.append(f"README.md: a package of version {other}")
    download = re.search(r"^## Download\n\nVersion (\S+)\.", readme, re.M)
    if not download or download.group(1) != version:
        found.append(f"README.md: the Download section should begin \"Version {version}.\"")
    newest = re.search(r"^## (\S+) \(\d{4}-\d\d-\d\d\)$", read("CHANGELOG.md"), re.M)
    if not newest or newest.group(1) != version:
        found.append(f"CHANGELOG.md: the newest section should be ## {version} (YYYY-MM-DD)")
    for name in PACKAGE_TEXTS:
        text = read(name)
        if "@VERSION@" not in text or re.search(r"\b" + re.escape(version) + r"\b", text):
            found.append(f"{name}: the version goes in as @VERSION@")
    return found


def main(version):
    found = faults(version)
    for line in found:
        print(line)
    if not found:
        print(f"version {version} named alike everywhere")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
