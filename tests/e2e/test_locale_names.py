"""Names and redirected text in the locale's character set: taken into code
page 437, the program's one character set, on the way in, and back into the
locale's bytes on the way to the disk and to standard output. In the C
locale bytes pass as they are."""

import os
import unittest

from e2e_support import BANNER, PROMPT, SEARCHING, TWO_FOUND, Scratch, expected_pictures
from test_locales import latin1_locale

UTF8 = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
C = {"LANG": "C", "LC_ALL": "C"}
SUBSTITUTE = b"\x1a"  # a character code page 437 lacks, as the program shows it


def locales():
    """Each locale with a character set beyond ASCII: its name, environment
    and Python's name of its character set."""
    found = [("C.UTF-8", UTF8, "utf-8")]
    latin1 = latin1_locale()
    if latin1 is None:
        print("no ISO-8859-1 locale could be made (locales): those cases are skipped")
    else:
        found.append(("ISO-8859-1", latin1, "latin-1"))
    return found


def names(s):
    return sorted(os.listdir(os.fsencode(s.path)))


def read(s, name):
    with open(os.path.join(os.fsencode(s.path), name), "rb") as f:
        return f.read()


def place(s, name):
    """The sample under a name given in bytes."""
    with open(os.path.join(os.fsencode(s.path), name), "wb") as f:
        f.write(open(s.file("SPOT.PET"), "rb").read())
    os.remove(s.file("SPOT.PET"))


