// The error stop: device failures as codes, the report, the key prompt and
// the end sequence.
#include <gtest/gtest.h>

#include <set>

#include "base/dos_failures.h"
#include "base/stops.h"
#include "process/error_stop.h"
#include "run/fault_location.h"
#include "support/test_platform.h"

using namespace testworld;

namespace {

using platform::FailureKind;
using Bytes = std::vector<uint8_t>;

// Builds the result of a call that a device failure ended. The error code in second place stays 0,
// so the outcome rests on the failure's kind and its two flags.
platform::Result failed(FailureKind kind, bool onDisk, bool characterDevice = false) {
  return {0, 0, {true, kind, onDisk, characterDevice}};
}

size_t countOf(const std::string& text, const std::string& piece) {
  size_t count = 0;
  // The search resumes one character after the last match, so overlapping matches count as well:
  // "aa" is found twice in "aaa".
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

TEST(DeviceFailure, EachRowOfTheTableGivesItsCode) {
  struct Case {
    const char* what;
    FailureKind kind;
    bool onDisk;
    bool characterDevice;
    uint16_t extendedError;
    platform::DosVersion version;
    int code;
  };
  // The extended error is weighed before the kind: 20h makes a general failure 70 under DOS 5.0,
  // while under 2.11 the same input gives 57. With no extended error the device decides between
  // codes for one kind: not ready is 24 on a character device but 71 elsewhere, on a disk or not,
  // and an unknown medium is 72 on a disk but 57 on a character device.
  const Case cases[] = {
      {"sharing violation", FailureKind::GeneralFailure, true, false, 0x20, {5, 0}, 70},
      {"lock violation", FailureKind::NotReady, true, false, 0x21, {3, 30}, 70},
      {"no extended error before DOS 3",
       FailureKind::GeneralFailure,
       true,
       false,
       0x20,
       {2, 11},
       57},
      {"write-protected medium", FailureKind::WriteProtect, true, false, 0, {5, 0}, 70},
      {"no such unit", FailureKind::UnknownUnit, true, false, 0, {5, 0}, 68},
      {"printer out of paper", FailureKind::OutOfPaper, false, true, 0, {5, 0}, 27},
      {"write fault", FailureKind::WriteFault, true, false, 0, {5, 0}, 25},
      {"not ready, character device", FailureKind::NotReady, false, true, 0, {5, 0}, 24},
      {"other kind, character device", FailureKind::ReadFault, false, true, 0, {5, 0}, 57},
      {"unknown medium, character device", FailureKind::UnknownMedia, false, true, 0, {5, 0}, 57},
      {"not ready, disk", FailureKind::NotReady, true, false, 0, {5, 0}, 71},
      {"not ready, block device off a disk", FailureKind::NotReady, false, false, 0, {5, 0}, 71},
      {"unknown medium, disk", FailureKind::UnknownMedia, true, false, 0, {5, 0}, 72},
      {"other kind, disk", FailureKind::CrcError, true, false, 0, {5, 0}, 57},
      {"general failure, disk", FailureKind::GeneralFailure, true, false, 0, {5, 0}, 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts from a fresh world, so the version and extended error of the row before
    // cannot decide this one. Both are set after the reset for the same reason.
    resetWorld();
    world().version = c.version;
    world().extendedError = c.extendedError;
    platform::DeviceFailure failure = {true, c.kind, c.onDisk, c.characterDevice};
    EXPECT_EQ(runCore([&] { mapDeviceFailure(failure); }), c.code);
  }
}

TEST(DeviceFailure, WriteProtectHasTheDiskBuffersWrittenOut) {
  resetWorld();
  world().commandTail = " SPOT.PET";
  addFile("C:\\GAME\\SPOT.PET", "data");
  // The start asks about handles 1 and 0; then openFile and deviceInformation
  // for the input, openFile (file not found) and the create for the first output.
  world().faults = {Fault{6, failed(FailureKind::WriteProtect, true)}};
  // Fault number 6 is the create: the handle questions are calls 1 and 2, the input's open and
  // device information 3 and 4, the output's open 5. A new counted call before the create would
  // shift the fault onto another service.
  EXPECT_EQ(runProgram(), 70);
  EXPECT_EQ(world().diskResets, 1);
  EXPECT_NE(world().stdoutBytes.find("\r\nPermission denied in module"), std::string::npos);
  EXPECT_EQ(findFile("C:\\GAME\\SPOT.bmp"), nullptr);
}

TEST(DeviceFailure, ADriveWithoutMediumIsNotReady) {
  resetWorld();
  world().commandTail = " A:\\SPOT.PET";
  world().faults = {Fault{3, failed(FailureKind::NotReady, true)}};  // the input's open
  EXPECT_EQ(runProgram(), 71);
  EXPECT_NE(world().stdoutBytes.find("\r\nDisk not ready in module WEXAIMGR"), std::string::npos);
}

TEST(FaultLocation, EveryCallSiteHasItsOwnFixedLocation) {
  // The offsets are written out, not computed, because they appear in the printed reports; tests
  // here search for 0131, 01F4, 02B1, 02D0, 03BD and 03D2 as text. The list is kept by hand, so a
  // new call site must be added to it to be checked.
  const std::pair<CallSite, uint16_t> pinned[] = {
      {CallSite::Start, 0x0012},
      {CallSite::AskName, 0x00A7},
      {CallSite::MakeFirstName, 0x0131},
      {CallSite::MakeSecondName, 0x0166},
      {CallSite::OpenInput, 0x01F4},
      {CallSite::OpenFirstOutput, 0x0213},
      {CallSite::FirstScan, 0x0238},
      {CallSite::FirstCopy, 0x0290},
      {CallSite::CutFirstPicture, 0x029B},
      {CallSite::SecondScan, 0x02B1},
      {CallSite::OpenSecondOutput, 0x02D0},
      {CallSite::SecondCopy, 0x031E},
      {CallSite::CutSecondPicture, 0x0329},
      {CallSite::KeyWait, 0x03A5},
      {CallSite::CloseInput, 0x03B4},
      {CallSite::CloseFirstOutput, 0x03BD},
      {CallSite::CloseSecondOutput, 0x03C6},
      {CallSite::EndOfRun, 0x03D2},
  };
  std::set<uint32_t> seen;
  for (auto [site, offset] : pinned) {
    FaultLocation location = faultLocationOf(site);
    EXPECT_EQ(location.segment, 0x0EB3);
    EXPECT_EQ(location.offset, offset);
    // Segment and offset are packed into one number, such as 0EB30012h for the start, so that the
    // set compares whole locations.
    seen.insert(uint32_t(location.segment) << 16 | location.offset);
  }
  // A set drops duplicates, so two sites sharing a location would make it smaller than the list.
  EXPECT_EQ(seen.size(), std::size(pinned));
}

TEST(Report, IsOneLineOfFixedPiecesWithTheLocationInUpperCaseHex) {
  resetWorld();
  enterCallSite(CallSite::OpenSecondOutput);
  EXPECT_EQ(runCore([] {
              enterCallSite(CallSite::OpenSecondOutput);
              raiseError(RunErrorCode::PathNotFound);
            }),
            76);
  EXPECT_EQ(world().stdoutBytes, "\r\nPath not found in module WEXAIMGR at address 0EB3:02D0\r\n");
}

// The stop after an empty name typed at the prompt, in each combination of
// console and redirection.
TEST(KeyPrompt, OnlyWithThePersonAtTheConsole) {
  const std::string report = "Illegal function call in module WEXAIMGR at address 0EB3:0131";
  for (bool stdinConsole : {false, true}) {
    for (bool stdoutConsole : {false, true}) {
      SCOPED_TRACE(std::to_string(stdinConsole) + std::to_string(stdoutConsole));
      resetWorld();
      world().stdinIsConsole = stdinConsole;
      world().stdoutIsConsole = stdoutConsole;
      // The empty name is supplied both ways, as a redirected byte and as a key, so that the same
      // setup serves all four combinations. The code is 5 each time, raised while the first name
      // is made, at 0131.
      world().stdinBytes = "\r";
      world().keys = {key('\r')};
      world().keysAfterPause = {key('q')};
      EXPECT_EQ(runProgram(), 5);
      std::string screen;
      for (uint16_t row = 1; row <= 24; ++row)
        screen += screenText(row) + "\n";
      // The report follows standard output: it is looked for on the screen when that is the
      // console, in the captured bytes otherwise.
      const std::string& out = stdoutConsole ? screen : world().stdoutBytes;
      EXPECT_NE(out.find(report), std::string::npos);
      bool prompted = stdinConsole && stdoutConsole;
      EXPECT_EQ(out.find("Hit any key to return to system") != std::string::npos, prompted);
      // Both queues run empty only if one key ended the name and another ended the prompt. With
      // either side redirected at least the 'q' must remain, which shows that no key was waited
      // for.
      EXPECT_EQ(world().keysAfterPause.empty() && world().keys.empty(), prompted);
      EXPECT_TRUE(world().cursorShapeRestored);
    }
  }
}

TEST(KeyPrompt, KeysTypedBeforeOrDuringThePauseDoNotEndIt) {
  resetWorld();
  world().stdinIsConsole = true;
  world().stdoutIsConsole = true;
  world().commandTail = " GONE.PET";
  world().keys = {key('a'), key('b')};  // typed during the search
  // Both keys are dropped by the flush before the wait, and nothing is queued for after the pause,
  // so the wait runs out of keys. Had 'a' or 'b' been accepted, the program would have ended
  // normally instead of throwing.
  EXPECT_THROW(runProgram(), KeyboardExhausted);
  EXPECT_EQ(world().keyboardFlushes, 1);

  resetWorld();
  world().stdinIsConsole = true;
  world().stdoutIsConsole = true;
  world().commandTail = " GONE.PET";
  world().keys = {key('a')};
  // This key arrives after the flush, so it is the one that ends the prompt.
  world().keysAfterPause = {key('z')};
  EXPECT_EQ(runProgram(), 53);
  // The report between line ends, then CR LF and the prompt; one key and CR LF end it.
  EXPECT_EQ(screenText(4), "File not found in module WEXAIMGR at address 0EB3:01F4");
  EXPECT_EQ(screenText(5), "");
  EXPECT_EQ(screenText(6), "Hit any key to return to system");
  // The prompt stands in row 6; the CR LF after the key moves the cursor to the start of row 7.
  EXPECT_EQ(world().cursorRow, 7);
  EXPECT_EQ(world().cursorColumn, 1);
}

TEST(KeyPrompt, ANormalEndShowsNone) {
  resetWorld();
  world().stdinIsConsole = true;
  world().stdoutIsConsole = true;
  world().commandTail = " PLAIN.DAT";
  addFile("C:\\GAME\\PLAIN.DAT", "no pictures");
  world().keys = {key('k')};
  EXPECT_EQ(runProgram(), 0);
  // The flush belongs to the prompt, as the test above shows, so a count of 0 means that the
  // prompt was not entered even though a key was waiting.
  EXPECT_EQ(world().keyboardFlushes, 0);
  EXPECT_EQ(screenText(1), "");
}

// Two pictures back to back, each the same four bytes followed by 9705 of filling, 19418 bytes in
// all. The fillings differ, 9 and 8, so the pictures can be told apart.
Bytes twoPictures() {
  Bytes input = {136, 53, 0, 0};
  input.resize(4 + 9705, 9);
  input.insert(input.end(), {136, 53, 0, 0});
  input.resize(input.size() + 9705, 8);
  return input;
}

// Counted calls of a plain run, to aim faults at.
std::vector<CallRecord> plainRunCalls(const Bytes& input) {
  resetWorld();
  addFile("C:\\GAME\\SPOT.PET", input);
  world().commandTail = " SPOT.PET";
  world().stdinBytes = "\r";
  EXPECT_EQ(runProgram(), 0);
  return world().calls;
}

uint64_t firstCall(const std::vector<CallRecord>& calls, CallSite site, const char* service) {
  for (size_t i = 0; i < calls.size(); ++i) {
    // Faults count calls from 1, so the record at index 0 is call 1.
    if (calls[i].site == uint8_t(site) && std::string(calls[i].service) == service) return i + 1;
  }
  ADD_FAILURE() << "no such call";
  // No call has the number 0; the test is already marked as failed here.
  return 0;
}

TEST(EndSequence, AFailingCloseReportsAfterTheFirstAndTheOthersStillClose) {
  Bytes input = twoPictures();
  std::vector<CallRecord> calls = plainRunCalls(input);
  // The number comes from a redirected run but also serves the console pass below, so both must
  // make equally many counted calls before the second scan.
  uint64_t read = firstCall(calls, CallSite::SecondScan, "readFile");
  for (bool console : {false, true}) {
    SCOPED_TRACE(console);
    resetWorld();
    addFile("C:\\GAME\\SPOT.PET", input);
    world().commandTail = " SPOT.PET";
    world().stdinIsConsole = world().stdoutIsConsole = console;
    world().keysAfterPause = {key('q')};
    // The second scan's first read fails; then the end sequence's close of
    // channel 1, the next call, fails too.
    world().faults = {Fault{read, {0, 5, {}}}, Fault{read + 1, {0, 0x20, {}}}};
    // The first error sets the exit code: 5 from the read gives 75, and the sharing violation from
    // the close, which alone would give 70, is only reported.
    EXPECT_EQ(runProgram(), 75);
    std::string out = world().stdoutBytes;
    if (console) {
      out.clear();
      for (uint16_t row = 1; row <= 24; ++row)
        out += screenText(row) + "\r\n";
    }
    size_t first = out.find("Path/File access error in module WEXAIMGR at address 0EB3:02B1");
    size_t second = out.find("Permission denied in module WEXAIMGR at address 0EB3:03D2");
    EXPECT_NE(first, std::string::npos);
    EXPECT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    // The prompt waits until both reports are out and comes once, which is why a single key is
    // enough.
    EXPECT_EQ(countOf(out, "Hit any key to return to system"), console ? 1u : 0u);
    EXPECT_TRUE(world().handles.empty());
    // The first picture was finished before the second scan began, so its file must survive the
    // stop at full size.
    EXPECT_EQ(findFile("C:\\GAME\\SPOT.BMP")->bytes.size(), 9718u);
  }
}

TEST(EndSequence, AFailingCloseAfterANormalRunIsReported) {
  Bytes input = twoPictures();
  std::vector<CallRecord> calls = plainRunCalls(input);
  resetWorld();
  addFile("C:\\GAME\\SPOT.PET", input);
  world().commandTail = " SPOT.PET";
  world().stdinBytes = "\r";
  // The fault hits the close of the first output, after the key wait of a run that had succeeded
  // so far. A write fault on a disk gives 25, and that replaces the normal exit code 0.
  world().faults = {Fault{firstCall(calls, CallSite::CloseFirstOutput, "closeFile"),
                          failed(FailureKind::WriteFault, true)}};
  EXPECT_EQ(runProgram(), 25);
  EXPECT_NE(
      world().stdoutBytes.find("Strike any key to close...\r\n\r\nDevice fault in module WEXAIMGR "
                               "at address 0EB3:03BD\r\n"),
      std::string::npos);
  // The second output is closed after the first, so an empty handle table shows that the stop
  // still released what remained open.
  EXPECT_TRUE(world().handles.empty());
}

}  // namespace
