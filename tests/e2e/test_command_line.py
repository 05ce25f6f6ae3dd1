"""The command line as a user of today gives it: long names of existing
files and folders reach them by their short forms, and --help and
--version answer without running."""

import os
import unittest

from e2e_support import PROGRAM, SAMPLE, TWO_FOUND, Scratch, expected_pictures

with open(SAMPLE, "rb") as f:
    SAMPLE_BYTES = f.read()
NO_MARKER = b"no pictures in here\r\n" * 10


class LongNames(unittest.TestCase):
    def assert_two_pictures(self, s, out, status, shown, first, second):
        self.assertEqual(status, 0, out)
        self.assertIn(b"Searching for bitmap(s) in: " + shown + b"\r\n", out)
        self.assertTrue(out.endswith(TWO_FOUND), out)
        pictures = expected_pictures()
        self.assertEqual(s.read(first), pictures[0])
        self.assertEqual(s.read(second), pictures[1])

    def test_a_long_name_reaches_its_file_and_names_the_pictures_by_its_short_form(self):
        # (arguments, the file as made, the name shown, the two pictures)
        cases = [
            (["Spot the Dog.pet"], "Spot the Dog.pet", b"SPOT THE.PET", "SPOT THE.BMP",
             "SPOT TH2.BMP"),
            (["Spot", "the", "Dog.pet"], "Spot the Dog.pet", b"SPOT THE.PET", "SPOT THE.BMP",
             "SPOT TH2.BMP"),
            (["my-pet-dalmatian.dog"], "my-pet-dalmatian.dog", b"MY-PET-D.DOG", "MY-PET-D.BMP",
             "MY-PET-2.BMP"),
            (["SPOT - Copy.PET"], "SPOT - Copy.PET", b"SPOT - C.PET", "SPOT - C.BMP",
             "SPOT - 2.BMP"),
            (["Spot [copy].pet"], "Spot [copy].pet", b"SPOT _~1.PET", "SPOT _~1.BMP",
             "SPOT _~2.BMP"),
            (["[Pets]/a+b.pet"], "[Pets]/a+b.pet", b"_PETS_~1/A_B~1.PET", "[Pets]/A_B~1.BMP",
             "[Pets]/A_B~2.BMP"),
            (["Game Pictures/Spot the Dog (1).pet"], "Game Pictures/Spot the Dog (1).pet",
             b"GAME PIC.TUR/SPOT THE.PET", "Game Pictures/SPOT THE.BMP",
             "Game Pictures/SPOT TH2.BMP"),
            (["./Game Pictures/../Game Pictures/Spot.pet.bak"], "Game Pictures/Spot.pet.bak",
             b"./GAME PIC.TUR/../GAME PIC.TUR/SPOT.PET", "Game Pictures/SPOT.BMP",
             "Game Pictures/SPO2.BMP"),
        ]
        for args, made, shown, first, second in cases:
            with self.subTest(args=args), Scratch(sample=False) as s:
                os.makedirs(os.path.dirname(s.file(made)), exist_ok=True)
                s.write(made, SAMPLE_BYTES)
                status, out, _ = s.run(*args)
                self.assert_two_pictures(s, out, status, shown, first, second)

    def test_a_full_path_of_long_folders(self):
        with Scratch(sample=False) as s:
            os.makedirs(s.file("My Long Folder Name"))
            s.write("My Long Folder Name/Spot the Dog.pet", SAMPLE_BYTES)
            status, out, _ = s.run(s.file("My Long Folder Name/Spot the Dog.pet"))
            self.assertEqual(status, 0, out)
            self.assertIn(b"/MY LONG .FOL/SPOT THE.PET\r\n", out)
            self.assertEqual(sorted(os.listdir(s.file("My Long Folder Name"))),
                             ["SPOT TH2.BMP", "SPOT THE.BMP", "Spot the Dog.pet"])

    def test_two_long_names_of_one_short_form_each_reach_their_own_file(self):
        with Scratch(sample=False) as s:
            s.write("Spot the Dog (1).pet", SAMPLE_BYTES)
            s.write("Spot the Dog (2).pet", NO_MARKER)
            status, out, _ = s.run("Spot the Dog (1).pet")
            self.assert_two_pictures(s, out, status, b"SPOT T~1.PET", "SPOT T~1.BMP",
                                     "SPOT T~2.BMP")
            status, out, _ = s.run("Spot the Dog (2).pet")
            self.assertEqual(status, 0, out)
            self.assertIn(b"in: SPOT T~3.PET\r\n", out)
            self.assertIn(b"NO BITMAP FOUND", out)
            self.assertEqual(s.read("SPOT T~3.BMP"), b"")
            # The numbered form given as it is reaches the same file.
            status, out, _ = s.run("spot t~3.pet")
            self.assertIn(b"NO BITMAP FOUND", out)
            # The plain short form fits both, so it fits none.
            status, out, _ = s.run("SPOT THE.PET")
            self.assertEqual(status, 53, out)

    def test_an_entry_spelled_as_the_short_form_keeps_it(self):
        with Scratch(sample=False) as s:
            s.write("MY-PET-D.DOG", NO_MARKER)
            s.write("my-pet-dalmatian.dog", SAMPLE_BYTES)
            status, out, _ = s.run("my-pet-dalmatian.dog")
            self.assert_two_pictures(s, out, status, b"MY-PET~1.DOG", "MY-PET~1.BMP",
                                     "MY-PET~2.BMP")
            status, out, _ = s.run("MY-PET-D.DOG")
            self.assertIn(b"NO BITMAP FOUND", out)

    def test_names_that_name_nothing_and_typed_names_keep_the_dos_rules(self):
        with Scratch(sample=False) as s:
            s.write("Spot the Dog.pet", SAMPLE_BYTES)
            status, out, _ = s.run("No Such Dog.pet")
            self.assertEqual(status, 64, out)
            status, out, _ = s.run(stdin=b"Spot the Dog.pet\r\n")
            self.assertEqual(status, 64, out)
            self.assertEqual(s.names(), ["Spot the Dog.pet"])


class Questions(unittest.TestCase):
    def test_help_and_version_answer_and_write_nothing(self):
        version_file = os.path.join(os.path.dirname(PROGRAM), "version.txt")
        for arg, starts in (("--help", b"Usage: wexaimgr [NAME]\n"), ("--version", b"wexaimgr ")):
            with self.subTest(arg=arg), Scratch(sample=False) as s:
                status, out, err = s.run(arg)
                self.assertEqual(status, 0)
                self.assertTrue(out.startswith(starts), out)
                self.assertEqual(err, b"")
                self.assertEqual(s.names(), [])
                if arg == "--help":
                    self.assertIn(b"man wexaimgr", out)
                elif os.path.exists(version_file):
                    with open(version_file, "rb") as f:
                        self.assertEqual(out, b"wexaimgr " + f.read())

    def test_every_other_command_line_is_a_name(self):
        # (arguments, exit status): -h is too short a name, the rest name
        # files that do not exist.
        cases = [(["-h"], 5), (["--help", "x"], 53), (["--HELP"], 53), (["--versions"], 53)]
        for args, expected in cases:
            with self.subTest(args=args), Scratch(sample=False) as s:
                status, out, _ = s.run(*args)
                self.assertEqual(status, expected, out)
                self.assertNotIn(b"Usage", out)


if __name__ == "__main__":
    unittest.main()
