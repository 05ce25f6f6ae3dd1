// The block scan against a byte-by-byte automaton: every short input over
// the bytes that matter, runs and chains of marker prefixes, random bytes,
// each placed across block boundaries; and two broken scans, to show that
// these cases catch the faults they stand for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "extract/block_kernels.h"
#include "support/each_kernel.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Scanner = MarkerBlocksEnd (*)(const uint8_t*, size_t);

const uint8_t markerBytes[4] = {136, 53, 0, 0};
const uint8_t other = 7;

// The attempts one read at a time: the failing byte ends its attempt.
MarkerBlocksEnd byteByByte(const uint8_t* bytes, size_t count) {
  size_t start = 0;
  unsigned matched = 0;
  for (size_t i = 0; i < count; ++i) {
    if (matched == 0) {
      start = i;
      matched = bytes[i] == markerBytes[0] ? 1 : 0;
    } else if (bytes[i] == markerBytes[matched]) {
      if (++matched == 4) return {true, i + 1};
    } else {
      matched = 0;
    }
  }
  return {false, matched == 0 ? count : start};
}

// A scan that tries the failing byte again as a first marker byte.
MarkerBlocksEnd triesTheFailingByteAgain(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    size_t matched = 0;
    while (matched < 4 && i + matched < count && bytes[i + matched] == markerBytes[matched])
      ++matched;
    if (matched == 4) return {true, i + 4};
    if (i + matched == count && matched > 0) return {false, i};
  }
  return {false, count};
}

// The block scan over each `span` bytes on their own: nothing carried over.
template <size_t span>
MarkerBlocksEnd forgetsWhatCameBefore(const uint8_t* bytes, size_t count) {
  size_t at = 0;
  for (; count - at > span; at += span) {
    MarkerBlocksEnd end = scanMarkerBlocks(bytes + at, span);
    if (end.found) return {true, at + end.taken};
  }
  MarkerBlocksEnd end = scanMarkerBlocks(bytes + at, count - at);
  return {end.found, at + end.taken};
}

std::string show(const Bytes& input) {
  std::string text;
  for (uint8_t byte : input)
    text += std::to_string(byte) + " ";
  return text;
}

// Counts the inputs on which scan differs from the automaton; the first one
// found is reported when report is set.
struct Checker {
  Scanner scan;
  bool report;
  long differences = 0;
  long checked = 0;

  // The input as the bytes at hand of a read, with stale bytes after it
  // that are no part of them.
  void check(const Bytes& input) {
    ++checked;
    MarkerBlocksEnd want = byteByByte(input.data(), input.size());
    Bytes atHand(input);
    atHand.insert(atHand.end(), 80, other);
    MarkerBlocksEnd got = scan(atHand.data(), input.size());
    if (got.found == want.found && got.taken == want.taken) return;
    if (differences++ == 0 && report) {
      ADD_FAILURE() << input.size() << " bytes: " << show(input) << "\nfound " << got.found
                    << " taken " << got.taken << "; byte by byte: found " << want.found << " taken "
                    << want.taken;
    }
  }

  // The piece at offset `at` after other bytes, at the end of the input and
  // followed by more.
  void checkPlaced(const Bytes& piece, size_t at, size_t after) {
    Bytes input(at, other);
    input.insert(input.end(), piece.begin(), piece.end());
    check(input);
    input.insert(input.end(), after, other);
    check(input);
  }
};

const uint8_t alphabet[4] = {136, 53, 0, other};

// Every input of up to 10 bytes over 136, 53, 0 and one other byte, each at
// an offset that walks through a block, and each across a block boundary.
void checkEveryShortInput(Checker& checker) {
  long index = 0;
  for (unsigned length = 0; length <= 10; ++length) {
    Bytes word(length);
    for (uint32_t code = 0; code < (1u << (2 * length)); ++code, ++index) {
      for (unsigned i = 0; i < length; ++i)
        word[i] = alphabet[(code >> (2 * i)) & 3];
      checker.checkPlaced(word, size_t(index % 64), 64);
      checker.check(word);
      Bytes straddling(size_t(64 - 1 - index % 11), other);
      straddling.insert(straddling.end(), word.begin(), word.end());
      straddling.insert(straddling.end(), 70, other);
      checker.check(straddling);
      if (checker.differences > 0 && !checker.report) return;
    }
  }
}

