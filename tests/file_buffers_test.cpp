// The host's file buffers on the test platform: reads from the cache, held
// writes and when they reach the file, and failures met through them.
#include <gtest/gtest.h>

#include <functional>

#include "base/dos_failures.h"
#include "base/stops.h"
#include "buffers/file_buffers.h"
#include "extract/marker_scan.h"
#include "extract/picture_copy.h"
#include "files/channels.h"
#include "process/error_stop.h"
#include "process/process.h"
#include "support/channel_helpers.h"
#include "support/test_platform.h"

using namespace testworld;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes pattern(size_t count) {
  Bytes bytes(count);
  for (size_t i = 0; i < count; ++i)
    bytes[i] = uint8_t(i * 7 + i / 251);
  return bytes;
}

// A fresh world with the host's buffers on.
void resetBufferedWorld() {
  resetWorld();
  buffers::plainFileAccess = false;
}

const uint8_t* bytesOf(const char* text) {
  return reinterpret_cast<const uint8_t*>(text);
}

// A handle on path at the buffer layer's level; the file is made when missing.
uint16_t openHandle(const char* path) {
  if (findFile(path) == nullptr) addFile(path, "");
  platform::Result opened =
      buffers::openFile(path, platform::accessReadWrite, platform::OpenIntent::MayCreate);
  EXPECT_TRUE(platform::succeeded(opened));
  return opened.value;
}

// A call that must succeed: the tests judge it by the bytes it moves.
void expectDone(const platform::Result& result) {
  EXPECT_TRUE(platform::succeeded(result));
}

void expectDone(const buffers::Answer& answer) {
  EXPECT_FALSE(answer.writeOutFailed);
  expectDone(answer.result);
}

std::string contentOf(const std::string& path) {
  const FileEntry* file = findFile(path);
  return file == nullptr ? std::string() : std::string(file->bytes.begin(), file->bytes.end());
}

TEST(ReadCache, ReadsOneByteAtATimeMakeOneSystemReadPerBlock) {
  resetBufferedWorld();
  const size_t size = 3 * buffers::readBlockCapacity + 1000;
  Bytes input = pattern(size);
  addFile("C:\\GAME\\BIG.DAT", input);
  EXPECT_FALSE(runCore([&] {
    openChannel(name("BIG.DAT"), 1, MissingFile::Refuse);
    for (size_t i = 0; i < size; ++i) {
      ASSERT_EQ(readOne(1), input[i]) << i;
    }
    EXPECT_FALSE(atEnd(1));
    EXPECT_EQ(readOne(1), 0);
    EXPECT_TRUE(atEnd(1));
    EXPECT_EQ(channelPosition(1), int32_t(size));
  }));
  // Four blocks, then the read past the end; the pointer never had to move.
  EXPECT_EQ(callsOf("readFile"), 5);
  EXPECT_EQ(callsOf("movePointer"), 0);
}

TEST(ReadCache, ASeekIsMadeOnlyWhenAReadOfTheSystemNeedsIt) {
  resetBufferedWorld();
  buffers::readBlockLength = 0xFFFF;  // the positions below lie in other blocks
  Bytes input = pattern(200000);
  addFile("C:\\GAME\\BIG.DAT", input);
  uint16_t handle = openHandle("C:\\GAME\\BIG.DAT");
  uint8_t byte = 0;
  struct Step {
    int32_t position;
    int systemSeeks;  // counted so far
    int systemReads;
  };
  const Step steps[] = {
      {0, 0, 1},                    // the first block, from where the system's pointer is
      {0, 0, 1},                    // a seek that changes nothing, then a byte at hand
      {60000, 0, 1},                // still at hand
      {150000, 1, 2},               // elsewhere: one seek, one read
      {150001, 1, 2}, {100, 2, 3},  // back: the cache holds the block from 150000 only
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.position);
    EXPECT_TRUE(platform::succeeded(buffers::movePointer(handle, step.position).result));
    EXPECT_EQ(buffers::readFile(handle, &byte, 1).result.value, 1);
    EXPECT_EQ(byte, input[size_t(step.position)]);
    EXPECT_EQ(callsOf("movePointer"), step.systemSeeks);
    EXPECT_EQ(callsOf("readFile"), step.systemReads);
  }
}

