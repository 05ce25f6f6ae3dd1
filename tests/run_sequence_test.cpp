// The whole run on the test platform: its paths, outputs and outcome lines.
#include <gtest/gtest.h>

#include "support/test_platform.h"

using namespace testworld;

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes marker = {136, 53, 0, 0};
// These 14 bytes open each picture file, so a full one is 14 + 9704 = 9718 bytes long, the length
// the tests below expect.
const Bytes header = {0x42, 0x4D, 0xC2, 0x25, 0, 0, 0, 0, 0, 0, 0x36, 0x04, 0, 0};

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Values stay within 1 to 120, so a picture never holds 136, the marker's first byte, nor 253,
// which the copy changes. Markers and bytes to repair therefore stand only where a test puts them.
Bytes picture(size_t count, uint8_t seed) {
  Bytes bytes(count);
  for (size_t i = 0; i < count; ++i)
    bytes[i] = uint8_t((i * 7 + seed) % 120 + 1);
  return bytes;
}

Bytes filler(size_t count) {
  return Bytes(count, 0x11);
}

// Builds the expected output from the bytes that follow a marker. It does not turn 253 into 170,
// so a caller with such a byte must pass the repaired bytes.
Bytes bitmapOf(const Bytes& after) {
  Bytes file = header;
  file.insert(file.end(), after.begin(),
              after.begin() + long(std::min<size_t>(after.size(), 9704)));
  // An input that ends before 9704 bytes adds one 0, from the read that met the end: 300 bytes
  // make a file of 14 + 300 + 1 = 315.
  if (after.size() < 9704) file.push_back(0);
  return file;
}

// A run with the name on the command line, standard input and output
// redirected (the input holding one key for the key wait).
int runTail(const std::string& tail, const std::string& input = "\r") {
  world().commandTail = tail;
  world().stdinBytes = input;
  return runProgram();
}

const std::string searching = "Searching for bitmap(s) in: ";
const std::string strike = "\r\nStrike any key to close...\r\n";

std::string lines(std::initializer_list<std::string> texts) {
  std::string all;
  for (const std::string& text : texts)
    all += text + "\r\n";
  return all;
}

TEST(RunSequence, TwoPicturesFromTheCommandTail) {
  resetWorld();
  Bytes first = picture(9704, 1), second = picture(9800, 2);
  first[10] = 253;
  // The copy reads one byte beyond the 9704 it keeps. Here that byte is the first of the 30 filler
  // bytes, so the second marker is still whole when the next scan begins.
  addFile("C:\\GAME\\SPOT.PET", concat({filler(50), marker, first, filler(30), marker, second}));
  EXPECT_EQ(runTail(" spot.pet"), 0);
  EXPECT_EQ(world().stdoutBytes, lines({searching + "SPOT.PET", "", "One Bitmap Found...Reading...",
                                        "2nd Bitmap Found...Reading...", "", "", "",
                                        "Finished.  Two Bitmaps Found & Repaired."}) +
                                     strike);
  Bytes repaired = first;
  repaired[10] = 170;
  EXPECT_EQ(findFile("C:\\GAME\\SPOT.BMP")->bytes, bitmapOf(repaired));
  EXPECT_EQ(findFile("C:\\GAME\\SPO2.BMP")->bytes, bitmapOf(second));
  EXPECT_TRUE(world().handles.empty());
}

// The outcome is a borrowed pointer, so the string behind it must outlive the table. The last
// field is the full length of the first output, header included.
struct OutcomeCase {
  const char* what;
  Bytes input;
  const char* outcome;
  bool secondFile;
  size_t firstLength;
};

