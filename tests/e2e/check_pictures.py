"""Decodes the pictures the program writes with a real image reader (Pillow)."""

import sys
import unittest

try:
    from PIL import Image
except ImportError:
    print("SKIP: Pillow (Debian's python3-pil) is not installed for", sys.executable)
    sys.exit(77)

from e2e_support import Scratch, make_sample


class Pictures(unittest.TestCase):
    def test_both_pictures_decode_pixel_for_pixel(self):
        with Scratch() as s:
            status, _, _ = s.run("SPOT.PET")
            self.assertEqual(status, 0)
            for name, (palette, pixels) in zip(["SPOT.BMP", "SPO2.BMP"], make_sample.pictures()):
                with self.subTest(name=name), Image.open(s.file(name)) as image:
                    self.assertEqual(image.format, "BMP")
                    self.assertEqual(image.size, (96, 90))
                    self.assertEqual(image.mode, "P")  # 8 bits, a colour table
                    repaired = bytes(170 if p == 253 else p for p in pixels)
                    rows = [repaired[y * 96:(y + 1) * 96] for y in range(90)]
                    self.assertEqual(image.tobytes(), b"".join(reversed(rows)))
                    colours = bytes(170 if b == 253 else b for b in palette)
                    # The table holds blue, green, red, 0; the reader gives red, green, blue.
                    expected = b"".join(bytes([colours[i + 2], colours[i + 1], colours[i]])
                                        for i in range(0, 1024, 4))
                    self.assertEqual(bytes(image.getpalette()[:768]), expected)


if __name__ == "__main__":
    unittest.main()