class LocaleNames(unittest.TestCase):
    def test_the_second_name_counts_characters(self):
        # The second name is the input less its last five characters: é, not
        # half of it.
        for lang, env, charset in locales():
            with self.subTest(lang=lang), Scratch() as s:
                place(s, "éü.pet".encode(charset))
                status, out, _ = s.run("éü.pet".encode(charset), env=env)
                self.assertEqual(status, 0)
                self.assertEqual(out, SEARCHING + "éü.PET\r\n".encode(charset) + TWO_FOUND)
                self.assertEqual(names(s), sorted(n.encode(charset)
                                                  for n in ("éü.BMP", "é2.BMP", "éü.pet")))
                first, second = expected_pictures()
                self.assertEqual(read(s, "éü.BMP".encode(charset)), first)
                self.assertEqual(read(s, "é2.BMP".encode(charset)), second)

    def test_a_character_code_page_437_lacks_is_a_bad_file_name(self):
        # The euro sign is in neither set's code page 437 form; ø is in
        # Latin-1 but not in code page 437. In a folder's name as well.
        cases = {"C.UTF-8": ["€x.pet", "øx.pet", "€/spot.pet"],
                 "ISO-8859-1": ["øx.pet", "ø/spot.pet"]}
        for lang, env, charset in locales():
            for name in cases[lang]:
                with self.subTest(lang=lang, name=name), Scratch() as s:
                    if "/" in name:
                        folder = name.split("/")[0].encode(charset)
                        os.mkdir(os.path.join(os.fsencode(s.path), folder))
                    before = names(s)
                    status, out, _ = s.run(name.encode(charset), env=env)
                    self.assertEqual(status, 64)
                    shown = SUBSTITUTE + name[1:].upper().encode()
                    self.assertTrue(out.startswith(SEARCHING + shown + b"\r\n"), out)
                    self.assertIn(b"Bad file name in module", out)
                    self.assertEqual(names(s), before)

    def test_a_name_typed_on_standard_input(self):
        # The typed line and the name go out as they came in; the name's
        # ASCII letters alone fold, and it finds the file by them.
        for lang, env, charset in locales():
            with self.subTest(lang=lang), Scratch() as s:
                place(s, "été.pet".encode(charset))
                status, out, _ = s.run(stdin="été.pet\r\n".encode(charset), env=env)
                self.assertEqual(status, 0)
                self.assertEqual(out, BANNER + PROMPT + "été.pet\r\n\r\n".encode(charset)
                                 + SEARCHING + "été.pet\r\n".encode(charset) + TWO_FOUND)
                self.assertEqual(names(s), sorted(n.encode(charset)
                                                  for n in ("éT2.BMP", "éTé.BMP", "été.pet")))

    def test_only_ascii_letters_fold(self):
        for lang, env, charset in locales():
            with self.subTest(lang=lang), Scratch() as s:
                place(s, "ÉTÉ.PET".encode(charset))
                status, out, _ = s.run("été.pet".encode(charset), env=env)
                self.assertEqual(status, 53)
                self.assertTrue(out.startswith(SEARCHING + "éTé.PET\r\n".encode(charset)), out)
                self.assertIn(b"File not found in module", out)

    def test_broken_input_bytes_are_substitutes(self):
        # A Latin-1 é in a UTF-8 locale begins no character; a character cut
        # short by the line's end is broken as well.
        for typed in (b"\xe9.pet\r\n", b"ab.pe\xc3\r\n"):
            with self.subTest(typed=typed), Scratch() as s:
                status, out, _ = s.run(stdin=typed, env=UTF8)
                self.assertEqual(status, 64)
                shown = typed.replace(b"\xe9", SUBSTITUTE).replace(b"\xc3", SUBSTITUTE)
                self.assertTrue(out.startswith(BANNER + PROMPT + shown), out)
                self.assertIn(b"Bad file name in module", out)
                self.assertEqual(names(s), [b"SPOT.PET"])

    def test_a_glyph_of_a_control_code_is_a_bad_file_name(self):
        # The note is 13 and the inverse bullet 8 in code page 437: coming in
        # they are the substitute, never the end of the tail or Backspace.
        # A file MUSIC or SPOT.PET beside them is never reached.
        for how, name in (("tail", "MUSIC♪.PET"), ("typed", "SPOTX◘.PET"), ("tail", "☺◙←.PET")):
            with self.subTest(how=how, name=name), Scratch() as s:
                s.write("MUSIC", open(s.file("SPOT.PET"), "rb").read())
                before = names(s)
                if how == "tail":
                    status, out, _ = s.run(name.encode(), env=UTF8)
                else:
                    status, out, _ = s.run(stdin=(name + "\r\n").encode(), env=UTF8)
                self.assertEqual(status, 64, out)
                self.assertIn(b"Bad file name in module", out)
                self.assertEqual(names(s), before)

    def test_standard_output_is_valid_utf8(self):
        with Scratch() as s:
            place(s, "│■.pet".encode())
            status, out, _ = s.run(stdin="│■.pet\r\nx".encode(), env=UTF8)
            self.assertEqual(status, 0)
            text = out.decode("utf-8")
            self.assertIn("Searching for bitmap(s) in: │■.pet\r\n", text)
            self.assertIn("│■.BMP".encode(), names(s))


class TheCLocale(unittest.TestCase):
    def test_bytes_pass_as_they_are(self):
        # Each byte is a character: the second name cuts é in half, as before.
        with Scratch() as s:
            utf8 = "éü.pet".encode()
            place(s, utf8)
            status, out, _ = s.run(utf8, env=C)
            self.assertEqual(status, 0)
            self.assertEqual(out, SEARCHING + "éü.PET\r\n".encode() + TWO_FOUND)
            self.assertEqual(names(s), sorted([b"\xc3\xa9\xc3\xbc.BMP", b"\xc3\xa9\xc3" b"2.BMP",
                                               utf8]))
        with Scratch() as s:
            place(s, b"\xf8x.pet")
            status, out, _ = s.run(stdin=b"\xf8x.pet\r\n", env=C)
            self.assertEqual(out, BANNER + PROMPT + b"\xf8x.pet\r\n\r\n" + SEARCHING
                             + b"\xf8x.pet\r\n" + TWO_FOUND)
            self.assertEqual(names(s), [b"\xf82.BMP", b"\xf8X.BMP", b"\xf8x.pet"])


if __name__ == "__main__":
    unittest.main()