// Runs of 136 of every length and parity before each prefix of the rest of
// the marker, at every offset of two blocks; chains of 136 53 and 136 53 0.
void checkRunsAndChains(Checker& checker) {
  const Bytes tails[] = {{}, {53}, {53, 0}, {53, 0, 0}, {53, 0, 1}, {53, 136}};
  for (size_t run = 0; run <= 140; ++run) {
    for (const Bytes& tail : tails) {
      Bytes piece(run, 136);
      piece.insert(piece.end(), tail.begin(), tail.end());
      for (size_t at = 0; at < 130; ++at)
        checker.checkPlaced(piece, at, 3);
    }
  }
  const Bytes links[] = {{136}, {136, 53}, {136, 53, 0}, {136, 53, 0, 1}};
  const Bytes ends[] = {{}, {136}, {136, 53}, {136, 53, 0}, {136, 53, 0, 0}};
  for (const Bytes& link : links) {
    for (size_t repeats = 1; repeats <= 70; ++repeats) {
      for (const Bytes& end : ends) {
        Bytes piece;
        for (size_t i = 0; i < repeats; ++i)
          piece.insert(piece.end(), link.begin(), link.end());
        piece.insert(piece.end(), end.begin(), end.end());
        for (size_t at = 0; at < 130; at += 1 + repeats % 3)
          checker.checkPlaced(piece, at, 2);
      }
    }
  }
}

// Bytes that repeat with a period of 1 to 8, 12 or 24 bytes over many
// blocks, from every unit over the alphabet, and with one byte changed late
// in the repeats (a block that looks like the ones before but is not).
void checkRepeats(Checker& checker) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> symbol(0, 3);
  std::uniform_int_distribution<size_t> place(200, 700);
  for (size_t period : {1, 2, 3, 4, 5, 6, 7, 8, 12, 24}) {
    for (int round = 0; round < 300; ++round) {
      Bytes unit(period);
      for (uint8_t& b : unit)
        b = alphabet[symbol(rng)];
      Bytes input;
      while (input.size() < 800)
        input.insert(input.end(), unit.begin(), unit.end());
      size_t at = size_t(round) % 67;
      checker.checkPlaced(input, at, 3);
      input[place(rng)] = alphabet[symbol(rng)];
      checker.checkPlaced(input, at, 3);
      if (checker.differences > 0 && !checker.report) return;
    }
  }
}

// Long stretches of bytes where no 136 is followed by 136 or 53 (lone 136s
// among them, or none), with one run or chain placed at every offset of
// the first 1,100 bytes: the faster steps over such stretches must stop for
// it wherever it lies, at the last byte of a step too.
void checkLinksInLongStretches(Checker& checker) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> byte(0, 255);
  const Bytes pieces[] = {{136, 53, 0, 0}, {136, 136, 53, 0, 0}, {136, 53, 136, 53, 0, 0}};
  for (bool lone136s : {false, true}) {
    Bytes filler(1300);
    for (size_t i = 0; i < filler.size(); ++i) {
      int b = byte(rng);
      bool linked = i > 0 && filler[i - 1] == 136 && (b == 136 || b == 53);
      filler[i] = uint8_t(b == 136 && !lone136s ? 137 : linked ? 54 : b);
    }
    for (const Bytes& piece : pieces) {
      for (size_t at = 0; at < 1100; ++at) {
        Bytes input = filler;
        if (input[at - (at > 0)] == 136) input[at - 1] = 1;
        std::copy(piece.begin(), piece.end(), input.begin() + long(at));
        checker.check(input);
      }
    }
  }
}

