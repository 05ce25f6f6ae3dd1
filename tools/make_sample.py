#!/usr/bin/env python3
"""Makes Wexa-like sample files from two pictures this project draws itself.

Each picture is 96 x 90 pixels with 256 colours, stored as a 40-byte bitmap
information header, a 1024-byte colour table and 8640 pixel bytes right after
the marker 88 35 00 00, amid filler bytes that hold no marker. Byte value 253
occurs in the pixels and in the colour table, so the repair shows.

    make_sample.py OUTPUT               the bundled sample (two pictures)
    make_sample.py OUTPUT --size N      N bytes, markers placed by --layout
    make_sample.py OUTPUT --size N --layout none|late|early

Importable: pictures(), picture_bytes(), expected_bitmap() are used by tests.
"""

import argparse
import struct
import sys

WIDTH = 96
HEIGHT = 90
MARKER = bytes([0x88, 0x35, 0x00, 0x00])
PICTURE_LENGTH = 40 + 1024 + WIDTH * HEIGHT  # 9704
HEADER = bytes([0x42, 0x4D, 0xC2, 0x25, 0, 0, 0, 0, 0, 0, 0x36, 0x04, 0, 0])


def _palette(seed):
    """256 colours as blue, green, red, 0; some components are 253."""
    table = bytearray()
    for i in range(256):
        r = (i * 7 + seed * 31) % 256
        g = (i * 3 + seed * 17) % 256
        b = (255 - i + seed * 5) % 256
        if i % 16 == 5:
            g = 253
        table += bytes([b, g, r, 0])
    return bytes(table)


def _spots(x, y):
    """A spotted dog's coat: round dark spots on a light ground."""
    spots = [(20, 20, 9), (60, 15, 7), (40, 50, 11), (75, 60, 8), (15, 70, 6), (85, 30, 5)]
    for i, (cx, cy, r) in enumerate(spots):
        if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
            return 253 if i % 2 == 0 else 170
    return (x + y) % 200


def _rings(x, y):
    """Rings round the middle, every eighth one colour 253."""
    d2 = (x - WIDTH // 2) ** 2 + (y - HEIGHT // 2) ** 2
    ring = int(d2 ** 0.5) // 3
    return 253 if ring % 8 == 0 else (ring * 13 + x) % 256


def pictures():
    """The two pictures: (palette bytes, pixel indices bottom row first)."""
    result = []
    for seed, draw in ((1, _spots), (2, _rings)):
        pixels = bytes(draw(x, y) for y in range(HEIGHT) for x in range(WIDTH))
        result.append((_palette(seed), pixels))
    return result


def picture_bytes(palette, pixels):
    """The bytes that follow a marker: information header, colours, pixels."""
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, WIDTH * HEIGHT,
                       2835, 2835, 256, 0)
    data = info + palette + pixels
    assert len(data) == PICTURE_LENGTH
    return data


def expected_bitmap(palette, pixels):
    """The bitmap file the program writes for a picture: 253 becomes 170."""
    return HEADER + picture_bytes(palette, pixels).replace(b"\xfd", b"\xaa")


def filler(length, seed):
    """Deterministic bytes that never hold the marker, nor end in part of it."""
    out = bytearray()
    state = seed * 2654435761 % (1 << 32) or 1
    while len(out) < length:
        state = (state * 1103515245 + 12345) % (1 << 31)
        byte = (state >> 16) & 0xFF
        if byte == 0x88:
            byte = 0x89
        out.append(byte)
    return bytes(out)


def sample():
    """The bundled sample: some filler, two pictures, more filler."""
    (pal1, pix1), (pal2, pix2) = pictures()
    title = b"WEXA\x1a sample data file made by wexaimgr's tools/make_sample.py\x00"
    return (title + filler(3000, 1) + MARKER + picture_bytes(pal1, pix1) + filler(2000, 2)
            + MARKER + picture_bytes(pal2, pix2) + filler(1500, 3))


def sized(size, layout):
    """A file of size bytes: no marker (none), both pictures near its start
    (early), or both in its last 100 KiB (late)."""
    (pal1, pix1), (pal2, pix2) = pictures()
    pair = (MARKER + picture_bytes(pal1, pix1) + filler(4096, 2)
            + MARKER + picture_bytes(pal2, pix2))
    if layout == "none":
        return _fill_to(size, 4)
    if layout == "early":
        head = filler(4096, 5) + pair
    else:
        head = _fill_to(size - 100 * 1024, 7) + filler(1024, 8) + pair
    return head + _fill_to(size - len(head), 9)


def _fill_to(size, seed):
    block = filler(1 << 16, seed)
    whole, part = divmod(max(size, 0), len(block))
    return block * whole + block[:part]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("--size", type=int)
    parser.add_argument("--layout", choices=("none", "late", "early"), default="early")
    args = parser.parse_args()
    data = sample() if args.size is None else sized(args.size, args.layout)
    with open(args.output, "wb") as out:
        out.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
