"""The cases every other build of the program must answer exactly as the host
program does, with standard input and output redirected: the DOS program in
DOSBox, the Windows program under Wine and the page's program under node run
each and compare.
"""

import os
from concurrent.futures import ThreadPoolExecutor

SAMPLE = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                      "examples", "SPOT.PET")
with open(SAMPLE, "rb") as f:
    SAMPLE_BYTES = f.read()

# (name, command tail, standard input, files besides the sample)
SAME_AS_HOST = [
    ("name on the command line", "spot.pet", b"", {}),
    ("name typed on standard input", "", b"spot.pet\n", {}),
    ("name typed with CR LF", "", b"Spot.Pet\r\n", {}),
    ("exit word", "", b"exit\n", {}),
    ("exit word with blanks", "", b"  Exit  \r\n", {}),
    ("exit word with CR", "", b"EXIT\r", {}),
    ("older longer picture cut", "SPOT.PET", b"", {"SPOT.BMP": b"\xee" * 30000}),
    ("no marker", "plain.dat", b"", {"PLAIN.DAT": b"no pictures here" * 100}),
    ("one short picture", "short.pet", b"", {"SHORT.PET": b"ab\x88\x35\x00\x00" + b"\xfd" * 99}),
    ("four-character name", "ABCD", b"", {}),
    ("empty typed name", "", b"\n", {}),
    ("bad character", "bad+name.pet", b"", {}),
    ("second dot", "a.b.c.pet", b"", {}),
    ("missing file", "gone.pet", b"", {}),
    ("missing folder", "nodir\\gone.pet", b"", {}),
    ("output that is the input", "picture.bmp", b"", {"PICTURE.BMP": b"\x88\x35\x00\x00" * 3}),
    ("drive without a current directory", "Q:SPOT.PET", b"", {}),
    ("input in a folder", "game\\spot.pet", b"", {"GAME/SPOT.PET": b"\x88\x35\x00\x00xyz"}),
    ("input ends in the typed name", "", b"spot", {}),
    ("folder as input", "folder.pet", b"", {"FOLDER.PET": None}),
    ("break code in the typed name", "", b"SPO\x03T.PET\r\n", {}),
]

# The cases of names a host's file system has and DOS's has not, which the
# DOS program answers as DOS does or cannot have: a slash, the root of a
# missing drive, long host names, files past the first read block.
HOST_NAME_CASES = [
    ("missing folder, slash", "nodir/gone.pet", b"", {}),
    ("root of a missing drive", "Q:\\SPOT.PET", b"", {}),
    ("long name by its short form", "MY-PET-D.DOG", b"", {"my-pet-dalmatian.dog": SAMPLE_BYTES}),
    ("long folder by its short form", "LONG FOL.DER\\X.PET", b"",
     {"Long Folder Name/x.pet": b"\x88\x35\x00\x00" * 2}),
    ("a short form that fits two fits none", "LONGFILE.NAM", b"",
     {"longfilename1": b"\x88\x35\x00\x00", "longfilename2": b""}),
    ("exact spelling first", "spot.pet", b"", {"Spot.Pet": b"\x88\x35\x00\x00other"}),
    ("a cut name", "longfilename", b"", {"LONGFILE.NAM": b"\x88\x35\x00\x00" + b"\xfd" * 10}),
    ("a long name on the command line", "Spot the Dog.pet", b"",
     {"Spot the Dog.pet": SAMPLE_BYTES}),
    ("a long folder and name on the command line", "Game Pictures\\Spot the Dog (1).pet", b"",
     {"Game Pictures/Spot the Dog (1).pet": SAMPLE_BYTES}),
    ("long names of one short form on the command line", "Spot the Dog (2).pet", b"",
     {"Spot the Dog (1).pet": b"\x88\x35\x00\x00", "Spot the Dog (2).pet": SAMPLE_BYTES}),
    ("a long name with characters DOS refuses", "Spot [copy].pet", b"",
     {"Spot [copy].pet": SAMPLE_BYTES}),
    ("a numbered short form", "spot t~1.pet", b"",
     {"Spot the Dog (1).pet": SAMPLE_BYTES, "Spot the Dog (2).pet": b"\x88\x35\x00\x00"}),
    ("a character code page 437 lacks in a folder", "日\\spot.pet", b"",
     {"日/spot.pet": SAMPLE_BYTES}),
    ("a character code page 437 lacks, a file of that name", "日.pet", b"",
     {"日.pet": SAMPLE_BYTES}),
    ("a name with a character code page 437 lacks matches nothing", "a.pet", b"",
     {"\u0101.pet": SAMPLE_BYTES, "\u0101/spot.pet": SAMPLE_BYTES}),
    ("a folder with a character code page 437 lacks matches nothing", "a\\spot.pet", b"",
     {"\u0101/spot.pet": SAMPLE_BYTES}),
    ("markers beyond the first read block", "big.pet", b"",
     {"BIG.PET": b"x" * 70000 + SAMPLE_BYTES + b"y" * 140000 + SAMPLE_BYTES}),
]


def assert_same_as_host(test, cases, run_other, run_host):
    """Runs each case in the other build (run_other) and in the host program
    (run_host), both given (tail, stdin, files) and giving (status, stdout,
    files), four at a time; each must give the host's status, output and
    files, byte for byte."""
    def run_both(case):
        _, tail, stdin, files = case
        return run_host(tail, stdin, files), run_other(tail, stdin, files)

    with ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(run_both, cases))
    for case, (host, other) in zip(cases, results):
        with test.subTest(case=case[0]):
            test.assertEqual(other[1], host[1])
            test.assertEqual(other[0], host[0])
            test.assertEqual(sorted(other[2]), sorted(host[2]))
            for name, data in host[2].items():
                test.assertEqual(other[2][name], data, name)