// Long dense inputs, over many blocks: bytes drawn from the marker's bytes
// (with and without others, or mostly 136s), chained marker prefixes, or a
// palette of 16 values where a 136 links every few hundred bytes,
// with every whole marker broken in half of them and then one put back
// late, after a few other bytes so that the blocks start anywhere.
void checkLongDenseInputs(Checker& checker) {
  std::mt19937 rng(3);
  const Bytes links[] = {{136}, {136, 53}, {136, 53, 0}};
  for (int round = 0; round < 6000; ++round) {
    size_t length = 512 + rng() % 3600;
    Bytes input(rng() % 130, other);
    int shape = round % 5;
    while (input.size() < length) {
      if (shape == 4) {  // 4-bit pixels as bytes, 53 and 136 among them
        uint8_t value = uint8_t(rng() % 16 * 17);
        input.push_back(value == 51 ? 53 : value);
        continue;
      }
      if (shape == 3) {
        const Bytes& link = links[rng() % 3];
        input.insert(input.end(), link.begin(), link.end());
        if (rng() % 500 == 0) input.push_back(other);
        continue;
      }
      unsigned pick = rng() % 8;
      uint8_t byte = shape == 0   ? alphabet[pick % 4]
                     : shape == 1 ? alphabet[pick % 3]
                     : pick < 7   ? 136
                                  : alphabet[rng() % 4];
      input.push_back(byte);
    }
    if (round % 2 == 0) {
      for (size_t i = 0; i + 4 <= input.size(); ++i)
        if (std::equal(markerBytes, markerBytes + 4, input.begin() + long(i))) input[i + 3] = other;
      if (round % 4 == 0) {
        size_t at = input.size() / 2 + rng() % (input.size() / 2 - 4);
        std::copy(markerBytes, markerBytes + 4, input.begin() + long(at));
      }
    }
    checker.check(input);
    if (checker.differences > 0 && !checker.report) return;
  }
}

// One chain of random links over hundreds of bytes, closed by the rest of
// a marker and followed by other bytes, so that whether the marker is found
// depends on every link before it: after other bytes of any length, and
// after a block whose attempts from its 136s run into the chain (the
// chain's first 136 taken as their failing byte).
void checkChainsAcrossGroups(Checker& checker) {
  std::mt19937 rng(9);
  const Bytes links[] = {{136}, {136, 53}, {136, 53, 0}};
  const Bytes leads[] = {{}, {136}, {136, 53}, {136, 53, 0}};
  for (size_t length = 480; length < 1700; length += 3) {
    Bytes chain;
    while (chain.size() < length) {
      const Bytes& link = links[rng() % 3];
      chain.insert(chain.end(), link.begin(), link.end());
    }
    chain.insert(chain.end(), {136, 53, 0, 0});
    chain.insert(chain.end(), 600, other);
    for (const Bytes& lead : leads) {
      Bytes input(lead.empty() ? length % 131 : 64 - lead.size(), other);
      if (!lead.empty()) input[0] = 136;
      input.insert(input.end(), lead.begin(), lead.end());
      input.insert(input.end(), chain.begin(), chain.end());
      checker.check(input);
    }
  }
}

// Random mixtures of marker prefixes, uniform random bytes, and the
// mixtures after long stretches without a 136.
void checkRandomInputs(Checker& checker, uint32_t seed) {
  std::mt19937 rng(seed);
  const Bytes pieces[] = {{136}, {136, 53}, {136, 53, 0}, {136, 53, 0, 0}, {53}, {0}, {other}};
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1), count(0, 400);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 20000; ++round) {
    Bytes input;
    size_t n = count(rng);
    for (size_t i = 0; i < n; ++i) {
      const Bytes& piece = pieces[pick(rng)];
      input.insert(input.end(), piece.begin(), piece.end());
    }
    checker.check(input);
    Bytes noise(count(rng) * 8);
    for (uint8_t& b : noise)
      b = uint8_t(byte(rng));
    checker.check(noise);
    // A long stretch without 136, then the mixture.
    for (uint8_t& b : noise)
      b = b == 136 ? 137 : b;
    noise.insert(noise.end(), input.begin(), input.end());
    checker.check(noise);
  }
}

// The bytes before a pattern, of each kind the scan takes its own steps
// over: plain bytes, lone 136s every 64 or 37 bytes (the first at byte 0),
// one unbroken chain of 136 53, and dense bytes of 136, 53 and 0 with no
// whole marker.
enum class LeadIn { Plain, LoneEvery64, LoneEvery37, Chain, Dense };
const LeadIn leadIns[] = {LeadIn::Plain, LeadIn::LoneEvery64, LeadIn::LoneEvery37, LeadIn::Chain,
                          LeadIn::Dense};

