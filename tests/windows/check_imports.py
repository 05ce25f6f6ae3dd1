"""WEXAIMGR.EXE needs no DLL beyond Windows' own: its import table names
only KERNEL32.dll and the system's C runtime, msvcrt.dll."""

import shutil
import subprocess
import sys

SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll"}


def main(program):
    objdump = shutil.which("x86_64-w64-mingw32-objdump")
    if objdump is None:
        print("SKIP: no x86_64-w64-mingw32-objdump (Debian's binutils-mingw-w64-x86-64)")
        return 77
    dump = subprocess.run([objdump, "-p", program], stdout=subprocess.PIPE, check=True,
                          stdin=subprocess.DEVNULL, timeout=30).stdout.decode()
    dlls = {line.split(":", 1)[1].strip().lower() for line in dump.splitlines()
            if "DLL Name:" in line}
    if not dlls or not dlls <= SYSTEM_DLLS:
        print(f"{program} imports {sorted(dlls)}; only {sorted(SYSTEM_DLLS)} may be named")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