TEST(RunSequence, OutcomeLinesFollowThePicturesFound) {
  const std::string one = "Finished.  One Bitmap Found & Repaired.";
  const std::string two = "Finished.  Two Bitmaps Found & Repaired.";
  // In the short case everything after the first marker belongs to the first picture, the second
  // marker too: 14 + (200 + 4 + 100) + 1 = 319. In the fourth case the input ends after 136, 53
  // and reads past the end give 0, which completes the marker; the second file is then created
  // although no picture bytes are left for it.
  const OutcomeCase cases[] = {
      {"one marker, no second", concat({marker, picture(12000, 1)}), one.c_str(), false, 9718},
      {"a short picture makes no second scan",
       concat({marker, picture(200, 1), marker, picture(100, 2)}), one.c_str(), false, 319},
      {"exactly 9704 bytes: the second scan finds nothing", concat({marker, picture(9704, 1)}),
       one.c_str(), false, 9718},
      {"a marker cut off at the end is completed by zeros",
       concat({marker, picture(9705, 1), filler(40), {136, 53}}), two.c_str(), true, 9718},
      {"a marker inside the first picture is not found",
       concat({marker, picture(500, 1), marker, picture(9300, 1)}), one.c_str(), false, 9718},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.what);
    resetWorld();
    addFile("C:\\GAME\\DOG.PET", c.input);
    EXPECT_EQ(runTail(" DOG.PET"), 0);
    EXPECT_NE(world().stdoutBytes.find(c.outcome), std::string::npos);
    EXPECT_EQ(findFile("C:\\GAME\\DOG.BMP")->bytes.size(), c.firstLength);
    EXPECT_EQ(findFile("C:\\GAME\\DO2.BMP") != nullptr, c.secondFile);
  }
}

TEST(RunSequence, OnlyTwoPicturesAreWrittenAndTheRestIsNotRead) {
  resetWorld();
  // The first picture has 9705 bytes because the copy reads and drops the last one. With 9704, the
  // dropped byte would be the 136 of the next marker, and the second picture would be missed.
  Bytes input =
      concat({marker, picture(9705, 1), marker, picture(9800, 2), marker, picture(9800, 3)});
  addFile("C:\\GAME\\DOG.PET", input);
  EXPECT_EQ(runTail(" DOG.PET"), 0);
  EXPECT_EQ(findFile("C:\\GAME\\DO2.BMP")->bytes.size(), 9718u);
  EXPECT_EQ(world().files.size(), 3u);
  // Two markers and two pictures' bytes plus the dropped ones were read.
  EXPECT_EQ(callsOf("readFile"), 4 + 9705 + 4 + 9705);
}

// The first output is opened before the search, so it exists even when no marker is found; the
// second is opened only for a second picture. An older file under the first name keeps its bytes,
// since nothing is written over them.
TEST(RunSequence, NoMarkerLeavesAnEmptyFirstOutput) {
  resetWorld();
  addFile("C:\\GAME\\PLAIN.DAT", filler(500));
  EXPECT_EQ(runTail(" plain.dat"), 0);
  EXPECT_EQ(world().stdoutBytes, lines({searching + "PLAIN.DAT", "", "",
                                        "Bitmap Not Found!  This may not be a Wexa file.",
                                        "Finished.  NO BITMAP FOUND!!"}) +
                                     strike);
  EXPECT_TRUE(findFile("C:\\GAME\\PLAIN.bmp")->bytes.empty());
  EXPECT_EQ(findFile("C:\\GAME\\PLAI2.bmp"), nullptr);

  // An existing first output that gets no picture is left as it was.
  resetWorld();
  addFile("C:\\GAME\\PLAIN.DAT", filler(500));
  addFile("C:\\GAME\\PLAIN.BMP", "older picture");
  EXPECT_EQ(runTail(" plain.dat"), 0);
  EXPECT_EQ(findFile("C:\\GAME\\PLAIN.BMP")->bytes,
            Bytes({'o', 'l', 'd', 'e', 'r', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}));
}

// The older file is 20000 bytes long and the new picture needs only 315, so the comparison fails
// if a tail of the old bytes survives.
TEST(RunSequence, APictureFileHoldsExactlyThePicture) {
  resetWorld();
  Bytes after = picture(300, 1);
  addFile("C:\\GAME\\DOG.PET", concat({marker, after}));
  addFile("C:\\GAME\\DOG.BMP", Bytes(20000, 0xEE));
  EXPECT_EQ(runTail(" DOG.PET"), 0);
  EXPECT_EQ(findFile("C:\\GAME\\DOG.BMP")->bytes, bitmapOf(after));
}

TEST(RunSequence, AMissingInputIsReportedAndNotCreated) {
  resetWorld();
  EXPECT_EQ(runTail(" GONE.PET"), 53);
  EXPECT_EQ(world().stdoutBytes,
            lines({searching + "GONE.PET", ""}) +
                "\r\nFile not found in module WEXAIMGR at address 0EB3:01F4\r\n");
  // Neither the input nor an output may appear, so the missing input has to stop the run before
  // the first output is created.
  EXPECT_TRUE(world().files.empty());
}