Bytes leadIn(LeadIn kind, size_t length) {
  std::mt19937 rng(unsigned(kind) + 20);
  Bytes bytes(length);
  for (size_t i = 0; i < length; ++i) {
    uint8_t plain = uint8_t(rng() % 200 + 1);  // never 136 nor 0, 53 only after no 136
    if (plain == 53 && i > 0 && bytes[i - 1] == 136) plain = other;
    switch (kind) {
      case LeadIn::Plain:
        bytes[i] = plain;
        break;
      case LeadIn::LoneEvery64:
      case LeadIn::LoneEvery37:
        bytes[i] = i % (kind == LeadIn::LoneEvery64 ? 64 : 37) == 0 ? 136 : plain;
        break;
      case LeadIn::Chain:
        bytes[i] = i % 2 == 0 ? 136 : 53;
        break;
      case LeadIn::Dense:
        bytes[i] = alphabet[rng() % 3];
        if (i >= 3 && std::equal(markerBytes, markerBytes + 4, bytes.begin() + long(i - 3)))
          bytes[i] = 53;
        break;
    }
  }
  return bytes;
}

// Whole markers among dense bytes, where the scan looks first for where
// a marker may start and then makes the attempts to it: after each link,
// after runs of 136 and chains of 136 53 long enough that the byte after
// which no attempt can be open lies over 64 bytes back, at every offset of
// two blocks around the end of the first kilobyte and of the second, the
// end of the bytes there or more dense bytes after it; then markers that
// are not found (their 136 taken by the attempt before) a few hundred bytes
// apart or 5 KiB apart, and one found after them; and a marker whose 136 the
// attempt from the last byte of plain bytes takes, where dense bytes begin.
void checkMarkersAmongDenseBytes(Checker& checker) {
  const Bytes dense = leadIn(LeadIn::Dense, 16 * 1024);
  std::vector<Bytes> befores = {{}, {other}, {136}, {136, 53}, {136, 53, 0}, {53, 0}};
  for (size_t length : {2, 3, 33, 66, 67, 70}) {
    befores.push_back(Bytes(length, 136));
    Bytes chain;
    for (size_t i = 0; i < length; ++i)
      chain.insert(chain.end(), {136, 53});
    befores.push_back(chain);
    chain.push_back(136);
    befores.push_back(chain);
  }
  for (const Bytes& before : befores) {
    for (size_t boundary : {size_t(1024), size_t(2048)}) {
      for (size_t at = boundary - 64; at < boundary + 64; ++at) {
        Bytes input(dense.begin(), dense.begin() + long(at));
        input.insert(input.end(), before.begin(), before.end());
        input.insert(input.end(), markerBytes, markerBytes + 4);
        checker.check(input);
        input.insert(input.end(), dense.begin(), dense.begin() + 1500);
        checker.check(input);
        checker.check(Bytes(input.begin() + 1, input.end()));
        if (checker.differences > 0 && !checker.report) return;
      }
    }
  }
  const Bytes missed = {136, 136, 53, 0, 0};
  for (size_t apart : {size_t(300), size_t(5 * 1024)}) {
    for (size_t misses = 1; misses <= 4; ++misses) {
      Bytes input(dense.begin(), dense.begin() + 1100);
      for (size_t i = 0; i < misses; ++i) {
        input.insert(input.end(), missed.begin(), missed.end());
        input.insert(input.end(), dense.begin() + long(i), dense.begin() + long(i + apart));
      }
      checker.check(input);
      input.insert(input.end(), {other, 136, 53, 0, 0});
      input.insert(input.end(), dense.begin(), dense.begin() + 1200);
      checker.check(input);
    }
  }
  const Bytes plain = leadIn(LeadIn::Plain, 200);
  for (size_t length = 0; length < 200; ++length) {
    Bytes input(plain.begin(), plain.begin() + long(length));
    input.insert(input.end(), {136, 136, 53, 0, 0});
    input.insert(input.end(), dense.begin(), dense.begin() + 2000);
    checker.check(input);
  }
}

// The marker, its prefixes, and near misses, for the boundaries below.
const Bytes boundaryPatterns[] = {{136, 53, 0, 0},
                                  {136},
                                  {136, 53},
                                  {136, 53, 0},
                                  {136, 53, 0, other},
                                  {136, 136, 53, 0, 0},
                                  {136, 53, 136, 53, 0, 0},
                                  {136, 53, 0, 136, 53, 0, 0},
                                  {53, 0, 0},
                                  {0, 0},
                                  {136, 136},
                                  {136, 53, 136},
                                  {136, 0, 0},
                                  {other}};

