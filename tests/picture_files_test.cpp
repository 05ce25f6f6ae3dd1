// What the picture files hold at every end of a run, and what the run never
// writes to: the input and the first picture, however their names were
// swapped, and older, longer files under a stop.
#include <gtest/gtest.h>

#include <cstdio>

#include "base/error_codes.h"
#include "base/message_catalog.h"
#include "buffers/file_buffers.h"
#include "run/fault_location.h"
#include "support/test_platform.h"

using namespace testworld;

namespace {

using Bytes = std::vector<uint8_t>;

const std::string inputPath = "C:\\GAME\\RACE1.PET";
const std::string firstPath = "C:\\GAME\\RACE1.BMP";
const std::string secondPath = "C:\\GAME\\RACE2.BMP";
const Bytes marker = {136, 53, 0, 0};

Bytes pictureBytes(uint8_t seed) {
  Bytes bytes(9704);
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = uint8_t((i * 13 + seed) % 250 + 1);
  return bytes;
}

// Two markers, each with a whole picture behind it.
Bytes twoPictures() {
  Bytes all;
  for (uint8_t seed : {3, 7}) {
    all.insert(all.end(), marker.begin(), marker.end());
    Bytes picture = pictureBytes(seed);
    all.insert(all.end(), picture.begin(), picture.end());
    all.push_back(1);  // the copy reads one byte past the picture
  }
  return all;
}

std::string reportAt(RunErrorCode code, CallSite site) {
  FaultLocation at = faultLocationOf(site);
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", at.segment, at.offset);
  return "\r\n" + std::string(messageText(code)) + " in module WEXAIMGR at address " + address +
         "\r\n";
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A fresh world with the input, on the plain path or through the buffers.
void setUp(bool buffered) {
  resetWorld();
  buffers::plainFileAccess = !buffered;
  addFile(inputPath, twoPictures());
  world().commandTail = " RACE1.PET";
  world().stdinBytes = "\r";
}

// The files a whole run writes.
std::map<std::string, Bytes> cleanRun() {
  setUp(false);
  EXPECT_EQ(runProgram(), 0);
  return {{firstPath, findFile(firstPath)->bytes}, {secondPath, findFile(secondPath)->bytes}};
}

struct Swap {
  const char* what;
  std::string path;
  std::string target;
  CallSite site;
};

// A link swapped in after the name was checked and before the open: the open
// reaches the input (or the first picture), and nothing is written to it.
TEST(PictureFiles, AnOutputThatTurnsOutToBeAnOpenFileIsRefusedUnwritten) {
  const Swap swaps[] = {
      {"first picture onto the input", firstPath, inputPath, CallSite::OpenFirstOutput},
      {"second picture onto the input", secondPath, inputPath, CallSite::OpenSecondOutput},
      {"second picture onto the first", secondPath, firstPath, CallSite::OpenSecondOutput},
  };
  std::map<std::string, Bytes> clean = cleanRun();
  for (bool buffered : {false, true}) {
    for (const Swap& swap : swaps) {
      SCOPED_TRACE(std::string(swap.what) + (buffered ? ", buffered" : ", plain"));
      setUp(buffered);
      world().linkAtNextOpen = LinkSwap{swap.path, swap.target};
      EXPECT_EQ(runProgram(), 55);
      EXPECT_TRUE(endsWith(world().stdoutBytes, reportAt(RunErrorCode::FileAlreadyOpen, swap.site)))
          << world().stdoutBytes;
      EXPECT_EQ(findFile(inputPath)->bytes, twoPictures());
      if (swap.site == CallSite::OpenSecondOutput) {
        EXPECT_EQ(findFile(firstPath)->bytes, clean[firstPath]);
      }
      EXPECT_EQ(findFile(swap.path), nullptr);
      EXPECT_TRUE(world().handles.empty());
    }
  }
}

// An older, longer picture file under a run that stops part-way through its
// copy holds the bytes this run wrote and nothing of its old tail; one that
// received nothing is left as it was.
TEST(PictureFiles, EveryStopLeavesExactlyTheBytesWritten) {
  std::map<std::string, Bytes> clean = cleanRun();
  const Bytes old(20000, 'X');
  struct Stop {
    const char* what;
    int64_t readFaultAt;  // the input's byte whose read fails
    size_t written;       // bytes of the first picture that must be there
  };
  const Stop stops[] = {
      {"a read fault in the copy", 3004, 14 + 3000},
      {"a read fault in the first scan", 2, 0},
  };
  for (bool buffered : {false, true}) {
    for (const Stop& stop : stops) {
      SCOPED_TRACE(std::string(stop.what) + (buffered ? ", buffered" : ", plain"));
      setUp(buffered);
      addFile(firstPath, old);
      world().readFaults = {
          ReadFault{inputPath,
                    stop.readFaultAt,
                    {0, 0, {true, platform::FailureKind::ReadFault, true, false}}}};
      EXPECT_EQ(runProgram(), 57);
      const Bytes& left = findFile(firstPath)->bytes;
      if (stop.written == 0) {
        EXPECT_EQ(left, old);
      } else {
        EXPECT_EQ(left,
                  Bytes(clean[firstPath].begin(), clean[firstPath].begin() + long(stop.written)));
      }
    }
  }
}

// A write that the disk holds only in part: the channel is released with its
// file cut to the bytes that fitted, though the old file was longer.
TEST(PictureFiles, AShortWriteOverALongerFileLeavesOnlyWhatFitted) {
  std::map<std::string, Bytes> clean = cleanRun();
  const Bytes old(20000, 'X');
  for (bool buffered : {false, true}) {
    SCOPED_TRACE(buffered ? "buffered" : "plain");
    // The call that writes the picture's 5001st byte: on the plain path one
    // write for the header and one for each byte; buffered, one write of all.
    setUp(buffered);
    addFile(firstPath, old);
    world().recordCalls = true;
    ASSERT_EQ(runProgram(), 0);
    std::vector<uint64_t> writes;
    for (size_t i = 0; i < world().calls.size(); ++i) {
      const CallRecord& call = world().calls[i];
      if (call.site == uint8_t(CallSite::FirstCopy) && std::string(call.service) == "writeFile") {
        writes.push_back(i + 1);
      }
    }
    ASSERT_FALSE(writes.empty());
    uint64_t failing = buffered ? writes.front() : writes[5000 - 14 + 1];
    uint16_t fits = buffered ? 5000 : 0;

    setUp(buffered);
    addFile(firstPath, old);
    world().faults = {Fault{failing, {fits, 0, {}}}};
    EXPECT_EQ(runProgram(), 61);
    EXPECT_TRUE(
        endsWith(world().stdoutBytes, reportAt(RunErrorCode::DiskFull, CallSite::FirstCopy)));
    EXPECT_EQ(findFile(firstPath)->bytes,
              Bytes(clean[firstPath].begin(), clean[firstPath].begin() + 5000));
    EXPECT_TRUE(world().handles.empty());
  }
}

// The picture files are the ones marked to be cut at a fatal signal's end,
// from their check on; the input never is.
TEST(PictureFiles, OnlyPictureFilesAreCutAtAFatalEnd) {
  setUp(false);
  world().keys.clear();
  world().stdinBytes.clear();
  std::set<std::string> marked;
  // The key wait finds no key: the run stops there, with every channel open.
  world().stdinIsConsole = true;
  world().stdoutIsConsole = true;
  EXPECT_THROW(runProgram(), KeyboardExhausted);
  for (uint16_t handle : world().abruptCuts)
    marked.insert(world().handles.at(handle).path);
  EXPECT_EQ(marked, (std::set<std::string>{firstPath, secondPath}));
}

}  // namespace
