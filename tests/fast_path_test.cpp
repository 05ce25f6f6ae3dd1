// The fast path against the plain path: the same inputs and the same faults
// run once with the host's buffers and the scan over bytes at hand, once
// with one raw operation per service call and a read per byte, and every
// observable result must be the same.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "buffers/file_buffers.h"
#include "extract/marker_scan.h"
#include "extract/picture_copy.h"
#include "files/channels.h"
#include "support/each_kernel.h"
#include "support/scan_model.h"
#include "support/test_platform.h"

using namespace testworld;

namespace {

using Bytes = std::vector<uint8_t>;

const std::string inputPath = "C:\\GAME\\IN.PET";

// How the fast path is set up: small blocks put many boundaries in a small
// input.
struct Buffers {
  uint32_t readBlock;
  uint16_t writeBuffer;
};
const Buffers fullBuffers = {uint32_t(buffers::readBlockCapacity),
                             uint16_t(buffers::writeBufferCapacity)};

// The faults both paths meet.
struct Faults {
  std::optional<uint64_t> diskRoom;
  std::vector<ReadFault> readFaults;
};

void setUpWorld(const Bytes& input, bool plain, const Buffers& buffers, const Faults& faults) {
  resetWorld();
  buffers::plainFileAccess = plain;
  buffers::readBlockLength = buffers.readBlock;
  buffers::writeBufferLength = buffers.writeBuffer;
  addFile(inputPath, input);
  world().recordCalls = false;
  world().diskRoom = faults.diskRoom;
  world().readFaults = faults.readFaults;
}

struct Observed {
  int status;
  std::string stdoutBytes;
  std::map<std::string, Bytes> files;
  std::vector<std::string> steps;  // after each scan and copy of the core-level run
};

Observed observe(int status) {
  Observed seen{status, world().stdoutBytes, {}, {}};
  for (auto& [path, file] : world().files)
    seen.files[path] = file.bytes;
  EXPECT_TRUE(world().handles.empty());
  return seen;
}

// The whole program, with the name on the command line.
Observed runWholeProgram(const Bytes& input, bool plain, const Buffers& buffers,
                         const Faults& faults = {}) {
  setUpWorld(input, plain, buffers, faults);
  world().commandTail = " IN.PET";
  world().stdinBytes = "\r";
  return observe(runProgram());
}

std::string stepOf(const char* what, int result, uint8_t buffer) {
  return std::string(what) + " " + std::to_string(result) + " at " +
         std::to_string(channelPosition(1)) + (atEnd(1) ? " end" : "") + " byte " +
         std::to_string(buffer);
}

// The run's scans and copies at the core's level, noting the position, the
// end flag and the byte buffer after each; then, past what the program
// does, test-after scans on to the end of the input.
Observed runSteps(const Bytes& input, bool plain, const Buffers& buffers, const Faults& faults,
                  int skip) {
  setUpWorld(input, plain, buffers, faults);
  std::vector<std::string> steps;
  auto scanAndCopy = [&] {
    Text in, out, out2, header;
    setText(in, "IN.PET");
    setText(out, "OUT.BMP");
    setText(out2, "OUT2.BMP");
    uint8_t buffer = ' ';
    makeBitmapHeader(header);
    openChannel(in, 1, MissingFile::Refuse);
    openChannel(out, 2);
    for (int i = 0; i < skip; ++i)
      readBytes(1, std::span<uint8_t>(&buffer, 1));
    ScanResult first = findFirstMarker(1, buffer);
    steps.push_back(stepOf("first scan", int(first), buffer));
    if (first == ScanResult::NotFound) return;
    CopyResult copied = writePicture(1, 2, header, buffer);
    steps.push_back(stepOf("first copy", int(copied), buffer));
    if (copied == CopyResult::InputEnded) return;
    ScanResult next = findNextMarker(1, buffer);
    steps.push_back(stepOf("second scan", int(next), buffer));
    if (next == ScanResult::NotFound) return;
    openChannel(out2, 3);
    copied = writePicture(1, 3, header, buffer);
    steps.push_back(stepOf("second copy", int(copied), buffer));
    while (copied == CopyResult::LimitReached && findNextMarker(1, buffer) == ScanResult::Found) {
      steps.push_back(stepOf("later scan", 1, buffer));
    }
    steps.push_back(stepOf("last scan", 0, buffer));
  };
  std::optional<int> status = runCore([&] {
    scanAndCopy();
    for (unsigned channel = 1; channel <= 3; ++channel)
      closeChannel(channel);
  });
  Observed seen = observe(status.value_or(-1));
  seen.steps = steps;
  return seen;
}

void expectSame(const Observed& plain, const Observed& fast) {
  EXPECT_EQ(fast.status, plain.status);
  EXPECT_EQ(fast.stdoutBytes, plain.stdoutBytes);
  EXPECT_EQ(fast.steps, plain.steps);
  ASSERT_EQ(fast.files.size(), plain.files.size());
  for (auto& [path, bytes] : plain.files) {
    auto found = fast.files.find(path);
    ASSERT_NE(found, fast.files.end()) << path;
    EXPECT_TRUE(found->second == bytes)
        << path << ": " << found->second.size() << " bytes, not " << bytes.size();
  }
}

const Bytes marker = {136, 53, 0, 0};

// Markers, parts of markers and the traps of the matching rule.
const std::vector<Bytes> plantings = {
    marker,
    {136, 53, 0},
    {136, 53},
    {136},
    {136, 136, 53, 0, 0},
    {136, 53, 0, 136, 53, 0, 0},
    {136, 53, 136, 53, 0, 0},
    {253, 253, 170},
};

// Random bytes rich in 136, 53 and 0, with markers and near-markers planted
// across block boundaries and at the very end.
Bytes randomInput(std::mt19937& rng, size_t size, size_t block) {
  Bytes input(size);
  std::uniform_int_distribution<int> any(0, 255), pick(0, 9);
  for (uint8_t& byte : input) {
    int p = pick(rng);
    byte = p == 0 ? 136 : p == 1 ? 53 : p == 2 ? 0 : uint8_t(any(rng));
  }
  std::uniform_int_distribution<size_t> which(0, plantings.size() - 1);
  std::uniform_int_distribution<int> shift(-6, 3);
  auto plant = [&](int64_t at, const Bytes& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (at + int64_t(i) >= 0 && size_t(at) + i < size) input[size_t(at) + i] = bytes[i];
    }
  };
  for (size_t boundary = block; boundary < size; boundary += block)
    plant(int64_t(boundary) + shift(rng), plantings[which(rng)]);
  const Bytes& last = plantings[which(rng)];
  plant(int64_t(size) - int64_t(last.size()), last);
  return input;
}