// Each pattern at every boundary of every kernel's steps (the blocks, the
// groups of four and eight, the stretches of 128 and 512 bytes, the 2 KiB
// after which memchr takes over) and a few bytes either side, within a
// lead-in of 1,700 bytes and after it (groups of lanes with no link then),
// ending where the bytes at hand end or followed by 600 more; and the
// same with the first byte read on its own, so that the steps fall one
// byte later.
void checkPatternsAtBoundaries(Checker& checker, LeadIn kind) {
  const Bytes lead = leadIn(kind, 1700);
  const Bytes filler = leadIn(LeadIn::Plain, 3300 + 600);
  for (size_t boundary = 64; boundary <= 3200; boundary += 64) {
    for (size_t at = boundary - 4; at < boundary + 4; ++at) {
      for (const Bytes& pattern : boundaryPatterns) {
        Bytes input(lead);
        input.insert(input.end(), filler.begin(), filler.begin() + long(at));
        input.resize(at);
        input.insert(input.end(), pattern.begin(), pattern.end());
        for (size_t tail : {size_t(0), size_t(600)}) {
          input.insert(input.end(), filler.end() - long(tail), filler.end());
          checker.check(input);
          checker.check(Bytes(input.begin() + 1, input.end()));
        }
        if (checker.differences > 0 && !checker.report) return;
      }
    }
  }
}

// The marker scan as the reads drive it: the first read holds 64 KiB, each
// after it 256 KiB, in a cache with stale bytes after them; an attempt that
// runs past the bytes at hand is made a read at a time, its first byte
// read on its own when the bytes at hand are all taken. The end of the
// first marker, or 0 when none is found.
size_t markerEndInReads(const Bytes& input, Scanner scan, bool firstByteOnItsOwn) {
  const size_t firstRead = 64 * 1024, laterReads = 256 * 1024;
  Bytes cache(laterReads + 80, other);
  size_t position = 0;
  bool byReads = firstByteOnItsOwn;
  for (;;) {
    if (byReads) {
      for (size_t matched = 0; position < input.size();) {
        if (input[position++] != markerBytes[matched]) break;
        if (++matched == 4) return position;
      }
    }
    if (position >= input.size()) return 0;
    size_t readEnd =
        position < firstRead
            ? firstRead
            : firstRead + (position - firstRead) / laterReads * laterReads + laterReads;
    size_t count = std::min(readEnd, input.size()) - position;
    std::fill(cache.begin(), cache.end(), other);
    std::copy(input.begin() + long(position), input.begin() + long(position + count),
              cache.begin());
    MarkerBlocksEnd end = scan(cache.data(), count);
    if (end.found) return position + end.taken;
    position += end.taken;
    byReads = true;
  }
}

// The marker, and chains that end in it, across each read seam after each
// kind of lead-in, the lead-in's first byte 3 KiB before the seam.
void checkPatternsAtReadSeams(Scanner scan, long& differences) {
  const Bytes patterns[] = {{136, 53, 0, 0}, {136, 136, 53, 0, 0}, {136, 53, 136, 53, 0, 0}};
  const Bytes filler = leadIn(LeadIn::Plain, 600 * 1024);
  for (size_t seam : {size_t(64 * 1024), size_t(320 * 1024), size_t(576 * 1024)}) {
    for (LeadIn kind : leadIns) {
      Bytes lead = leadIn(kind, 3072);  // six stretches of 512 bytes: they end at the seam
      for (size_t at = seam - 6; at < seam + 4; ++at) {
        for (const Bytes& pattern : patterns) {
          Bytes input(filler.begin(), filler.begin() + long(at - lead.size()));
          input.insert(input.end(), lead.begin(), lead.end());
          input.insert(input.end(), pattern.begin(), pattern.end());
          input.insert(input.end(), filler.begin(), filler.begin() + 700);
          MarkerBlocksEnd want = byteByByte(input.data(), input.size());
          for (bool own : {false, true}) {
            size_t got = markerEndInReads(input, scan, own);
            if (got != (want.found ? want.taken : 0) && differences++ == 0) {
              ADD_FAILURE() << "lead-in " << int(kind) << ", pattern at " << at << " across "
                            << seam << (own ? ", first byte on its own" : "") << ": end " << got
                            << ", byte by byte " << want.taken;
            }
          }
        }
      }
    }
  }
}

// Each kernel of the build that this processor has, by name.
class MarkerBlocks : public kerneltests::EachKernel {};
WEXAIMGR_FOR_EACH_KERNEL(MarkerBlocks);

TEST_P(MarkerBlocks, EveryShortInputGivesTheByteByByteAttempts) {
  Checker checker{kernel().scan, true};
  checkEveryShortInput(checker);
  EXPECT_GT(checker.checked, 4000000);
}

