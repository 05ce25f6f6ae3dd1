// The marker scan and the picture copy, through real channels on the test
// platform's files.
#include <gtest/gtest.h>

#include <algorithm>

#include "extract/marker_scan.h"
#include "extract/picture_copy.h"
#include "files/channels.h"
#include "support/channel_helpers.h"
#include "support/test_platform.h"

using namespace testworld;

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes marker = {136, 53, 0, 0};

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The default 7 is none of the marker's values, so filler can neither start nor continue a match,
// and each such byte costs a scan one read.
Bytes filler(size_t count, uint8_t value = 7) {
  return Bytes(count, value);
}

// Reads and position differ once the input is used up: a read past the end counts as a call but
// leaves the position where it was. Five fillers and 136 53 give 9 reads at position 7.
struct ScanRun {
  ScanResult result;
  int reads;
  int32_t position;
  bool endFlag;
};

// The expected counts rest on one readFile call for each byte asked for, so a build-up of bytes
// ahead of the scan would change them.
int countReads() {
  return int(callsOf("readFile"));
}

// Opens the input on channel 1, optionally reads `skip` bytes first, then
// runs one scan.
ScanRun scan(const Bytes& input, bool next, int skip = 0) {
  resetWorld();
  addFile("C:\\GAME\\IN.PET", input);
  ScanRun run{};
  auto ended = runCore([&] {
    openChannel(name("IN.PET"), 1, MissingFile::Refuse);
    uint8_t buffer = ' ';
    for (int i = 0; i < skip; ++i)
      readBytes(1, std::span<uint8_t>(&buffer, 1));
    int before = countReads();
    run.result = next ? findNextMarker(1, buffer) : findFirstMarker(1, buffer);
    run.reads = countReads() - before;
    run.position = channelPosition(1);
    run.endFlag = atEnd(1);
  });
  EXPECT_FALSE(ended.has_value());
  return run;
}

struct ScanCase {
  const char* what;
  Bytes input;
  bool next;
  int skip;
  ScanResult result;
  int reads;
  int32_t position;
  bool endFlag;
};

// A read past the end delivers 0 and sets the end flag; reading the last byte does not set it.
// That is why 136 53 at the end still matches with two extra reads, while 136 alone fails, its
// next byte being 0 instead of 53. A byte that breaks a match is consumed: in 136 136 53 0 0 the
// second 136 fails as the 53 and is not taken as a new start.
TEST(MarkerScan, FindsTheMarkerExactlyAsTheReadsGo) {
  const ScanResult F = ScanResult::Found, N = ScanResult::NotFound;
  const ScanCase cases[] = {
      {"empty input: one read past the end", {}, false, 0, N, 1, 0, true},
      {"marker first: four reads", marker, false, 0, F, 4, 4, false},
      {"marker after other bytes", concat({filler(10), marker, filler(3)}), false, 0, F, 14, 14,
       false},
      {"the failing 136 is not tried again", {136, 136, 53, 0, 0}, false, 0, N, 6, 5, true},
      {"the marker at bytes 4 to 7 is not found",
       {136, 53, 0, 136, 53, 0, 0},
       false,
       0,
       N,
       8,
       7,
       true},
      {"a cut-off marker 136 53 is completed by zeros", concat({filler(5), {136, 53}}), false, 0, F,
       9, 7, true},
      {"a cut-off marker 136 53 0 is completed too", concat({filler(5), {136, 53, 0}}), false, 0, F,
       9, 8, true},
      {"136 alone at the end is not a marker", concat({filler(5), {136}}), false, 0, N, 7, 6, true},
      {"test-after scan reads even when the end flag is set", {}, true, 1, N, 1, 0, true},
      {"test-after scan finds the marker at once", marker, true, 0, F, 4, 4, false},
      {"test-after scan: the failing byte is not tried again",
       {136, 136, 53, 0, 0},
       true,
       0,
       N,
       6,
       5,
       true},
      {"test-after scan completes a cut-off marker", concat({filler(3), {136, 53}}), true, 0, F, 7,
       5, true},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScanRun run = scan(c.input, c.next, c.skip);
    EXPECT_EQ(run.result, c.result);
    EXPECT_EQ(run.reads, c.reads);
    EXPECT_EQ(run.position, c.position);
    EXPECT_EQ(run.endFlag, c.endFlag);
  }
}

struct CopyRun {
  CopyResult result;
  Bytes output;
  bool inputEnd;
  int32_t inputPosition;
};

