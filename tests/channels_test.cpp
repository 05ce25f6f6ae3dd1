// Byte channels: the open rule, reads and writes with the end flag, and the
// code of every failure.
#include <gtest/gtest.h>

#include <algorithm>

#include "files/channels.h"
#include "support/channel_helpers.h"
#include "support/test_platform.h"

using namespace testworld;

namespace {

using Bytes = std::vector<uint8_t>;

// Each refusal has its own code, and none may leave a created file behind.
TEST(ChannelOpen, RefusesNamesNumbersAndDeviceWords) {
  struct Case {
    std::string name;
    unsigned number;
    int code;
  };
  // Numbers 0 and 256 lie just outside the accepted range and give 52, as does an empty name.
  // Device words count in any case, and "Lpt1:x" shows that text after the colon does not save the
  // name.
  const Case cases[] = {
      {"", 1, 52},       {"SPOT.PET", 0, 52},     {"SPOT.PET", 256, 52}, {"com1:", 1, 54},
      {"Lpt1:x", 1, 54}, {"KYBD:", 1, 54},        {"SCRN:", 1, 54},      {"cons:", 1, 54},
      {"COM2:", 1, 54},  {"LPT2:", 1, 54},        {"LPT3:", 1, 54},      {"pipe:", 1, 68},
      {"a.b.c", 1, 64},  {"NODIR\\X.PET", 1, 76}, {"GAME", 1, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetWorld();
    // Plain names resolve in C:\GAME, so this directory is what the name "GAME" in the last case
    // meets. It is a directory, hence 75.
    addDirectory("C:\\GAME\\GAME");
    EXPECT_EQ(runCore([&] { openChannel(name(c.name), c.number); }), c.code);
    EXPECT_EQ(world().files.size(), 0u);
  }
}

// Channels 1 and 2 hold the same file under names that differ in case, yet keep separate
// positions: channel 1 reads 'x', while the second read on channel 2 gives 'y'. The stop with 55
// comes from the last open, which reuses number 2.
TEST(ChannelOpen, ANumberThatIsOpenIsRefusedButTheSameFileMayOpenTwice) {
  resetWorld();
  addFile("C:\\GAME\\A.DAT", "xyz");
  uint8_t first = 0, second = 0;
  EXPECT_EQ(runCore([&] {
              openChannel(name("A.DAT"), 1);
              openChannel(name("a.dat"), 2);
              first = readOne(1);
              readOne(2);
              second = readOne(2);
              openChannel(name("A.DAT"), 2);
            }),
            55);
  EXPECT_EQ(first, 'x');
  EXPECT_EQ(second, 'y');
}

TEST(ChannelOpen, AMissingFileIsCreatedEmptyUnlessRefused) {
  resetWorld();
  // A new file is empty, but the end flag is still clear after the open. It takes a read that
  // finds nothing to set it; that read gives 0 and leaves the position at 0.
  EXPECT_FALSE(runCore([&] {
    openChannel(name("NEW.BMP"), 2);
    EXPECT_FALSE(atEnd(2));
    EXPECT_EQ(readOne(2), 0);
    EXPECT_TRUE(atEnd(2));
    EXPECT_EQ(channelPosition(2), 0);
  }));
  ASSERT_NE(findFile("C:\\GAME\\NEW.BMP"), nullptr);
  EXPECT_TRUE(findFile("C:\\GAME\\NEW.BMP")->bytes.empty());

  resetWorld();
  // With Refuse the stop comes before any attempt to create, so the count of createFile calls has
  // to stay 0.
  EXPECT_EQ(runCore([&] { openChannel(name("NEW.PET"), 1, MissingFile::Refuse); }), 53);
  EXPECT_EQ(findFile("C:\\GAME\\NEW.PET"), nullptr);
  EXPECT_EQ(callsOf("createFile"), 0);
}

// Writing two bytes into a ten-byte file replaces the first two and keeps the other eight, even
// after the close. Cutting the rest off takes a separate call to cutAtPosition.
TEST(ChannelOpen, AnExistingFileIsNeverShortened) {
  resetWorld();
  addFile("C:\\GAME\\OLD.BMP", "0123456789");
  EXPECT_FALSE(runCore([&] {
    openChannel(name("OLD.BMP"), 2);
    writeText(2, "ab");
    closeChannel(2);
  }));
  EXPECT_EQ(findFile("C:\\GAME\\OLD.BMP")->bytes,
            Bytes({'a', 'b', '2', '3', '4', '5', '6', '7', '8', '9'}));
}

// Opening tries both ways of access first, then writing alone, then reading alone. The number of
// openFile calls tells how far it went.
TEST(ChannelOpen, FallsBackToWriteOnlyThenReadOnly) {
  resetWorld();
  addFile("C:\\GAME\\RO.PET", "ro");
  findFile("C:\\GAME\\RO.PET")->readOnly = true;
  uint8_t got = 0;
  EXPECT_EQ(runCore([&] {
              openChannel(name("RO.PET"), 1);
              got = readOne(1);
              writeText(1, "x");
            }),
            75);
  EXPECT_EQ(got, 'r');
  // Three attempts belong to the open itself; the refused write adds none.
  EXPECT_EQ(callsOf("openFile"), 3);

  resetWorld();
  addFile("C:\\GAME\\WO.PET", "wo");
  findFile("C:\\GAME\\WO.PET")->writeOnly = true;
  EXPECT_EQ(runCore([&] {
              openChannel(name("WO.PET"), 1);
              readOne(1);
            }),
            75);
  // The second attempt, for writing, succeeds, so the file is open and it is the read that stops
  // with 75.
  EXPECT_EQ(callsOf("openFile"), 2);
}

// Each case lets one numbered platform call fail and checks the code of the stop. If the order or
// number of calls made by openChannel changes, the call numbers here have to change too.
TEST(ChannelOpen, RefusalsOfTheOperatingSystemGiveTheirCodes) {
  enum Setup { Missing, ReadOnly, IsDevice };
  struct Case {
    const char* what;
    Setup setup;
    uint64_t call;
    platform::Result result;
    uint16_t extendedError;
    platform::DosVersion version;
    int code;
  };
  // Calls for a missing file: openFile 1, createFile 2, closeFile 3, openFile 4.
  // For a read-only file: openFile 1 to 3. For a device: openFile 1,
  // deviceInformation 2, setRawMode 3.
  const Case cases[] = {
      {"no handle left", Missing, 1, refusal(4), 0, {5, 0}, 75},
      {"create refused: no directory entry", Missing, 2, refusal(5), 0x52, {5, 0}, 67},
      {"create refused otherwise", Missing, 2, refusal(5), 0x05, {5, 0}, 75},
      {"create refused before DOS 3", Missing, 2, refusal(5), 0x05, {2, 11}, 67},
      {"create refused: file not found", Missing, 2, refusal(2), 0, {5, 0}, 53},
      {"create refused: another code", Missing, 2, refusal(3), 0, {5, 0}, 75},
      {"open after create: file not found", Missing, 4, refusal(2), 0, {5, 0}, 53},
      {"open after create: another code", Missing, 4, refusal(4), 0, {5, 0}, 75},
      {"every access denied, sharing violation", ReadOnly, 3, refusal(5), 0x20, {5, 0}, 70},
      {"every access denied, lock violation", ReadOnly, 3, refusal(5), 0x21, {5, 0}, 70},
      {"every access denied otherwise", ReadOnly, 3, refusal(5), 0x05, {5, 0}, 75},
      {"every access denied before DOS 3", ReadOnly, 3, refusal(5), 0x20, {2, 11}, 75},
      {"raw mode refused on a device", IsDevice, 3, refusal(1), 0, {5, 0}, 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The reset comes first, since the DOS version, the file and the fault are all set in the
    // fresh world.
    resetWorld();
    world().version = c.version;
    // Missing leaves the file out, so the open takes the longer way through createFile.
    if (c.setup != Missing) addFile("C:\\GAME\\F.DAT", "");
    if (c.setup == ReadOnly) findFile("C:\\GAME\\F.DAT")->readOnly = true;
    if (c.setup == IsDevice) findFile("C:\\GAME\\F.DAT")->device = Device::Null;
    world().faults = {Fault{c.call, c.result, c.extendedError}};
    EXPECT_EQ(runCore([&] { openChannel(name("F.DAT"), 1); }), c.code);
  }
}

// The world is not reset between the two names, so the last count covers both of them.
TEST(ChannelOpen, ABadNameOrNumberNeverReachesTheOperatingSystem) {
  resetWorld();
  EXPECT_EQ(runCore([&] { openChannel(name("COM1:"), 1); }), 54);
  EXPECT_EQ(callsOf("openFile"), 0);
  EXPECT_EQ(runCore([&] { openChannel(name("bad+name"), 1); }), 64);
  EXPECT_EQ(callsOf("openFile"), 0);
}

// Opening five files at once is one too many and stops with 7.
TEST(ChannelOpen, RecordsComeFromASmallPool) {
  resetWorld();
  EXPECT_EQ(runCore([&] {
              for (unsigned n = 1; n <= 5; ++n)
                openChannel(name("F" + std::to_string(n)), n);
            }),
            7);
  // The fifth file's handle was given back before the stop.
  EXPECT_TRUE(world().handles.empty());
}

// The flag follows the reads and not the position: after the third byte the position is at the
// end, but the flag is still clear.
TEST(ChannelTransfer, EndFlagAndPositionFollowTheReads) {
  resetWorld();
  addFile("C:\\GAME\\ABC.DAT", "abc");
  EXPECT_FALSE(runCore([&] {
    openChannel(name("ABC.DAT"), 1);
    std::string got;
    int reads = 0;
    while (!atEnd(1)) {
      got += char(readOne(1));
      ++reads;
    }
    // Three reads give the bytes, and a fourth finds nothing, gives 0 and sets the flag.
    EXPECT_EQ(reads, 4);
    // The length is given because the string would otherwise end before its 0 byte.
    EXPECT_EQ(got, std::string("abc\0", 4));
    EXPECT_EQ(channelPosition(1), 3);
    // Reading on: 0 each time, the flag stays, the position does not move.
    EXPECT_EQ(readOne(1), 0);
    EXPECT_TRUE(atEnd(1));
    EXPECT_EQ(channelPosition(1), 3);
    // A write clears the flag.
    writeText(1, "d");
    EXPECT_FALSE(atEnd(1));
  }));
  EXPECT_EQ(findFile("C:\\GAME\\ABC.DAT")->bytes, Bytes({'a', 'b', 'c', 'd'}));
}

// The read from the empty file sets the flag of channel 1, and the later write on channel 2 must
// not clear it.
TEST(ChannelTransfer, EachChannelHasItsOwnEndFlag) {
  resetWorld();
  addFile("C:\\GAME\\E.DAT", "");
  EXPECT_FALSE(runCore([&] {
    openChannel(name("E.DAT"), 1);
    openChannel(name("OUT.DAT"), 2);
    readOne(1);
    writeText(2, "x");
    EXPECT_TRUE(atEnd(1));
    EXPECT_FALSE(atEnd(2));
  }));
}

// The count of platform calls must not move at all, so even the file pointer is left alone. An
// empty read does not set the end flag either.
TEST(ChannelTransfer, AnEmptyBufferDoesNothing) {
  resetWorld();
  addFile("C:\\GAME\\ABC.DAT", "abc");
  EXPECT_FALSE(runCore([&] {
    openChannel(name("ABC.DAT"), 1);
    uint64_t before = world().callCount;
    readBytes(1, {});
    writeBytes(1, {});
    EXPECT_EQ(world().callCount, before);
    EXPECT_FALSE(atEnd(1));
  }));
}

TEST(ChannelTransfer, NumbersThatAreNotOpen) {
  resetWorld();
  // Closing is lenient: a number that is not open, or is out of range such as 0 or 300, is passed
  // over, while reading, writing and asking for the end stop with 52.
  EXPECT_FALSE(runCore([] {
    closeChannel(9);
    closeChannel(0);
    closeChannel(300);
  }));
  EXPECT_EQ(runCore([] { readOne(1); }), 52);
  EXPECT_EQ(runCore([] { writeText(2, "x"); }), 52);
  EXPECT_EQ(runCore([] { atEnd(3); }), 52);
  resetWorld();
  addFile("C:\\GAME\\A.DAT", "a");
  EXPECT_FALSE(runCore([] {
    openChannel(name("A.DAT"), 1);
    closeChannel(1);
    closeChannel(1);
  }));
  // The second close finds the number free and makes no platform call.
  EXPECT_EQ(callsOf("closeFile"), 1);
}

// A write that takes fewer bytes than given stops the run with 61 on a disk file and 57 on a
// device.
TEST(ChannelTransfer, AShortWriteReleasesTheChannelAndKeepsWhatFitted) {
  for (bool device : {false, true}) {
    SCOPED_TRACE(device);
    resetWorld();
    if (device) {
      addFile("C:\\GAME\\FULL", "");
      findFile("C:\\GAME\\FULL")->device = Device::Full;
    }
    bool released = false;
    // Calls: openFile, createFile, closeFile, openFile, deviceInformation,
    // then movePointer and writeFile for the write.
    // A full device writes nothing; a full disk takes three bytes here.
    if (!device) world().faults = {Fault{7, {3, 0, {}}}};
    EXPECT_EQ(runCore([&] {
                openChannel(name(device ? "FULL" : "PIC.BMP"), 2);
                writeText(2, "picture");
                released = true;
              }),
              device ? 57 : 61);
    // The stop leaves the steps at writeText, so the line after it has not run.
    EXPECT_FALSE(released);
    EXPECT_TRUE(world().handles.empty());
    if (!device) {
      EXPECT_EQ(findFile("C:\\GAME\\PIC.BMP")->bytes, Bytes({'p', 'i', 'c'}));
    }
  }
}

// The file exists here, so opening takes two calls and the transfer is the fourth in both layouts.
TEST(ChannelTransfer, RefusedTransfersGiveTheirCodes) {
  struct Case {
    const char* what;
    int call;  // after openFile and deviceInformation: movePointer 3 (setRawMode on a
               // device), then the transfer 4
    platform::Result result;
    bool write;
    bool device;
    int code;
  };
  // On a file, 0x20 and 0x21 give 70, other refused transfers 75, and a refused pointer move 63.
  // On a device, refused reads and writes both give 57.
  const Case cases[] = {
      {"pointer cannot be moved", 3, refusal(1), false, false, 63},
      {"read refused: sharing", 4, refusal(0x20), false, false, 70},
      {"read refused: lock", 4, refusal(0x21), false, false, 70},
      {"read refused otherwise", 4, refusal(5), false, false, 75},
      {"write refused otherwise", 4, refusal(5), true, false, 75},
      {"read refused on a device", 4, refusal(5), false, true, 57},
      {"write refused on a device", 4, refusal(5), true, true, 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetWorld();
    addFile("C:\\GAME\\IN.DAT", "data");
    if (c.device) findFile("C:\\GAME\\IN.DAT")->device = Device::Zero;
    world().faults = {Fault{uint64_t(c.call), c.result}};
    EXPECT_EQ(runCore([&] {
                openChannel(name("IN.DAT"), 1);
                if (c.write) {
                  writeText(1, "x");
                } else {
                  readOne(1);
                }
              }),
              c.code);
  }
}

// The open makes two calls, so the fault falls on closeFile as the third. A sharing error gives
// 70, and the other error 75.
TEST(ChannelTransfer, ARefusedCloseStillFreesTheNumber) {
  for (auto [error, code] : {std::pair{0x20, 70}, std::pair{6, 75}}) {
    resetWorld();
    addFile("C:\\GAME\\A.DAT", "a");
    world().faults = {Fault{3, refusal(uint16_t(error))}};
    EXPECT_EQ(runCore([] {
                openChannel(name("A.DAT"), 1);
                closeChannel(1);
              }),
              code);
    // The end sequence found nothing more to close.
    EXPECT_EQ(callsOf("closeFile"), 1);
  }
}

// After two bytes the position is 2, so the cut drops "23456789". Without it the file would keep
// ten bytes.
TEST(ChannelTransfer, CutLeavesTheFileAtThePosition) {
  resetWorld();
  addFile("C:\\GAME\\OLD.BMP", "0123456789");
  EXPECT_FALSE(runCore([] {
    openChannel(name("OLD.BMP"), 2);
    writeText(2, "ab");
    cutAtPosition(2);
  }));
  EXPECT_EQ(findFile("C:\\GAME\\OLD.BMP")->bytes, Bytes({'a', 'b'}));
}

// Names are compared as resolved paths without regard to case, so a full path and one through ".."
// match too. A channel that is not open and an empty name give false instead of a stop.
TEST(ChannelIdentity, TellsWhetherANameIsTheOpenFile) {
  resetWorld();
  addFile("C:\\GAME\\PIC.BMP", "x");
  EXPECT_FALSE(runCore([] {
    openChannel(name("pic.bmp"), 1);
    EXPECT_TRUE(channelHoldsFile(1, name("PIC.bmp")));
    EXPECT_TRUE(channelHoldsFile(1, name("C:\\GAME\\PIC.BMP")));
    EXPECT_TRUE(channelHoldsFile(1, name("..\\GAME\\PIC.BMP")));
    EXPECT_FALSE(channelHoldsFile(1, name("PIC2.BMP")));
    EXPECT_FALSE(channelHoldsFile(2, name("PIC.BMP")));
    EXPECT_FALSE(channelHoldsFile(1, name("")));
  }));
}

}  // namespace