TEST_P(MarkerBlocks, RunsAndChainsGiveTheByteByByteAttempts) {
  Checker checker{kernel().scan, true};
  checkRunsAndChains(checker);
  checkRepeats(checker);
  checkLinksInLongStretches(checker);
  checkLongDenseInputs(checker);
  checkChainsAcrossGroups(checker);
  checkRandomInputs(checker, 11);
}

TEST_P(MarkerBlocks, MarkersAmongDenseBytesGiveTheByteByByteAttempts) {
  Checker checker{kernel().scan, true};
  checkMarkersAmongDenseBytes(checker);
}

TEST_P(MarkerBlocks, PatternsAtEveryBoundaryGiveTheByteByByteAttempts) {
  for (LeadIn kind : leadIns) {
    SCOPED_TRACE("lead-in " + std::to_string(int(kind)));
    Checker checker{kernel().scan, true};
    checkPatternsAtBoundaries(checker, kind);
  }
}

TEST_P(MarkerBlocks, MarkersAcrossReadSeamsAreFound) {
  long differences = 0;
  checkPatternsAtReadSeams(kernel().scan, differences);
}

TEST(MarkerBlocksModel, TheCasesCatchABrokenScan) {
  struct Broken {
    const char* what;
    Scanner scan;
  };
  for (Broken broken : {Broken{"tries the failing byte again", triesTheFailingByteAgain},
                        Broken{"forgets the block before", forgetsWhatCameBefore<64>}}) {
    SCOPED_TRACE(broken.what);
    Checker shortInputs{broken.scan, false};
    checkEveryShortInput(shortInputs);
    Checker chains{broken.scan, false};
    checkRunsAndChains(chains);
    EXPECT_GT(shortInputs.differences, 0);
    EXPECT_GT(chains.differences, 0);
  }
  // Chains over many blocks: a scan that forgets the eight blocks before.
  Checker longChains{forgetsWhatCameBefore<512>, false};
  checkChainsAcrossGroups(longChains);
  EXPECT_GT(longChains.differences, 0);
}

// Which kernel each processor gets: the words its cpuid and xgetbv give,
// and the best kernel for it where a build holds every x86 kernel.
constexpr unsigned sse2 = 1u << 26;                                       // leaf 1, edx
constexpr unsigned pclmul = 1u << 1, osxsave = 1u << 27, avx = 1u << 28;  // leaf 1, ecx
constexpr unsigned avxAll = pclmul | osxsave | avx;
constexpr unsigned vmx = 1u << 5;                                        // leaf 1, ecx
constexpr unsigned avx2 = 1u << 5, bmi2 = 1u << 8;                       // leaf 7, ebx
constexpr unsigned f512 = 1u << 16, dq512 = 1u << 17, bw512 = 1u << 30;  // leaf 7, ebx
constexpr unsigned waitpkg = 1u << 5, vbmi2 = 1u << 6, gfni = 1u << 8,   // leaf 7, ecx
    vpclmul = 1u << 10;
constexpr unsigned b512 = avx2 | bmi2 | f512 | dq512 | bw512, c512 = vbmi2 | gfni | vpclmul;

struct ChoiceCase {
  const char* processor;
  ProcessorWords words;  // maxLeaf, leaf1c, leaf1d, leaf7b, leaf7c, xcr0
  const char* best;
};
const ChoiceCase choiceCases[] = {
    {"no cpuid leaf answers", {0, 0, 0, 0, 0, 0}, "portable"},
    {"SSE2, no AVX (Atom)", {11, 0, sse2, 0, 0, 0}, "sse2"},
    {"SSE2 and WAITPKG, no AVX (Tremont)", {27, pclmul, sse2, 0, waitpkg, 0}, "sse2"},
    {"AVX but no AVX2 (Sandy Bridge)", {13, avxAll | vmx, sse2, 0, 0, 0x07}, "sse2"},
    {"AVX2 (Haswell)", {13, avxAll | vmx, sse2, avx2 | bmi2, 0, 0x07}, "avx2"},
    {"AVX2 without VMX (Zen 3)", {16, avxAll, sse2, avx2 | bmi2, 1u << 9, 0x207}, "avx2"},
    {"AVX2, the system saves no upper halves", {16, avxAll, sse2, avx2, 0, 0x03}, "sse2"},
    {"AVX2, no OSXSAVE", {16, pclmul | avx, sse2, avx2, 0, 0}, "sse2"},
    {"AVX2 without PCLMULQDQ", {16, osxsave | avx, sse2, avx2, 0, 0x07}, "sse2"},
    {"AVX2 in leaf 7, which the processor lacks", {6, avxAll, sse2, avx2, 0, 0x07}, "sse2"},
    {"AVX-512 without VBMI2 or GFNI (Skylake-X)", {22, avxAll, sse2, b512, 0, 0xE7}, "avx2"},
    {"AVX-512 with GFNI (Ice Lake, Zen 4)", {16, avxAll, sse2, b512, c512, 0xE7}, "avx512"},
    {"AVX-512 without DQ", {16, avxAll, sse2, b512 & ~dq512, c512, 0xE7}, "avx2"},
    {"AVX-512 without VPCLMULQDQ", {16, avxAll, sse2, b512, vbmi2 | gfni, 0xE7}, "avx2"},
    {"AVX-512, the system saves none of its state", {16, avxAll, sse2, b512, c512, 0x07}, "avx2"},
    {"AVX-512, the system saves half its state", {16, avxAll, sse2, b512, c512, 0x67}, "avx2"},
};