TEST(RunSequence, NamesTooShortStopBeforeAnythingIsPrintedOrOpened) {
  // On the command tail "exit" is an ordinary name of four characters. It is too short for the
  // second output name, which cuts five, and so gives error 5 instead of the quiet end it has at
  // the prompt.
  for (const char* tail : {" ABCD", " ABC", " exit"}) {
    SCOPED_TRACE(tail);
    resetWorld();
    addFile("C:\\GAME\\ABCD", "data");
    EXPECT_EQ(runTail(tail), 5);
    std::string expected = "\r\nIllegal function call in module WEXAIMGR at address 0EB3:";
    EXPECT_EQ(world().stdoutBytes.substr(0, expected.size()), expected);
    // The six further characters are the four hex digits of the offset and the line end; the
    // digits themselves are left open because they differ with the place of the stop.
    EXPECT_EQ(world().stdoutBytes.size(), expected.size() + 6);
    EXPECT_TRUE(world().handles.empty());
    EXPECT_EQ(world().files.size(), 1u);
  }
}

TEST(RunSequence, OutputsThatAreTheInputOrEachOtherAreRefused) {
  // PIC.BMP's first output is PIC.bmp itself.
  resetWorld();
  Bytes input = concat({marker, picture(9800, 1)});
  addFile("C:\\GAME\\PIC.BMP", input);
  EXPECT_EQ(runTail(" pic.bmp"), 55);
  EXPECT_EQ(findFile("C:\\GAME\\PIC.BMP")->bytes, input);
  EXPECT_NE(world().stdoutBytes.find("File already open"), std::string::npos);

  // AB2.PET's second output AB2.bmp is its first: the first picture stays.
  resetWorld();
  Bytes first = picture(9800, 1);
  // The first name cuts three characters and adds "bmp", the second cuts five and adds "2.bmp".
  // AB2.PET gives AB2.bmp both ways, and the clash shows only when the second output is opened,
  // after the first picture is complete.
  addFile("C:\\GAME\\AB2.PET", concat({marker, first, marker, picture(9800, 2)}));
  EXPECT_EQ(runTail(" AB2.PET"), 55);
  EXPECT_EQ(findFile("C:\\GAME\\AB2.BMP")->bytes, bitmapOf(first));
  EXPECT_EQ(world().stdoutBytes.find("2nd Bitmap"), std::string::npos);
}

// Standard output going to the input or to a picture file: the open that
// finds it refuses with 55, before anything is written to that file.
TEST(RunSequence, StandardOutputIntoTheRunsOwnFilesIsRefused) {
  struct Case {
    const char* stdoutFile;
    bool firstWritten;
  };
  const Case cases[] = {
      {"C:\\GAME\\DOG.PET", false}, {"C:\\GAME\\DOG.BMP", false}, {"C:\\GAME\\DO2.BMP", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stdoutFile);
    resetWorld();
    Bytes first = picture(9800, 1);
    Bytes input = concat({marker, first, marker, picture(9800, 2)});
    addFile("C:\\GAME\\DOG.PET", input);
    addFile("C:\\GAME\\DOG.BMP", "old");
    addFile("C:\\GAME\\DO2.BMP", "old");
    world().stdoutFile = c.stdoutFile;
    EXPECT_EQ(runTail(" DOG.PET"), 55);
    EXPECT_EQ(findFile("C:\\GAME\\DOG.PET")->bytes, input);
    const Bytes old = {'o', 'l', 'd'};
    EXPECT_EQ(findFile("C:\\GAME\\DOG.BMP")->bytes, c.firstWritten ? bitmapOf(first) : old);
    EXPECT_EQ(findFile("C:\\GAME\\DO2.BMP")->bytes, old);
  }
}