// Runs the first scan, then the copy into channel 2.
CopyRun copy(const Bytes& input) {
  resetWorld();
  addFile("C:\\GAME\\IN.PET", input);
  CopyRun run{};
  runCore([&] {
    openChannel(name("IN.PET"), 1, MissingFile::Refuse);
    openChannel(name("OUT.BMP"), 2);
    Text header;
    uint8_t buffer = ' ';
    makeBitmapHeader(header);
    EXPECT_EQ(findFirstMarker(1, buffer), ScanResult::Found);
    run.result = writePicture(1, 2, header, buffer);
    run.inputEnd = atEnd(1);
    run.inputPosition = channelPosition(1);
  });
  run.output = findFile("C:\\GAME\\OUT.BMP")->bytes;
  return run;
}

// These 14 bytes open every picture file, hence the offset 14 wherever the tests below look at
// picture data.
const Bytes header = {0x42, 0x4D, 0xC2, 0x25, 0, 0, 0, 0, 0, 0, 0x36, 0x04, 0, 0};

// The values run from 1 to 251, so they hold neither 0, which would hide the extra byte at the end
// of a short picture, nor 253, which the copy would alter.
Bytes picture(size_t count) {
  Bytes bytes(count);
  for (size_t i = 0; i < count; ++i)
    bytes[i] = uint8_t(i * 31 % 251 + 1);
  return bytes;
}

// At most 9704 bytes follow the header, giving 14 + 9704 = 9718. The copy learns that the limit is
// reached by reading one byte more, which it drops. With 9703 bytes the read past the end comes
// first and its 0 is written, so the length is 9718 as well but the result is InputEnded.
TEST(PictureCopy, FileShapeFollowsTheBytesAfterTheMarker) {
  struct Case {
    size_t after;
    size_t fileLength;
    CopyResult result;
    bool inputEnd;
  };
  const Case cases[] = {
      {0, 15, CopyResult::InputEnded, true},         // the header and one 0
      {100, 115, CopyResult::InputEnded, true},      // a short picture ends in an extra 0
      {9703, 9718, CopyResult::InputEnded, true},    // the longest short picture
      {9704, 9718, CopyResult::LimitReached, true},  // the dropped byte is the read past the end
      {9705, 9718, CopyResult::LimitReached, false}, {12000, 9718, CopyResult::LimitReached, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    Bytes after = picture(c.after);
    CopyRun run = copy(concat({filler(3), marker, after}));
    EXPECT_EQ(run.result, c.result);
    EXPECT_EQ(run.inputEnd, c.inputEnd);
    // Stops the test on a wrong length, since the slices below would otherwise run outside the
    // output.
    ASSERT_EQ(run.output.size(), c.fileLength);
    EXPECT_EQ(Bytes(run.output.begin(), run.output.begin() + 14), header);
    size_t copied = std::min<size_t>(c.after, 9704);
    EXPECT_EQ(Bytes(run.output.begin() + 14, run.output.begin() + 14 + long(copied)),
              Bytes(after.begin(), after.begin() + long(copied)));
    if (c.after < 9704) {
      EXPECT_EQ(run.output.back(), 0);
    }
  }
}

TEST(PictureCopy, LimitReachedLeavesTheInputAfterTheDroppedByte) {
  CopyRun run = copy(concat({filler(3), marker, picture(9800)}));
  // Three fillers, four marker bytes, 9704 copied bytes and the dropped one make 9712, with 95
  // picture bytes still unread.
  EXPECT_EQ(run.inputPosition, 3 + 4 + 9705);
}

// Here the scan has already set the end flag, so the copy reads nothing and adds no 0. A whole
// marker at the very end leaves the flag clear, and the file gets 15 bytes instead of 14.
TEST(PictureCopy, MarkerCompletedByZerosGivesTheHeaderAlone) {
  CopyRun run = copy(concat({filler(20), {136, 53}}));
  EXPECT_EQ(run.result, CopyResult::InputEnded);
  EXPECT_EQ(run.output, header);
}

TEST(PictureCopy, Only253IsRepaired) {
  Bytes every(256);
  for (int i = 0; i < 256; ++i)
    every[size_t(i)] = uint8_t(i);
  CopyRun run = copy(concat({marker, every, every}));
  Bytes expected = every;
  expected[253] = 170;
  // 512 bytes stay below the limit, so the read past the end adds its 0: 527 in all.
  ASSERT_EQ(run.output.size(), 14 + 512 + 1u);
  EXPECT_EQ(Bytes(run.output.begin() + 14, run.output.begin() + 14 + 256), expected);
  // The second round shows that a later 253 becomes 170 too, not just the first one met.
  EXPECT_EQ(Bytes(run.output.begin() + 14 + 256, run.output.begin() + 14 + 512), expected);
}

}  // namespace
