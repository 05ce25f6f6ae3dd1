// The start and the end of the process: the version refusal, what is set up
// and put back, and the break keys.
#include <gtest/gtest.h>

#include "support/test_platform.h"

using namespace testworld;

namespace {

const std::string prompt = "Wexa File (Include path if not in current directory): ";

// Sets both ends, since the key prompt after a break needs more than the screen on standard
// output: with input redirected, row 9 stays empty in the code 3 test below.
void atTheConsole() {
  world().stdinIsConsole = true;
  world().stdoutIsConsole = true;
}

// A console run that gets past the start writes to the screen cells and leaves stdoutBytes empty,
// but the refusal has to arrive in stdoutBytes in both rounds. The zero call count and the empty
// settings show that the version check comes before any setup, so there is nothing to put back.
TEST(Start, RefusesDosBefore210WithTheLineAlone) {
  for (bool console : {false, true}) {
    resetWorld();
    world().version = {2, 0};
    if (console) atTheConsole();
    world().cells[0].character = '$';
    addFile("C:\\GAME\\SPOT.PET", "data");
    world().commandTail = " SPOT.PET";
    EXPECT_EQ(runProgram(), 1);
    EXPECT_EQ(world().stdoutBytes, "\r\nRequires DOS 2.10 or later\r\n");
    EXPECT_EQ(screenText(1), "$");  // not cleared
    EXPECT_EQ(world().callCount, 0u);
    EXPECT_FALSE(world().criticalHandlerInstalled);
    EXPECT_TRUE(world().breakCheckingSettings.empty());
    EXPECT_EQ(world().files.size(), 1u);
    EXPECT_EQ(world().keyboardFlushes, 0);
  }
}

TEST(Start, DosOneEndsAtOnceWithNothingWritten) {
  resetWorld();
  world().version = {1, 25};
  // The result is not checked, because DOS 1 has no exit codes; endedThroughDos1 records the way
  // out instead.
  runProgram();
  EXPECT_TRUE(world().endedThroughDos1);
  EXPECT_EQ(world().stdoutBytes, "");
}

TEST(Start, DosTwoTenRuns) {
  resetWorld();
  world().version = {2, 10};
  // The first return ends the typed word and the second answers the key wait.
  world().stdinBytes = "exit\r\r";
  EXPECT_EQ(runProgram(), 0);
}

TEST(End, PutsBackBreakCheckingAndTheCriticalErrorHandler) {
  // The first name exists and reaches the normal end; the second is missing and takes the error
  // stop. Both ways out must restore the same things.
  for (const char* tail : {" PLAIN.DAT", " GONE.PET"}) {
    SCOPED_TRACE(tail);
    resetWorld();
    world().breakChecking = 1;
    addFile("C:\\GAME\\PLAIN.DAT", "nothing");
    world().commandTail = tail;
    world().stdinBytes = "\r";
    runProgram();
    // Checking is switched off once at the start, then the value found there, the 1 set above, is
    // put back.
    EXPECT_EQ(world().breakCheckingSettings, std::vector<uint8_t>({0, 1}));
    EXPECT_FALSE(world().criticalHandlerInstalled);
    EXPECT_TRUE(world().cursorShapeRestored);
  }
}

TEST(BreakStop, AtTheConsoleAfterTheTypedCharacters) {
  for (uint16_t breakKey : {key('\x03'), ctrlBreakKey}) {
    SCOPED_TRACE(breakKey);
    resetWorld();
    atTheConsole();
    // A key typed ahead must not count as the answer to the key prompt, so q is kept apart in
    // keysAfterPause to give that answer.
    world().keys = {key('s'), key('p'), breakKey, key('x')};  // x is typed ahead
    world().keysAfterPause = {key('q')};
    EXPECT_EQ(runProgram(), 130);
    EXPECT_EQ(screenText(8), prompt + "sp*Break*");
    EXPECT_EQ(screenText(9), "Hit any key to return to system");
    EXPECT_EQ(world().keyboardFlushes, 2);  // the break stop's and the prompt's
    EXPECT_TRUE(world().keys.empty());
    EXPECT_TRUE(world().files.empty());
    EXPECT_EQ(callsOf("openFile"), 0);
    EXPECT_TRUE(world().cursorShapeRestored);
  }
}

TEST(BreakStop, ACode3InRedirectedInputHasNoKeyPrompt) {
  resetWorld();
  world().stdinBytes = "sp\x03ot.pet\r";
  EXPECT_EQ(runProgram(), 130);
  const std::string& out = world().stdoutBytes;
  // The 7 is the length of "*Break*". Finding it directly behind the prompt shows that "sp" was
  // not echoed to redirected output.
  EXPECT_EQ(out.substr(out.size() - prompt.size() - 7), prompt + "*Break*");
  EXPECT_TRUE(world().files.empty());

  // With the screen on standard output, the typed characters show there.
  resetWorld();
  world().stdoutIsConsole = true;
  world().stdinBytes = "sp\x03";
  EXPECT_EQ(runProgram(), 130);
  EXPECT_EQ(screenText(8), prompt + "sp*Break*");
  EXPECT_EQ(screenText(9), "");
}

TEST(KeyWait, CtrlCEndsItAndCtrlBreakDoesNot) {
  struct Case {
    std::deque<uint16_t> keys;
    size_t left;
  };
  // The number is how many keys remain after the wait. In the second case Ctrl+Break is passed
  // over, return ends the wait and y remains, which gives 1; in the last, Up ends it at once.
  const Case cases[] = {
      {{key('\x03')}, 0},
      {{ctrlBreakKey, key('\r'), key('y')}, 1},
      {{0x2A00 /* no character, no known key */, 0x3B00 /* F1 */}, 0},
      {{0x4800 /* Up */, key('y')}, 1},
  };
  for (const Case& c : cases) {
    resetWorld();
    atTheConsole();
    addFile("C:\\GAME\\PLAIN.DAT", "nothing");
    world().commandTail = " PLAIN.DAT";
    // Keys typed during the search wait until the key wait takes them.
    world().keys = c.keys;
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(world().keys.size(), c.left);
    EXPECT_EQ(screenText(1), "");  // the final clear happened
    EXPECT_TRUE(world().handles.empty());
  }
}

}  // namespace