TEST(RunSequence, TheNameTypedAtThePrompt) {
  resetWorld();
  addFile("C:\\GAME\\SPOT.PET", concat({marker, picture(100, 1)}));
  world().stdinBytes = "  spot.pet  \r\n";
  EXPECT_EQ(runProgram(), 0);
  const std::string& out = world().stdoutBytes;
  EXPECT_EQ(out.substr(0, 16), "Wexa Imager...\r\n");
  std::string prompt = "Wexa File (Include path if not in current directory): ";
  size_t at = out.find(prompt);
  ASSERT_NE(at, std::string::npos);
  // The 32 characters are the 12 typed ones, two line ends and the first 16 of the search line.
  // The echo keeps the blanks around the name.
  EXPECT_EQ(out.substr(at + prompt.size(), 32), "  spot.pet  \r\n\r\n" + searching.substr(0, 16));
  // A typed name loses its outer blanks but keeps its case, while a name from the command tail is
  // changed to capitals.
  EXPECT_NE(out.find(searching + "spot.pet\r\n"), std::string::npos);
  EXPECT_NE(out.find("Finished.  One Bitmap Found & Repaired."), std::string::npos);
  EXPECT_NE(findFile("C:\\GAME\\SPOT.BMP"), nullptr);
}

TEST(RunSequence, TheExitWordInAnyCaseOpensNothing) {
  for (const char* typed : {"exit\r", "  EXIT  \r", "eXiT\n"}) {
    SCOPED_TRACE(typed);
    resetWorld();
    // The k answers the key wait that follows even when no file was opened.
    world().stdinBytes = std::string(typed) + "k";
    EXPECT_EQ(runProgram(), 0);
    const std::string& out = world().stdoutBytes;
    std::string ending = "\r\nFinished.  NO BITMAP FOUND!!\r\n" + strike;
    EXPECT_EQ(out.substr(out.size() - ending.size()), ending);
    EXPECT_TRUE(world().files.empty());
    EXPECT_EQ(callsOf("openFile"), 0);
  }
}

TEST(RunSequence, EndOfRedirectedInputInTheKeyWaitIsANormalEnd) {
  resetWorld();
  addFile("C:\\GAME\\SPOT.PET", concat({marker, picture(9800, 1)}));
  // With no input at all, the key wait meets the end of the redirected input at once; the run must
  // still return 0 and close its files.
  EXPECT_EQ(runTail(" SPOT.PET", ""), 0);
  EXPECT_TRUE(world().handles.empty());
  EXPECT_EQ(findFile("C:\\GAME\\SPOT.BMP")->bytes.size(), 9718u);
}

TEST(RunSequence, ScreenIsClearedOnlyAtTheEndOnTheCommandTailPath) {
  resetWorld();
  world().stdoutIsConsole = true;
  world().stdinIsConsole = true;
  world().startRow = 5;
  addFile("C:\\GAME\\SPOT.PET", concat({marker, picture(9800, 1)}));
  world().commandTail = " spot.pet";
  world().keys = {key('x')};
  // Something on the screen before the run stays until the final clear.
  world().cells[0].character = '$';
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(screenText(1), "");
  EXPECT_EQ(world().cursorRow, 1);
  EXPECT_EQ(world().cursorColumn, 1);
  EXPECT_TRUE(world().cursorShapeRestored);
}

// Leaving the keyboard empty makes the key wait throw, which keeps the screen as it stood before
// the final clear. Row 7 is empty because the key prompt starts with a line end of its own.
TEST(RunSequence, ScreenShowsTheLinesWhereTheCursorStood) {
  resetWorld();
  world().stdoutIsConsole = true;
  world().stdinIsConsole = true;
  world().startRow = 3;
  world().startColumn = 1;
  addFile("C:\\GAME\\SPOT.PET", concat({marker, picture(9800, 1)}));
  world().commandTail = " spot.pet";
  // No key: the wait ends the test before the final clear.
  EXPECT_THROW(runProgram(), KeyboardExhausted);
  EXPECT_EQ(screenText(3), searching + "SPOT.PET");
  EXPECT_EQ(screenText(4), "");
  EXPECT_EQ(screenText(5), "One Bitmap Found...Reading...");
  EXPECT_EQ(screenText(6), "Finished.  One Bitmap Found & Repaired.");
  EXPECT_EQ(screenText(8), "Strike any key to close...");
  // With the screen as standard output, the lines go to its cells and none of them reach the
  // redirected bytes.
  EXPECT_EQ(world().stdoutBytes, "");
}

}  // namespace