// The scan over bytes at hand with each kernel of the build.
class FastPath : public kerneltests::EachKernel {};
class FastPathModel : public kerneltests::EachKernel {};
WEXAIMGR_FOR_EACH_KERNEL(FastPath);
WEXAIMGR_FOR_EACH_KERNEL(FastPathModel);

const Buffers bufferChoices[] = {
    {1, 1}, {2, 3}, {3, 14}, {5, 15}, {7, 100}, {13, 9718}, {997, 700}, {4096, 16384}, fullBuffers,
};

TEST_P(FastPath, RandomInputsGiveWhatThePlainPathGives) {
  std::mt19937 rng(20240607);
  std::uniform_int_distribution<size_t> choose(0, std::size(bufferChoices) - 1);
  std::uniform_int_distribution<size_t> smallSize(0, 30000), largeSize(60000, 140000);
  std::uniform_int_distribution<int> skip(0, 3), large(0, 9);
  for (int round = 0; round < 120; ++round) {
    Buffers buffers = bufferChoices[choose(rng)];
    size_t size = large(rng) == 0 ? largeSize(rng) : smallSize(rng);
    size_t block = large(rng) < 5 ? buffers.readBlock : buffers::readBlockCapacity;
    Bytes input = randomInput(rng, size, block);
    int skipped = skip(rng);
    SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(size) + " bytes, block " +
                 std::to_string(buffers.readBlock) + ", buffer " +
                 std::to_string(buffers.writeBuffer) + ", skip " + std::to_string(skipped));
    expectSame(runSteps(input, true, fullBuffers, {}, skipped),
               runSteps(input, false, buffers, {}, skipped));
    expectSame(runWholeProgram(input, true, fullBuffers), runWholeProgram(input, false, buffers));
    if (::testing::Test::HasFailure()) return;
  }
}