// The case's best kernel, or where the build lacks it the next it holds;
// a build whose first kernel needs nothing of the processor (the one that
// stands for the DOS program, NEON, WebAssembly SIMD) always takes that.
std::string expectedKernel(const char* best) {
  if (blockKernels[0].needs == 0) return blockKernels[0].name;
  const std::string order[] = {"avx512", "avx2", "sse2", "portable"};
  auto built = [](const std::string& name) {
    for (unsigned i = 0; i < blockKernelCount; ++i)
      if (name == blockKernels[i].name) return true;
    return false;
  };
  for (const std::string* at = std::find(std::begin(order), std::end(order), best);
       at != std::end(order); ++at)
    if (built(*at)) return *at;
  return "none";
}

TEST(BlockKernels, EachProcessorGetsItsBestKernel) {
  for (const ChoiceCase& c : choiceCases) {
    EXPECT_EQ(blockKernels[chooseBlockKernel(featuresOf(c.words))].name, expectedKernel(c.best))
        << c.processor;
  }
}

TEST(BlockKernels, TheBuildHoldsItsKernelsBestFirst) {
  std::string names;
  for (unsigned i = 0; i < blockKernelCount; ++i)
    names += std::string(blockKernels[i].name) + " ";
#if defined(WEXAIMGR_AVX512_BLOCKS)
  EXPECT_EQ(names, "avx512 avx2 sse2 portable memchr ");
#elif defined(WEXAIMGR_AVX2_BLOCKS)
  EXPECT_EQ(names, "avx2 sse2 portable memchr ");
#elif defined(WEXAIMGR_X86_BLOCKS)
  EXPECT_EQ(names, "sse2 portable memchr ");
#elif defined(WEXAIMGR_NEON_BLOCKS)
  EXPECT_EQ(names, "neon portable memchr ");
#elif defined(WEXAIMGR_WASM_BLOCKS)
  EXPECT_EQ(names, "wasm portable memchr ");
#elif defined(WEXAIMGR_MEMCHR_BLOCKS)
  EXPECT_EQ(names, "memchr portable ");
#else
  EXPECT_EQ(names, "portable memchr ");
#endif
  // What tools/mutants.py reads to know which kernels this processor runs.
  std::string runs;
  for (unsigned i = 0; i < blockKernelCount; ++i)
    if (kerneltests::processorRuns(blockKernels[i]))
      runs += std::string(" ") + blockKernels[i].name;
  std::printf("kernels this processor runs:%s\n", runs.c_str());
}

#if defined(__x86_64__) && defined(WEXAIMGR_AVX512_BLOCKS)
// This processor's own words, read as the compiler's check reads them.
TEST(BlockKernels, ThisProcessorGetsTheKernelTheCompilersCheckGives) {
  __builtin_cpu_init();
  bool has2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul");
  bool has512 = has2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi2") &&
                __builtin_cpu_supports("gfni") && __builtin_cpu_supports("vpclmulqdq");
  const char* best = has512 ? "avx512" : has2 ? "avx2" : "sse2";
  EXPECT_STREQ(blockKernels[chooseBlockKernel(processorFeatures())].name, best);
  EXPECT_STREQ(blockKernelInUse().name, best);
}
#endif

}  // namespace
