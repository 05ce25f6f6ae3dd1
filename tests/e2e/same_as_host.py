"""The cases every other build of the program must answer exactly as the host
program does, with standard input and output redirected: the DOS program in
DOSBox and the Windows program under Wine run each and compare.
"""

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