TEST(ReadCache, EveryWriteToTheFileThroughAnyHandleIsSeen) {
  struct Case {
    const char* what;
    std::function<void()> change;  // through channel 2, at position 3
    std::string expected;          // what channel 1 then reads from position 3
    bool endFlag;
  };
  const Case cases[] = {
      {"a write", [] { writeText(2, "XY"); }, "XY567", false},
      {"a write asked out at once",
       [] {
         writeText(2, "XY");
         writeOutChannel(2);
       },
       "XY567", false},
      {"the cut", [] { cutAtPosition(2); }, std::string(5, '\0'), true},
      {"a write, then the channel closed",
       [] {
         writeText(2, "Q");
         closeChannel(2);
       },
       "Q4567", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetBufferedWorld();
    addFile("C:\\GAME\\A.DAT", "01234567");
    std::string got;
    EXPECT_FALSE(runCore([&] {
      openChannel(name("A.DAT"), 1);
      openChannel(name("a.dat"), 2);
      for (int i = 0; i < 3; ++i) {
        readOne(1);  // the whole file is now at hand for channel 1
        readOne(2);
      }
      c.change();
      for (int i = 0; i < 5; ++i)
        got += char(readOne(1));
      EXPECT_EQ(atEnd(1), c.endFlag);
    }));
    EXPECT_EQ(got, c.expected);
  }
}

TEST(ReadCache, AFailedReadAheadIsRetriedForTheBytesAskedForAlone) {
  struct Case {
    const char* what;
    bool failingByte;  // a byte that cannot be read, or one failed read-ahead
    int code;
  };
  const Case cases[] = {
      {"a byte that cannot be read fails where the core reads it", true, 75},
      {"a read-ahead that fails once changes nothing", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetBufferedWorld();
    const size_t size = 100000, bad = 70000;
    Bytes input = pattern(size);
    addFile("C:\\GAME\\IN.DAT", input);
    if (c.failingByte) {
      world().readFaults = {{"C:\\GAME\\IN.DAT", int64_t(bad), refusal(5)}};
    } else {
      world().faults = {Fault{4, refusal(5)}};  // the second block's read-ahead
    }
    size_t read = 0;
    std::optional<int> status = runCore([&] {
      openChannel(name("IN.DAT"), 1, MissingFile::Refuse);
      for (; read < size; ++read) {
        ASSERT_EQ(readOne(1), input[read]) << read;
      }
    });
    EXPECT_EQ(status.value_or(0), c.code);
    EXPECT_EQ(read, c.failingByte ? bad : size);
  }
}

TEST(ReadCache, DevicesAreReadStraightThrough) {
  resetBufferedWorld();
  addFile("C:\\GAME\\ZERO", "");
  findFile("C:\\GAME\\ZERO")->device = Device::Zero;
  EXPECT_FALSE(runCore([&] {
    openChannel(name("ZERO"), 1);
    EXPECT_EQ(channelBytesAtHand(1).count, 0);
    for (int i = 0; i < 10; ++i)
      readOne(1);
    writeText(1, "abc");
  }));
  EXPECT_EQ(callsOf("readFile"), 10);
  EXPECT_EQ(callsOf("writeFile"), 1);
}

// What makes held bytes reach the file, at the buffer layer's level: h1 and h2
// are handles on OUT.BMP, h3 on another file. "abc" is written through h1.
TEST(WriteBuffer, HeldBytesReachTheFileExactlyWhenTheyMust) {
  struct Handles {
    uint16_t h1, h2, h3;
  };
  struct Case {
    const char* what;
    std::function<void(const Handles&)> action;
    bool written;
  };
  uint8_t byte = 0;
  const Case cases[] = {
      {"nothing yet", [](const Handles&) {}, false},
      {"the close", [](const Handles& h) { expectDone(buffers::closeFile(h.h1)); }, true},
      {"the core asks for them",
       [](const Handles& h) { expectDone(buffers::writeHeldBytes(h.h1)); }, true},
      {"a read through another handle on the file",
       [&](const Handles& h) { expectDone(buffers::readFile(h.h2, &byte, 1)); }, true},
      {"a seek through another handle on the file",
       [](const Handles& h) { expectDone(buffers::movePointer(h.h2, 0)); }, true},
      {"a write through another handle on the file",
       [](const Handles& h) { expectDone(buffers::writeFile(h.h2, bytesOf("Z"), 1)); }, true},
      {"a write through a handle on another file",
       [](const Handles& h) { expectDone(buffers::writeFile(h.h3, bytesOf("Z"), 1)); }, true},
      {"a read through a handle on another file, which the system serves",
       [&](const Handles& h) { expectDone(buffers::readFile(h.h3, &byte, 1)); }, true},
      {"a seek through the same handle",
       [](const Handles& h) { expectDone(buffers::movePointer(h.h1, 9)); }, false},
      {"a seek and a write elsewhere through the same handle",
       [](const Handles& h) {
         expectDone(buffers::movePointer(h.h1, 9));
         expectDone(buffers::writeFile(h.h1, bytesOf("q"), 1));
       },
       true},
      {"the asking through another handle",
       [](const Handles& h) { expectDone(buffers::writeHeldBytes(h.h2)); }, false},
      {"the end of the process", [](const Handles&) { EXPECT_THROW(exitWith(0), ProcessEnded); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetBufferedWorld();
    addFile("C:\\GAME\\OTHER.DAT", "other");
    Handles h;
    h.h1 = openHandle("C:\\GAME\\OUT.BMP");
    h.h2 = openHandle("C:\\GAME\\OUT.BMP");
    h.h3 = openHandle("C:\\GAME\\OTHER.DAT");
    EXPECT_EQ(buffers::writeFile(h.h1, bytesOf("abc"), 3).result.value, 3);
    c.action(h);
    EXPECT_EQ(contentOf("C:\\GAME\\OUT.BMP").substr(0, 3), c.written ? "abc" : "");
  }
}

TEST(WriteBuffer, EveryEndOfTheProcessWritesHeldBytesOut) {
  struct Case {
    const char* what;
    std::function<void()> end;
    int status;
  };
  const Case cases[] = {
      {"the normal end", [] { normalEnd(); }, 0},
      {"an error stop", [] { raiseError(RunErrorCode::IllegalFunctionCall); }, 5},
      {"the break stop", [] { breakStop(); }, 130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetBufferedWorld();
    EXPECT_EQ(runCore([&] {
                openChannel(name("OUT.BMP"), 2);
                writeText(2, "abc");
                EXPECT_EQ(contentOf("C:\\GAME\\OUT.BMP"), "");
                c.end();
              }),
              c.status);
    EXPECT_EQ(contentOf("C:\\GAME\\OUT.BMP"), "abc");
  }
}

TEST(WriteBuffer, AFullBufferGoesOutInOneWrite) {
  resetBufferedWorld();
  buffers::writeBufferLength = 100;
  uint16_t handle = openHandle("C:\\GAME\\OUT.BMP");
  Bytes bytes = pattern(250);
  for (size_t i = 0; i < bytes.size(); ++i) {
    EXPECT_EQ(buffers::writeFile(handle, &bytes[i], 1).result.value, 1);
    EXPECT_EQ(findFile("C:\\GAME\\OUT.BMP")->bytes.size(), (i / 100) * 100) << i;
  }
  EXPECT_EQ(callsOf("writeFile"), 2);
  expectDone(buffers::closeFile(handle));
  EXPECT_EQ(findFile("C:\\GAME\\OUT.BMP")->bytes, bytes);
  EXPECT_EQ(callsOf("writeFile"), 3);
  EXPECT_EQ(callsOf("movePointer"), 0);
}

TEST(WriteBuffer, TheCopyWritesItsPictureOutBeforeItReturns) {
  resetBufferedWorld();
  Bytes input = {136, 53, 0, 0};
  Bytes after = pattern(100);
  input.insert(input.end(), after.begin(), after.end());
  addFile("C:\\GAME\\IN.PET", input);
  EXPECT_FALSE(runCore([&] {
    openChannel(name("IN.PET"), 1, MissingFile::Refuse);
    openChannel(name("OUT.BMP"), 2);
    Text header;
    uint8_t buffer = ' ';
    makeBitmapHeader(header);
    ASSERT_EQ(findFirstMarker(1, buffer), ScanResult::Found);
    EXPECT_EQ(writePicture(1, 2, header, buffer), CopyResult::InputEnded);
    EXPECT_EQ(findFile("C:\\GAME\\OUT.BMP")->bytes.size(), 14 + 100 + 1u);
    // The read past the end is the system's: the bytes before it went out
    // first, the last 0 at the end of the copy.
    EXPECT_EQ(callsOf("writeFile"), 2);
  }));
}

// Eight bytes held for channel 2 on a disk that takes five: wherever they
// are written out, the run ends with "Disk full", the channel released
// first and the five bytes in the file.
TEST(WriteBuffer, HeldBytesThatDoNotFitAreAShortWrite) {
  struct Case {
    const char* what;
    std::function<void()> action;
  };
  const Case cases[] = {
      {"asked for", [] { writeOutChannel(2); }},
      {"at the close", [] { closeChannel(2); }},
      {"when the buffer is full", [] { writeText(2, "i"); }},
      {"before a read that the system serves", [] { readOne(1); }},
      {"before a write through another channel", [] { writeText(3, "x"); }},
      {"before the cut", [] { cutAtPosition(2); }},
      {"before another channel reads the file",
       [] {
         openChannel(name("OUT.BMP"), 4);
         readOne(4);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetBufferedWorld();
    buffers::writeBufferLength = 8;
    addFile("C:\\GAME\\IN.DAT", "in");
    bool returned = false;
    EXPECT_EQ(runCore([&] {
                openChannel(name("IN.DAT"), 1);
                openChannel(name("OUT.BMP"), 2);
                openChannel(name("OTHER.BMP"), 3);
                world().diskRoom = 5;
                writeText(2, "abcdefgh");
                c.action();
                returned = true;
              }),
              61);
    EXPECT_FALSE(returned);
    EXPECT_EQ(contentOf("C:\\GAME\\OUT.BMP"), "abcde");
    EXPECT_TRUE(world().handles.empty());
    // One report: the end sequence found channel 2 released.
    EXPECT_EQ(world().stdoutBytes.find("Disk full"), world().stdoutBytes.rfind("Disk full"));
  }
}

// After a write-protect failure DOS writes out its disk buffers: the bytes
// held for another file reach it first, with device failures ignored, as
// DOS's own buffers would have held them.
TEST(WriteBuffer, HeldBytesGoOutBeforeTheDiskReset) {
  resetBufferedWorld();
  EXPECT_EQ(runCore([&] {
              openChannel(name("OUT.BMP"), 2);
              writeText(2, "abc");
              EXPECT_EQ(contentOf("C:\\GAME\\OUT.BMP"), "");
              mapDeviceFailure({true, platform::FailureKind::WriteProtect, true, false});
            }),
            70);
  EXPECT_EQ(world().diskResets, 1);
  const FileEntry& out = world().filesAtDiskReset["C:\\GAME\\OUT.BMP"];
  EXPECT_EQ(std::string(out.bytes.begin(), out.bytes.end()), "abc");
  EXPECT_EQ(world().writesIgnoringDeviceFailures, 1);
  EXPECT_FALSE(world().ignoringDeviceFailures);
}

TEST(WriteBuffer, ARefusedWriteOutIsTheWritesRefusal) {
  resetBufferedWorld();
  EXPECT_EQ(runCore([&] {
              openChannel(name("OUT.BMP"), 2);
              writeText(2, "abc");
              world().faults = {Fault{world().callCount + 1, refusal(0x20)}};
              writeOutChannel(2);
            }),
            70);
  EXPECT_EQ(contentOf("C:\\GAME\\OUT.BMP"), "");
  EXPECT_TRUE(world().handles.empty());
  EXPECT_EQ(world().stdoutBytes.find("in module"), world().stdoutBytes.rfind("in module"));
}

TEST(WriteBuffer, AWriteOutThatAnotherHandleNeededFailsThatCallAndNamesTheWriter) {
  resetBufferedWorld();
  world().diskRoom = 2;
  uint16_t writer = openHandle("C:\\GAME\\OUT.BMP");
  uint16_t reader = openHandle("C:\\GAME\\OUT.BMP");
  EXPECT_EQ(buffers::writeFile(writer, bytesOf("abcd"), 4).result.value, 4);
  uint8_t byte = 0;
  // The reader's read is not made; the failure is the writer's, told once.
  buffers::Answer failed = buffers::readFile(reader, &byte, 1);
  EXPECT_TRUE(failed.writeOutFailed);
  EXPECT_EQ(byte, 0);
  EXPECT_EQ(contentOf("C:\\GAME\\OUT.BMP"), "ab");
  EXPECT_EQ(failed.heldHandle, writer);
  EXPECT_TRUE(platform::succeeded(failed.result));
  EXPECT_EQ(failed.result.value, 2);
  EXPECT_EQ(buffers::writeHeldBytes(writer).value, 0);
  EXPECT_EQ(buffers::readFile(reader, &byte, 1).result.value, 1);
  EXPECT_EQ(byte, 'a');
}

TEST(WriteBuffer, MoreHandlesThanTheBuffersCanNoteTurnThemOff) {
  resetBufferedWorld();
  uint16_t first = openHandle("C:\\GAME\\OUT.BMP");
  EXPECT_EQ(buffers::writeFile(first, bytesOf("abc"), 3).result.value, 3);
  EXPECT_EQ(contentOf("C:\\GAME\\OUT.BMP"), "");
  for (int i = 0; i < 8; ++i)
    openHandle(("C:\\GAME\\F" + std::to_string(i)).c_str());
  EXPECT_EQ(contentOf("C:\\GAME\\OUT.BMP"), "abc");
  expectDone(buffers::movePointer(first, 3));
  EXPECT_EQ(buffers::writeFile(first, bytesOf("d"), 1).result.value, 1);
  EXPECT_EQ(contentOf("C:\\GAME\\OUT.BMP"), "abcd");
}

TEST(WriteBuffer, ThePlainPathHoldsNothing) {
  resetWorld();
  EXPECT_FALSE(runCore([&] {
    openChannel(name("OUT.BMP"), 2);
    writeText(2, "abc");
    EXPECT_EQ(contentOf("C:\\GAME\\OUT.BMP"), "abc");
  }));
  EXPECT_EQ(callsOf("movePointer"), 1);
  EXPECT_EQ(callsOf("writeFile"), 1);
}

}  // namespace