TEST_P(FastPath, EdgeInputsGiveWhatThePlainPathGives) {
  const Bytes pictureBytes(9705, 9);
  auto concat = [](std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
      all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const std::vector<Bytes> inputs = {
      {},
      marker,
      {136, 53},
      {136},
      {136, 53, 0},
      concat({marker, Bytes(9703, 1)}),
      concat({marker, Bytes(9704, 1)}),
      concat({marker, Bytes(9704, 1), {136, 53}}),
      concat({marker, pictureBytes, marker, pictureBytes, marker}),
      concat({Bytes(65533, 1), marker, pictureBytes}),
      concat({Bytes(65532, 1), {136, 136, 53, 0, 0}, marker}),
  };
  for (const Bytes& input : inputs) {
    for (const Buffers& buffers : bufferChoices) {
      SCOPED_TRACE(std::to_string(input.size()) + " bytes, block " +
                   std::to_string(buffers.readBlock));
      for (int skip : {0, 1}) {
        expectSame(runSteps(input, true, fullBuffers, {}, skip),
                   runSteps(input, false, buffers, {}, skip));
      }
      expectSame(runWholeProgram(input, true, fullBuffers), runWholeProgram(input, false, buffers));
    }
  }
}

// Two whole pictures with some filler before, between and after.
Bytes twoPictures() {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> any(0, 255);
  Bytes input;
  auto filler = [&](size_t count) {
    for (size_t i = 0; i < count; ++i) {
      int byte = any(rng);
      input.push_back(uint8_t(byte == 136 ? 137 : byte));
    }
  };
  filler(3000);
  input.insert(input.end(), marker.begin(), marker.end());
  filler(9705 + 500);
  input.insert(input.end(), marker.begin(), marker.end());
  filler(9705 + 300);
  return input;
}

// A disk that takes only so many bytes, at every byte of each picture file:
// the rooms are dealt out to a few tests that can run side by side.
class FullDisk : public ::testing::TestWithParam<int> {};
constexpr int fullDiskShares = 8;

TEST_P(FullDisk, AtEveryByteOfAPictureTheFastPathGivesWhatThePlainPathGives) {
  Bytes input = twoPictures();
  for (uint64_t room = uint64_t(GetParam()); room < 2 * 9718 + 1; room += fullDiskShares) {
    SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
    Faults faults{room, {}};
    Observed plain = runWholeProgram(input, true, fullBuffers, faults);
    EXPECT_EQ(plain.status, room < 2 * 9718 ? 61 : 0);
    expectSame(plain, runWholeProgram(input, false, fullBuffers, faults));
    expectSame(plain, runWholeProgram(input, false, {997, 700}, faults));
    if (::testing::Test::HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Shares, FullDisk, ::testing::Range(0, fullDiskShares));

TEST_P(FastPath, AFailingReadGivesWhatThePlainPathGives) {
  Bytes input = twoPictures();
  // Around the starts of blocks of both sizes, the markers and the pictures'
  // ends, and a stride through the rest.
  std::set<int64_t> offsets;
  auto around = [&](int64_t at) {
    for (int64_t d = -5; d <= 5; ++d) {
      if (at + d >= 0 && at + d < int64_t(input.size())) offsets.insert(at + d);
    }
  };
  for (int64_t at = 0; at < int64_t(input.size()); at += 997)
    around(at);
  for (int64_t at : {3000, 3004 + 9705, 3004 + 9705 + 500, 3008 + 9705 * 2 + 500})
    around(at);
  around(int64_t(input.size()) - 1);
  for (int64_t at = 0; at < int64_t(input.size()); at += 89)
    offsets.insert(at);
  const platform::Result failures[] = {
      {0, 5, {}},
      {0, 0, {true, platform::FailureKind::CrcError, true, false}},
  };
  for (int64_t offset : offsets) {
    for (const platform::Result& failure : failures) {
      SCOPED_TRACE("byte " + std::to_string(offset) + " unreadable, error " +
                   std::to_string(failure.error));
      Faults faults{std::nullopt, {{inputPath, offset, failure}}};
      Observed plain = runWholeProgram(input, true, fullBuffers, faults);
      // The run reads up to the byte dropped after the second picture.
      EXPECT_EQ(plain.status != 0, offset < 3008 + 9705 * 2 + 500);
      expectSame(plain, runWholeProgram(input, false, fullBuffers, faults));
      expectSame(plain, runWholeProgram(input, false, {997, 700}, faults));
      Observed plainSteps = runSteps(input, true, fullBuffers, faults, 0);
      expectSame(plainSteps, runSteps(input, false, fullBuffers, faults, 0));
      expectSame(plainSteps, runSteps(input, false, {7, 100}, faults, 0));
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST_P(FastPath, AFullDiskAndAFailingReadTogether) {
  // The picture meets the full disk before the input's failing byte: the
  // full disk is reported, as it is without held bytes.
  Bytes input = twoPictures();
  for (uint64_t room : {0, 1, 500, 996, 997, 5000}) {
    for (int64_t bad : {3004 + 1000, 3004 + 6000, 3004 + 9000}) {
      SCOPED_TRACE(std::to_string(room) + " bytes of room, byte " + std::to_string(bad) +
                   " unreadable");
      Faults faults{room, {{inputPath, bad, {0, 5, {}}}}};
      Observed plain = runWholeProgram(input, true, fullBuffers, faults);
      expectSame(plain, runWholeProgram(input, false, fullBuffers, faults));
      expectSame(plain, runWholeProgram(input, false, {997, 700}, faults));
    }
  }
}

// --- Against the reference model of the byte-by-byte run ---

// Every scan of the input, one after another as far as they find markers,
// in the program (with the given read block) and in the model: after each,
// whether it found one, the position, the end flag and the byte buffer.
void expectScansAsModelled(const Bytes& input, uint32_t readBlock) {
  setUpWorld(input, false, {readBlock, uint16_t(buffers::writeBufferCapacity)}, {});
  scanmodel::Reader model{&input};
  auto ended = runCore([&] {
    Text in;
    setText(in, "IN.PET");
    uint8_t buffer = ' ';
    openChannel(in, 1, MissingFile::Refuse);
    for (int scan = 0;; ++scan) {
      bool found =
          (scan == 0 ? findFirstMarker(1, buffer) : findNextMarker(1, buffer)) == ScanResult::Found;
      bool modelFound = scan == 0 ? scanmodel::findFirst(model) : scanmodel::findNext(model);
      ASSERT_EQ(found, modelFound) << "scan " << scan;
      ASSERT_EQ(size_t(channelPosition(1)), model.position) << "scan " << scan;
      ASSERT_EQ(atEnd(1), model.endFlag) << "scan " << scan;
      ASSERT_EQ(buffer, model.byteBuffer) << "scan " << scan;
      if (!found) break;
    }
    closeChannel(1);
  });
  EXPECT_FALSE(ended.has_value());
}

const uint8_t alphabet[4] = {136, 53, 0, 7};

// Every input of up to maxLength bytes over 136, 53, 0 and one other byte,
// one after another with 1 to 5 other bytes between them, so that they fall
// at every offset of the blocks and straddle the reads.
Bytes everyShortInput(unsigned maxLength) {
  Bytes all;
  size_t index = 0;
  for (unsigned length = 0; length <= maxLength; ++length) {
    for (uint32_t code = 0; code < (1u << (2 * length)); ++code, ++index) {
      for (unsigned i = 0; i < length; ++i)
        all.push_back(alphabet[(code >> (2 * i)) & 3]);
      all.insert(all.end(), 1 + index % 5, 7);
    }
  }
  return all;
}

TEST_P(FastPathModel, EveryShortInputScansAsModelled) {
  expectScansAsModelled(everyShortInput(10), uint32_t(buffers::readBlockCapacity));
  Bytes shorter = everyShortInput(7);
  for (uint16_t readBlock : {1, 2, 3, 61, 64, 4093})
    expectScansAsModelled(shorter, readBlock);
}

// Marker prefixes in runs and chains, with markers and cut-off markers at
// the end, placed across read and block boundaries.
std::vector<Bytes> adversarialInputs() {
  std::vector<Bytes> inputs;
  const Bytes tails[] = {{}, {53}, {53, 0}, {53, 0, 0}};
  for (size_t run = 0; run <= 70; ++run) {
    for (const Bytes& tail : tails) {
      for (size_t before : {0, 1, 2, 3, 60, 61, 62, 63}) {
        Bytes input(before, 9);
        input.insert(input.end(), run, 136);
        input.insert(input.end(), tail.begin(), tail.end());
        inputs.push_back(input);
        input.insert(input.end(), {9, 136, 53, 0, 0});
        inputs.push_back(input);
      }
    }
  }
  const Bytes links[] = {{136, 53}, {136, 53, 0}, {136, 53, 0, 1}, {136, 136, 53}};
  for (const Bytes& link : links) {
    for (size_t repeats = 1; repeats <= 40; ++repeats) {
      Bytes input(repeats % 7, 9);
      for (size_t i = 0; i < repeats; ++i)
        input.insert(input.end(), link.begin(), link.end());
      inputs.push_back(input);
      input.insert(input.end(), {0, 136, 53, 0, 0});
      inputs.push_back(input);
    }
  }
  return inputs;
}

TEST_P(FastPathModel, RunsAndChainsScanAsModelled) {
  for (const Bytes& input : adversarialInputs()) {
    for (uint16_t readBlock : {1, 2, 3, 5, 64, 65})
      expectScansAsModelled(input, readBlock);
    if (::testing::Test::HasFailure()) return;
  }
}

// The whole program's pictures and outcome line against the model's.
void expectRunAsModelled(const Bytes& input, const Buffers& buffers) {
  Observed seen = runWholeProgram(input, false, buffers);
  scanmodel::Extraction model = scanmodel::extract(input);
  const char* lines[] = {"NO BITMAP FOUND!!", "One Bitmap Found & Repaired.",
                         "Two Bitmaps Found & Repaired."};
  EXPECT_NE(seen.stdoutBytes.find(lines[model.outcome + 1]), std::string::npos);
  EXPECT_TRUE(seen.files["C:\\GAME\\IN.BMP"] == model.first);
  EXPECT_EQ(seen.files.count("C:\\GAME\\I2.BMP"), model.secondWritten ? 1u : 0u);
  if (model.secondWritten) {
    EXPECT_TRUE(seen.files["C:\\GAME\\I2.BMP"] == model.second);
  }
}

TEST_P(FastPathModel, WholeRunsGiveTheModelsPictures) {
  std::mt19937 rng(515);
  const Bytes pieces[] = {{136}, {136, 53}, {136, 53, 0}, {136, 53, 0, 0}, {253}, {9}, {0}};
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1), count(0, 16000);
  std::uniform_int_distribution<size_t> choose(0, std::size(bufferChoices) - 1);
  for (int round = 0; round < 60; ++round) {
    Bytes input;
    for (size_t n = count(rng); n > 0; --n) {
      const Bytes& piece = pieces[pick(rng)];
      input.insert(input.end(), piece.begin(), piece.end());
    }
    SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(input.size()) + " bytes");
    expectRunAsModelled(input, bufferChoices[choose(rng)]);
    if (::testing::Test::HasFailure()) return;
  }
  // Short pictures and markers cut off at the end.
  for (size_t after : {0, 1, 100, 9703, 9704, 9705, 9706, 9709}) {
    for (const Bytes& end : {Bytes{}, Bytes{136}, Bytes{136, 53}, Bytes{136, 53, 0}, marker}) {
      Bytes input = marker;
      input.insert(input.end(), after, 253);
      input.insert(input.end(), end.begin(), end.end());
      expectRunAsModelled(input, fullBuffers);
      expectRunAsModelled(input, {61, 700});
    }
  }
}

}  // namespace
