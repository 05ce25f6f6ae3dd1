#!/usr/bin/env python3
"""Times WEXAIMGR.COM in DOSBox at a fixed cycle count, in emulated time.

Each input is run in one DOSBox session: TICKS.COM notes the BIOS tick count
(18.2 ticks a second of emulated time) before and after each run of
WEXAIMGR.COM and of BLOCKRD.COM, a bare reader of the same file in 4 KiB
blocks. The runs are repeated and the median is reported.

    bench/dos_bench.py [--dos-dir build-dos] [--program COM] [--cycles 3000] [--runs 3]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(SOURCE, "tools"))
import make_sample  # noqa: E402

TICKS_PER_SECOND = 1193182 / 65536
INPUTS = [
    ("SPOT.PET", "the bundled sample, 25,979 bytes, two pictures", None),
    ("END.PET", "256 KiB, both pictures at its very end", (256 * 1024, "end")),
    ("NONE.PET", "256 KiB, no marker", (256 * 1024, "none")),
    ("ALL136.PET", "256 KiB, every byte 136", (256 * 1024, "all136")),
]

CONFIG = """\
[sdl]
output=surface
[dosbox]
memsize=16
[cpu]
core=normal
cputype=auto
cycles=fixed {cycles}
[mixer]
nosound=true
[speaker]
pcspeaker=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
mididevice=none
[serial]
serial1=disabled
serial2=disabled
[autoexec]
@echo off
mount c "{c}"
mount d "{d}"
c:
{lines}
exit
"""


def make_input(path, shape):
    if shape is None:
        shutil.copy(os.path.join(SOURCE, "examples", "SPOT.PET"), path)
    else:
        size, layout = shape
        if layout == "all136":
            data = bytes([136]) * size
        elif layout == "end":
            (pal1, pix1), (pal2, pix2) = make_sample.pictures()
            pair = (make_sample.MARKER + make_sample.picture_bytes(pal1, pix1)
                    + make_sample.MARKER + make_sample.picture_bytes(pal2, pix2))
            data = make_sample.filler(size - len(pair) - 16, 7) + pair + make_sample.filler(16, 9)
        else:
            data = make_sample.sized(size, layout)
        with open(path, "wb") as f:
            f.write(data)


def time_input(dosbox, dos_dir, program_path, name, shape, cycles, runs, timeout):
    root = tempfile.mkdtemp(prefix="wexa-dosbench-")
    try:
        c, d = os.path.join(root, "c"), os.path.join(root, "d")
        os.mkdir(c)
        os.mkdir(d)
        make_input(os.path.join(c, name), shape)
        shutil.copy(program_path, os.path.join(d, "WEXAIMGR.COM"))
        for program in ("TICKS.COM", "BLOCKRD.COM"):
            shutil.copy(os.path.join(dos_dir, program), d)
        lines = []
        for _ in range(runs):
            lines += [r"D:\TICKS >> D:\T.TXT",
                      rf"D:\WEXAIMGR {name} < NUL > D:\OUT.TXT",
                      r"D:\TICKS >> D:\T.TXT",
                      rf"D:\BLOCKRD {name}",
                      r"D:\TICKS >> D:\T.TXT"]
        config = os.path.join(root, "dosbox.conf")
        with open(config, "w") as f:
            f.write(CONFIG.format(cycles=cycles, c=c, d=d, lines="\n".join(lines)))
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=root)
        subprocess.run([dosbox, "-conf", config], stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env,
                       timeout=timeout, start_new_session=True, check=True)
        with open(os.path.join(d, "T.TXT")) as f:
            ticks = [int(line) for line in f.read().split()]
        if len(ticks) != 3 * runs:
            sys.exit(f"{name}: the session noted {len(ticks)} tick counts, not {3 * runs}")
        program = [(ticks[3 * i + 1] - ticks[3 * i]) / TICKS_PER_SECOND for i in range(runs)]
        reader = [(ticks[3 * i + 2] - ticks[3 * i + 1]) / TICKS_PER_SECOND for i in range(runs)]
        return statistics.median(program), statistics.median(reader)
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dos-dir", default=os.path.join(SOURCE, "build-dos"))
    parser.add_argument("--program", help="the WEXAIMGR.COM to time (default: in --dos-dir)")
    parser.add_argument("--cycles", type=int, default=3000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--timeout", type=int, default=900)
    args = parser.parse_args()
    program_path = args.program or os.path.join(args.dos_dir, "WEXAIMGR.COM")
    dosbox = shutil.which("dosbox")
    if not dosbox:
        sys.exit("DOSBox is not installed (Debian's dosbox package)")
    print(f"DOSBox at cycles=fixed {args.cycles}, emulated time from the BIOS tick count, "
          f"median of {args.runs} runs")
    print("| input | WEXAIMGR.COM | bare 4 KiB block reader | ratio |")
    print("|---|---|---|---|")
    for name, what, shape in INPUTS:
        program, reader = time_input(dosbox, args.dos_dir, program_path, name, shape, args.cycles,
                                     args.runs, args.timeout)
        tick = 1 / TICKS_PER_SECOND
        shown = f"{reader:.2f} s" if reader > 0 else f"under {tick:.3f} s (one tick)"
        ratio = f"{program / reader:.0f}x" if reader > 0 else "-"
        print(f"| {name} ({what}) | {program:.2f} s | {shown} | {ratio} |", flush=True)


if __name__ == "__main__":
    main()
