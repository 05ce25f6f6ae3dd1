// The marker scan over a block of 64 bytes at once, as bit masks: bit i of
// a mask stands for byte i of the block.
//
// Where attempts start. Position j starts an attempt unless an attempt that
// started earlier is still open there, and at most three earlier positions
// can hold such an attempt, each with its own prefix of the marker ending
// at j - 1:
//   link1 at j: byte j-1 is 136
//   link2 at j: bytes j-2, j-1 are 136, 53
//   link3 at j: bytes j-3 .. j-1 are 136, 53, 0
// The three exclude each other (byte j-1 differs), and the attempt is open
// at j exactly when its 136 started one. So a position is a start unless it
// has a link whose 136 is a start; only 136s can begin a link, so the starts
// among the 136s decide everything. A 136 without a link is a start. 136s
// with links form chains (136 136, 136 53 136, 136 53 0 136, mixed), and
// along a chain the starts alternate from its first 136, which is a start:
// a run of 136s starts at every other one. The parity along each chain comes
// from a prefix XOR over the chains' 136s, and the value at each chain's
// first 136 is spread over the chain by one addition that carries through
// the chain's span of bytes.
//
// A marker ends at j when byte j is 0, link3 holds at j and the 136 at j-3
// is a start.
//
// Between dense blocks the attempt still open at a block's end is carried
// as one bit (denseBlocks). It can take only the lowest 136 among the next
// block's first three bytes, the first of a chain; so each block is read
// both ways, that 136 a start or taken, and the carry picks one. A block
// of 136s alone, and a block that repeats one already read with the same
// carry into it, need no reading at all.
//
// With AVX2 and AVX-512, dense bytes go four or eight blocks at a time
// instead, their starts found another way (denseGroupsWith), at one speed
// whatever they hold; AVX2 still leaves bytes that repeat to the blocks.
//
// Most bytes of most inputs need less. Where no 136 is followed by 136 or
// 53, every 136 starts an attempt that fails on the next byte, and that byte
// is no 136: taking it as an attempt of its own gives the same. Such stretches
// are passed 128 bytes (with AVX-512, 512) to a vector test; the bytes
// before the first 136, and (but for AVX-512, whose test runs near its
// speed) long stretches without any 136, are left to memchr. A block with a
// 136 or two is done attempt by attempt from its 136s; only denser blocks
// (runs and chains of marker prefixes) take the masks, block after block
// while they stay dense. Where the bytes at hand end, the attempt still
// open is left to the reads.
#include "extract/marker_blocks.h"

// The 16-bit DOS program has no 64-bit registers: each mask step there is
// several 32-bit ones, and the masks cost more than they save. It makes the
// attempts from each 136 that memchr finds instead.
#if defined(WEXAIMGR_DOS) && !defined(WEXAIMGR_MEMCHR_BLOCKS)
#define WEXAIMGR_MEMCHR_BLOCKS 1
#endif

#if defined(__SSE2__) && !defined(WEXAIMGR_DOS) && !defined(WEXAIMGR_PORTABLE_BLOCKS)
#include <emmintrin.h>
#define WEXAIMGR_SSE2_BLOCKS 1
#endif
#if defined(__x86_64__) && !defined(WEXAIMGR_MEMCHR_BLOCKS) && \
    !defined(WEXAIMGR_PORTABLE_BLOCKS) && !defined(WEXAIMGR_BASELINE_BLOCKS)
#include <cpuid.h>
#include <immintrin.h>
#define WEXAIMGR_AVX2_BLOCKS 1
// Not on Windows, whose compiler keeps the stack aligned for no vector of
// 64 bytes.
#if !defined(_WIN32) && !defined(WEXAIMGR_NO_AVX512_BLOCKS)
#define WEXAIMGR_AVX512_BLOCKS 1
#endif
#endif

namespace {

constexpr size_t blockLength = 64;
constexpr uint8_t bitmapMarkerBytes[4] = {136, 53, 0, 0};

struct BlockMasks {
  uint64_t e136;
  uint64_t e53;
};

#ifdef WEXAIMGR_SSE2_BLOCKS

inline uint64_t equalMask(__m128i a, __m128i b, __m128i c, __m128i d, __m128i value) {
  return uint64_t(uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(a, value)))) |
         uint64_t(uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(b, value)))) << 16 |
         uint64_t(uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(c, value)))) << 32 |
         uint64_t(uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(d, value)))) << 48;
}

struct Block {
  __m128i a, b, c, d;
};

inline Block loadBlock(const uint8_t* bytes) {
  const __m128i* in = reinterpret_cast<const __m128i*>(bytes);
  return {_mm_loadu_si128(in), _mm_loadu_si128(in + 1), _mm_loadu_si128(in + 2),
          _mm_loadu_si128(in + 3)};
}

inline uint64_t equalMask(const Block& block, uint8_t value) {
  return equalMask(block.a, block.b, block.c, block.d, _mm_set1_epi8(char(value)));
}

#else

constexpr uint64_t lowBits = 0x0101010101010101ull;
constexpr uint64_t highBits = 0x8080808080808080ull;

inline uint64_t wordAt(const uint8_t* bytes) {
  uint64_t word = 0;
  for (unsigned i = 8; i-- > 0;)
    word = word << 8 | bytes[i];
  return word;
}

// The high bit of each byte of word that equals value.
inline uint64_t equalHighBits(uint64_t word, uint8_t value) {
  uint64_t x = word ^ (lowBits * value);
  uint64_t nonzero = ((x & ~highBits) + ~highBits) | x;
  return ~nonzero & highBits;
}

// The high bits of the eight bytes gathered into bits 0 to 7.
inline uint64_t gatherHighBits(uint64_t high) {
  return ((high >> 7) * 0x0102040810204080ull) >> 56;
}

struct Block {
  uint64_t words[8];
};

inline Block loadBlock(const uint8_t* bytes) {
  Block block;
  for (unsigned i = 0; i < 8; ++i)
    block.words[i] = wordAt(bytes + 8 * i);
  return block;
}

inline uint64_t equalMask(const Block& block, uint8_t value) {
  uint64_t mask = 0;
  for (unsigned i = 0; i < 8; ++i)
    mask |= gatherHighBits(equalHighBits(block.words[i], value)) << (8 * i);
  return mask;
}

#endif

inline uint64_t prefixXor(uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}

// What 128 bytes hold, for the scan's fastest steps, as bits that need no
// branch to be made: plainBit when no 136 among bytes[0, 128) is followed
// by 136 or 53, no136Bit when there is no 136 at all. Reads bytes[128].
constexpr unsigned plainBit = 1, no136Bit = 2;

#ifdef WEXAIMGR_SSE2_BLOCKS

inline unsigned plainPairOf(const uint8_t* bytes) {
  const __m128i v136 = _mm_set1_epi8(char(136)), v53 = _mm_set1_epi8(53);
  __m128i linked = _mm_setzero_si128(), any = _mm_setzero_si128();
  for (unsigned i = 0; i < 128; i += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 1));
    __m128i next = _mm_or_si128(_mm_cmpeq_epi8(y, v136), _mm_cmpeq_epi8(y, v53));
    __m128i is136 = _mm_cmpeq_epi8(x, v136);
    any = _mm_or_si128(any, is136);
    linked = _mm_or_si128(linked, _mm_and_si128(is136, next));
  }
  return unsigned(_mm_movemask_epi8(linked) == 0) * plainBit +
         unsigned(_mm_movemask_epi8(any) == 0) * no136Bit;
}

#else

inline unsigned plainPairOf(const uint8_t* bytes) {
  uint64_t any = 0;
  for (unsigned half = 0; half < 2; ++half) {
    Block block = loadBlock(bytes + 64 * half);
    uint64_t e136 = equalMask(block, 136);
    uint64_t next = (e136 | equalMask(block, 53)) >> 1;
    uint8_t after = bytes[64 * half + 64];
    next |= uint64_t(after == 136 || after == 53) << 63;
    if ((e136 & next) != 0) return 0;
    any |= e136;
  }
  return plainBit + unsigned(any == 0) * no136Bit;
}

#endif

// The block operations of the baseline build, for scanWith.
struct BaseBlocks {
  using Loaded = Block;
  static Loaded load(const uint8_t* bytes) { return loadBlock(bytes); }
  static uint64_t bits136(const Loaded& block) { return equalMask(block, 136); }
  static uint64_t bits53(const Loaded& block) { return equalMask(block, 53); }
  static uint64_t bits0(const Loaded& block) { return equalMask(block, 0); }
  static uint64_t runningXor(uint64_t x) { return prefixXor(x); }
  static constexpr size_t stretch = 2 * blockLength;
  static constexpr bool groups = false;
  static unsigned plainPair(const uint8_t* bytes) { return plainPairOf(bytes); }
  static bool sameBlock(const uint8_t* a, const uint8_t* b) {
    return __builtin_memcmp(a, b, blockLength) == 0;
  }
};

// mask is not 0. In halves, so that 32-bit targets need no library call.
inline unsigned lowestBit(uint64_t mask) {
  uint32_t low = uint32_t(mask);
  if (low != 0) return unsigned(__builtin_ctz(low));
  return 32 + unsigned(__builtin_ctz(uint32_t(mask >> 32)));
}

// Where the dense blocks leave the scan: found, with the marker's end, or
// not, with where the next attempt starts and the next block to look at.
struct DenseEnd {
  bool found;
  size_t at;
  size_t base;
};

// The attempt still open at a block's end, carried into the next as one
// bit: 4 when it has its 136 (the block's last byte), 2 when it has 136 53,
// 1 when it has 136 53 0, 0 when none is open. Its place in the next block
// is byte 2, 1 or 0 (the bit's index), where the marker would end.
//
// What the carried attempt does over a block's first three bytes, for each
// carry, by the classes of those bytes (index: bits 0-2 the 136s, 3-5 the
// 53s, 6-8 the 0s): bit c set when carry c fails on a 136, which it takes,
// so that 136 starts nothing; bit 8 + c set when it finds the marker.
constexpr uint16_t carriedAttemptOutcome(unsigned index) {
  uint16_t outcome = 0;
  for (unsigned carry = 1; carry <= 4; carry *= 2) {
    unsigned next = carry == 4 ? 1 : carry == 2 ? 2 : 3;  // marker byte expected next
    unsigned at = 0;
    for (; next < 4; ++next, ++at) {
      unsigned byte = index >> at;
      bool matches = bitmapMarkerBytes[next] == 53 ? (byte >> 3 & 1) != 0 : (byte >> 6 & 1) != 0;
      if (!matches) {
        if ((byte & 1) != 0) outcome = uint16_t(outcome | 1u << carry);
        break;
      }
    }
    if (next == 4) outcome = uint16_t(outcome | 1u << (8 + carry));
  }
  return outcome;
}

struct CarriedOutcomes {
  uint16_t of[512];
};

constexpr CarriedOutcomes makeCarriedOutcomes() {
  CarriedOutcomes table = {};
  for (unsigned index = 0; index < 512; ++index)
    table.of[index] = carriedAttemptOutcome(index);
  return table;
}

constexpr CarriedOutcomes carriedOutcomes = makeCarriedOutcomes();

// The carry out of a block: starts, the block's starts; pair and triple, its
// 136s followed by 53 and by 53 0.
inline uint64_t carryOut(uint64_t starts, uint64_t pair, uint64_t triple) {
  uint64_t ends = uint64_t(1) << 63 | (pair & uint64_t(1) << 62) | (triple & uint64_t(1) << 61);
  return (starts & ends) >> 61;
}

// How many bytes the carried attempt has taken.
inline size_t carriedLength(uint64_t carry) {
  return carry == 4 ? 1 : carry == 2 ? 2 : carry == 1 ? 3 : 0;
}

// Whole blocks from base on, each resolved in bit masks, while the blocks
// hold runs or chains of marker prefixes; bytes [base, base + skipped) were
// taken by an attempt made before. Each block's starts are worked out twice
// from its own bytes, with the lowest 136 among its first three bytes a
// start and taken by the carried attempt; the carry then chooses, so that
// no block waits for the one before it but for that choice.
template <typename K>
[[gnu::always_inline]] inline DenseEnd denseBlocks(const uint8_t* bytes, size_t count, size_t base,
                                                   size_t skipped) {
  const size_t firstBase = base;
  uint64_t carry = 0;
  uint64_t untaken = ~uint64_t(0) << skipped;
  // The carries into the last three blocks, the one before first, and how
  // many blocks of this run they stand for (the first one, which may have
  // had bytes taken before, not counted).
  uint64_t carriedInto[3] = {};
  unsigned known = 0;
  for (; count - base >= blockLength; base += blockLength) {
    // Bytes that repeat a block already resolved, with the same carry into
    // them, end the same way: no marker, and the carry out of that block.
    // Pixels of one, two or four bytes repeat within 64 bytes, of three
    // within 192.
    uint64_t carryIn = carry;
    bool repeats = false;
    if (known >= 1 && carry == carriedInto[0] && K::sameBlock(bytes + base, bytes + base - 64)) {
      repeats = true;
    } else if (known >= 3 && carry == carriedInto[2] &&
               K::sameBlock(bytes + base, bytes + base - 3 * blockLength)) {
      carry = carriedInto[1];
      repeats = true;
    }
    carriedInto[2] = carriedInto[1];
    carriedInto[1] = carriedInto[0];
    carriedInto[0] = carryIn;
    known += known < 3 && base != firstBase ? 1 : 0;
    if (repeats) continue;
    typename K::Loaded loaded = K::load(bytes + base);
    uint64_t e136 = K::bits136(loaded) & untaken;
    untaken = ~uint64_t(0);
    if (~e136 == 0) {
      // 136s alone: one chain, a start at every other byte. Without a carry
      // the last 136 is taken by the attempt of the one before it; with one,
      // the first is taken and the last starts an attempt.
      carry = carry != 0 ? 4 : 0;
      continue;
    }
    uint64_t e53 = K::bits53(loaded);
    uint64_t e0 = K::bits0(loaded);
    unsigned outcome = carriedOutcomes.of[(e136 & 7) | (e53 & 7) << 3 | (e0 & 7) << 6];
    uint64_t first136 = e136 & 7 & (0 - (e136 & 7));  // the one the carry may take
    // Links within the block (see the top of this file): chainedK is a 136
    // whose link of length K starts at a 136.
    uint64_t pair = e136 & e53 >> 1;   // 136 53, at the 136
    uint64_t triple = pair & e0 >> 2;  // 136 53 0, at the 136
    uint64_t chained1 = e136 & e136 << 1;
    uint64_t chained2 = e136 & pair << 2;
    uint64_t chained3 = e136 & triple << 3;
    uint64_t taken = 0 - uint64_t(outcome >> carry & 1);
    uint64_t starts;
    if ((chained1 | chained2 | chained3) == 0) {
      // No chain: every 136 is a start, but the one the carry takes.
      starts = e136 & ~(first136 & taken);
    } else {
      uint64_t chained = chained1 | chained2 | chained3 | first136;
      uint64_t members = chained | chained1 >> 1 | chained2 >> 2 | chained3 >> 3;
      uint64_t span = members | (chained2 | chained3) >> 1 | chained3 >> 2;
      uint64_t parity = K::runningXor(members);
      // Each chain read against the parity at its first 136.
      uint64_t offset = span & ~(span << 1) & ~parity;
      uint64_t offsetTaken = offset ^ first136;
      uint64_t startsFree = e136 & ~(chained & ~(parity ^ (span & ~(span + offset))));
      uint64_t startsTaken = e136 & ~(chained & ~(parity ^ (span & ~(span + offsetTaken))));
      starts = startsFree ^ ((startsFree ^ startsTaken) & taken);
    }
    uint64_t markers = starts & triple & e0 >> 3;
    uint64_t foundIn = outcome >> (8 + carry) & 1;
    if ((foundIn | markers) != 0) {
      if (foundIn != 0) return {true, base + lowestBit(carry) + 1, base};
      return {true, base + lowestBit(markers) + 4, base};
    }
    carry = carryOut(starts, pair, triple);
    // Back to the cheaper steps once nothing links and nothing is carried.
    if ((carry | chained1 | pair) == 0) return {false, base + blockLength, base + blockLength};
  }
  return {false, base - carriedLength(carry), base};
}

// Whether the block at base repeats the one three before, where the bytes
// repeat every 1, 2, 3, 4, 6, 8, ... bytes: the AVX2 kernel does such bytes
// faster block by block (see denseBlocks) than in groups.
template <typename K>
[[gnu::always_inline]] inline bool repeatsABlockBefore(const uint8_t* bytes, size_t base) {
  return K::repeatsByBlocks && base >= 3 * blockLength &&
         K::sameBlock(bytes + base, bytes + base - 3 * blockLength);
}

// Where the kernel has them, a group of blocks at a time while that many
// are at hand and the bytes do not repeat; single blocks otherwise.
template <typename K>
[[gnu::always_inline]] inline DenseEnd denseRun(const uint8_t* bytes, size_t count, size_t base,
                                                size_t skipped) {
  if constexpr (K::groups) {
    if (count - base >= K::groupLength && !repeatsABlockBefore<K>(bytes, base))
      return K::denseGroups(bytes, count, base, skipped);
  }
  return denseBlocks<K>(bytes, count, base, skipped);
}

enum class Attempt : uint8_t { Failed, Found, RunsPast };

// The attempt that starts with the 136 at bytes[at]; next: where the next
// attempt starts (Failed) or the marker's end (Found).
inline Attempt attemptAt(const uint8_t* bytes, size_t count, size_t at, size_t& next) {
  for (size_t i = 1; i < 4; ++i) {
    if (at + i >= count) return Attempt::RunsPast;
    if (bytes[at + i] != bitmapMarkerBytes[i]) {
      next = at + i + 1;
      return Attempt::Failed;
    }
  }
  next = at + 4;
  return Attempt::Found;
}

// The attempts from the 136s of mask, one by one, from start on; false when
// one was found or runs past count, with end set. start becomes where the
// next attempt starts.
inline bool attemptsFrom136s(const uint8_t* bytes, size_t count, size_t base, uint64_t mask,
                             size_t& start, MarkerBlocksEnd& end) {
  while (mask != 0) {
    size_t at = base + lowestBit(mask);
    switch (attemptAt(bytes, count, at, start)) {
      case Attempt::Found:
        end = {true, start};
        return false;
      case Attempt::RunsPast:
        end = {false, at};
        return false;
      case Attempt::Failed:
        break;
    }
    size_t past = start - base;
    mask = past >= blockLength ? 0 : mask & (~uint64_t(0) << past);
  }
  return true;
}

// The attempts from start to count, one by one, each from the next 136.
inline MarkerBlocksEnd attemptsOneByOne(const uint8_t* bytes, size_t count, size_t start) {
  while (start < count) {
    size_t at = start;
    if (bytes[at] != bitmapMarkerBytes[0]) {  // runs of 136s need no call
      const void* next136 = __builtin_memchr(bytes + at, bitmapMarkerBytes[0], count - at);
      if (next136 == nullptr) break;
      at = size_t(static_cast<const uint8_t*>(next136) - bytes);
    }
    switch (attemptAt(bytes, count, at, start)) {
      case Attempt::Found:
        return {true, start};
      case Attempt::RunsPast:
        return {false, at};
      case Attempt::Failed:
        break;
    }
  }
  return {false, count};
}

inline bool atMostTwoBits(uint64_t mask) {
  mask &= mask - 1;
  return (mask & (mask - 1)) == 0;
}

// The scan, over the block operations of K.
template <typename K>
[[gnu::always_inline]] inline MarkerBlocksEnd scanWith(const uint8_t* bytes, size_t count) {
  MarkerBlocksEnd end = {false, count};
  // Each byte before the first 136 is an attempt of its own. start: where
  // the next attempt starts.
  const void* first136 = count == 0 ? nullptr : __builtin_memchr(bytes, 136, count);
  if (first136 == nullptr) return end;
  size_t start = size_t(static_cast<const uint8_t*>(first136) - bytes);
  uint8_t last[blockLength];
  unsigned withoutA136 = 0;  // plain stretches in a row that held no 136
  // The end of the last stretch that failed the test: its blocks are not
  // tested again, but gone through one by one.
  size_t stretchFailedBefore = 0;
  for (size_t base = start;; base += blockLength) {
    // An attempt still open at the end of the block before.
    if (start < base) {
      switch (attemptAt(bytes, count, start, start)) {
        case Attempt::Found:
          return {true, start};
        case Attempt::RunsPast:
          return {false, start};
        case Attempt::Failed:
          break;
      }
    }
    if (base >= count) return end;
    // Stretches where no 136 is followed by 136 or 53, 128 bytes at a time;
    // after 2 KiB without a 136, memchr finds the next one, every byte
    // before it an attempt of its own.
    if (start == base && base >= stretchFailedBefore) {
      for (;;) {
        if (withoutA136 * K::stretch >= 2048) {
          withoutA136 = 0;
          const void* next136 = __builtin_memchr(bytes + base, 136, count - base);
          if (next136 == nullptr) return end;
          base = size_t(static_cast<const uint8_t*>(next136) - bytes);
        }
        if (count - base <= K::stretch) break;
        unsigned pair = K::plainPair(bytes + base);
        if ((pair & plainBit) == 0) {
          stretchFailedBefore = base + K::stretch;
          break;
        }
        withoutA136 = (withoutA136 + 1) * (pair >> 1);
        base += K::stretch;
      }
      start = base;
    }
    // The last bytes go into a block filled up with zeros; only the bytes
    // before count are looked at.
    const uint8_t* block = bytes + base;
    size_t length = count - base;
    bool tail = length < blockLength;
    if (tail) {
      for (size_t i = 0; i < blockLength; ++i)
        last[i] = i < length ? block[i] : 0;
      block = last;
    } else {
      length = blockLength;
    }
    typename K::Loaded loaded = K::load(block);
    BlockMasks masks;
    size_t skipped = start - base;  // 0 to 3: bytes of the attempt made above
    masks.e136 = K::bits136(loaded) & (~uint64_t(0) << skipped);
    masks.e53 = K::bits53(loaded);
    // Most blocks: no 136 is followed by 136 or 53, and none is among the
    // last bytes. Each 136 is then a start whose attempt fails on the next
    // byte.
    uint64_t late = masks.e136 >> (length < 3 ? 0 : length - 3);
    if ((masks.e136 & (masks.e136 | masks.e53) >> 1) == 0 && late == 0) {
      if (tail) return end;
      start = base + blockLength;
      continue;
    }
    if (atMostTwoBits(masks.e136)) {
      if (!attemptsFrom136s(bytes, count, base, masks.e136, start, end)) return end;
      if (tail) return {false, count};
      if (start < base + blockLength) start = base + blockLength;
      continue;
    }
    // Dense last bytes: attempt by attempt.
    if (tail) return attemptsOneByOne(bytes, count, start);
    DenseEnd run = denseRun<K>(bytes, count, base, skipped);
    if (run.found) return {true, run.at};
    start = run.at;
    base = run.base - blockLength;  // the loop steps to run.base
  }
}

#ifdef WEXAIMGR_AVX2_BLOCKS

// GCC 12 warns of the undefined vector that some AVX-512 intrinsics pass
// for the lanes they leave alone, which are none here; and of vectors that
// the group steps, built for no vector extension of their own, would pass
// to the lanes' functions by another convention: every one of those calls
// is inlined into a function built for the lanes' extension.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wpsabi"
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Dense bytes, a group of blocks to a step (eight with AVX-512, four with
// AVX2): lane i of a vector holds block i's masks, and the starts are
// worked out for all of them at once.
//
// The starts among the 136s, another way. The 136s that a link reaches
// (see the top of this file) are chained; the others are roots. The member
// before a chained 136 is the 136 before it in the bytes (a link's inner
// bytes are 53s and 0s), so the 136s from one root up to the next form a
// chain in byte order, and along it the starts alternate from the root,
// which is one. So a 136 is a start when the count of 136s from its root
// to it is odd: with P the running parity of the 136s, S = ~(P ^ G), where
// G is P at the chain's root, spread over the chain by one addition that
// carries through the positions that are no root. The chain still open at
// a block's end reaches into the next block as one bit (G ^ P at its last
// byte); the blocks of a group pass it on in a few steps over a few bits,
// and only that last step and what follows from it wait for the group
// before. The masks of the group after next, and everything of the next
// group that waits for nothing, are made while a group is finished.
//
// L: the lanes, with the vector operations named below.

// The three masks of a group's blocks, in memory: moving them from where
// the compares leave them into vector lanes through memory is cheap when
// they are stored two groups ahead of their use.
template <typename L>
struct GroupMasks {
  alignas(64) uint64_t of136[L::lanes];
  alignas(64) uint64_t of53[L::lanes];
  alignas(64) uint64_t of0[L::lanes];
};

// What a group gives before the chain open into it is known.
template <typename L>
struct ResolvedGroup {
  typename L::Vector e136;
  typename L::Vector parityFromRoot;  // P ^ G, as if no chain reached into the group
  typename L::Vector firstRun;        // the positions before a block's first root
  typename L::Vector markerAt;        // 136 53 0 0 from here, into the next block too
  unsigned chainOut;                  // per block: the chain open out of it, and
  unsigned passes;                    // whether the chain into the group reaches it
  unsigned linked;                    // per block: whether a 136 is followed by 136 or 53
};

// last136, last53, last0: the masks of the block before the group.
template <typename L>
[[gnu::always_inline]] inline void resolveGroup(const GroupMasks<L>& masks, uint64_t last136,
                                                uint64_t last53, uint64_t last0,
                                                ResolvedGroup<L>& group) {
  using Vector = typename L::Vector;
  Vector e136 = L::load(masks.of136), e53 = L::load(masks.of53), e0 = L::load(masks.of0);
  // Each block's masks with those of the block before it, for the bytes
  // before its first: bit j of byNis is byte j - N.
  Vector before136 = L::fromBefore(e136, last136), before53 = L::fromBefore(e53, last53);
  Vector before0 = L::fromBefore(e0, last0);
  Vector by1is136 = L::template shiftInBefore<1>(e136, before136);
  Vector by2is136 = L::template shiftInBefore<2>(e136, before136);
  Vector by3is136 = L::template shiftInBefore<3>(e136, before136);
  Vector by1is53 = L::template shiftInBefore<1>(e53, before53);
  Vector by2is53 = L::template shiftInBefore<2>(e53, before53);
  Vector by1is0 = L::template shiftInBefore<1>(e0, before0);
  Vector link12 = L::orAnd(by1is136, by2is136, by1is53);
  Vector link3 = L::and3(by3is136, by2is53, by1is0);
  Vector noRoot = L::orOrNot(link12, link3, e136);
  Vector parity = L::runningParity(e136);
  Vector oddRoots = L::without(parity, noRoot);
  Vector spread = L::add(noRoot, L::and_(L::shiftLeft1(oddRoots), noRoot));
  group.e136 = e136;
  group.parityFromRoot = L::parityFromRoot(parity, noRoot, spread);
  group.firstRun = L::without(noRoot, L::addOne(noRoot));
  Vector after53 = L::fromAfter(e53), after0 = L::fromAfter(e0);
  group.markerAt =
      L::and3(L::template shiftInAfter<1>(e53, after53), L::template shiftInAfter<2>(e0, after0),
              L::template shiftInAfter<3>(e0, after0));
  group.linked = L::nonzeroLanes(L::andOr(by1is136, e136, e53));
  // The chain out of block i is h_i ^ (f_i & the chain into it): composed
  // over the blocks, from the chain into the group.
  unsigned out = L::highBits(group.parityFromRoot), through = L::highBits(group.firstRun);
  for (unsigned step = 1; step < L::lanes; step *= 2) {
    out ^= through & out << step;
    through &= through << step | ((1u << step) - 1);
  }
  group.chainOut = out;
  group.passes = through;
}

// Whole groups from base on, while the bytes stay dense and do not repeat,
// as denseBlocks does them block by block (the same arguments and end). K:
// the blocks' kernel, L: its lanes.
template <typename K, typename L>
[[gnu::always_inline]] inline DenseEnd denseGroupsWith(const uint8_t* bytes, size_t count,
                                                       size_t base, size_t skipped) {
  constexpr size_t length = L::lanes * blockLength;
  constexpr unsigned allLanes = (1u << L::lanes) - 1;
  GroupMasks<L> masks[3];
  L::storeMasks(bytes + base, masks[0]);
  masks[0].of136[0] &= ~uint64_t(0) << skipped;
  if (count - base >= 2 * length) L::storeMasks(bytes + base + length, masks[1]);
  ResolvedGroup<L> group, following;
  resolveGroup<L>(masks[0], 0, 0, 0, group);
  unsigned chainIn = 0;  // a chain open into the group: its next 136 starts
  uint64_t carry = 0;    // the attempt open into the group
  for (unsigned at = 0; count - base >= length; base += length) {
    if (repeatsABlockBefore<K>(bytes, base)) break;
    unsigned next = at == 2 ? 0 : at + 1;
    if (count - base >= 3 * length)
      L::storeMasks(bytes + base + 2 * length, masks[next == 2 ? 0 : next + 1]);
    const GroupMasks<L>& these = masks[at];
    if (count - base >= 2 * length) {
      unsigned last = L::lanes - 1;
      resolveGroup<L>(masks[next], these.of136[last], these.of53[last], these.of0[last], following);
    }
    unsigned outcome =
        carriedOutcomes
            .of[(these.of136[0] & 7) | (these.of53[0] & 7) << 3 | (these.of0[0] & 7) << 6];
    if ((outcome >> (8 + carry) & 1) != 0) return {true, base + lowestBit(carry) + 1, base};
    unsigned out = (group.chainOut ^ (group.passes & (0u - chainIn))) & allLanes;
    unsigned into = (out << 1 | chainIn) & allLanes;  // per block: the chain into it
    typename L::Vector fromRoot = L::xorAnd(group.parityFromRoot, group.firstRun, L::lanesOf(into));
    typename L::Vector starts = L::without(group.e136, fromRoot);
    unsigned found = L::nonzeroLanes(L::and_(starts, group.markerAt));
    if (found != 0) {
      alignas(64) uint64_t markers[L::lanes];
      L::store(markers, L::and_(starts, group.markerAt));
      unsigned block = unsigned(__builtin_ctz(found));
      return {true, base + blockLength * block + lowestBit(markers[block]) + 4, base};
    }
    constexpr unsigned last = L::lanes - 1;
    uint64_t pair = these.of136[last] & these.of53[last] >> 1;
    carry = carryOut(L::lastLane(starts), pair, pair & these.of0[last] >> 2);
    chainIn = out >> (L::lanes - 1) & 1;
    // Back to the cheaper steps once no 136 is followed by 136 or 53 and
    // nothing is open.
    if ((group.linked | carry) == 0) {
      base += length;
      return {false, base, base};
    }
    group = following;
    at = next;
  }
  return {false, base - carriedLength(carry), base};
}

#define WEXAIMGR_AVX2_TARGET gnu::target("avx2,pclmul")

// Four blocks to a group, in the four 64-bit lanes of an AVX2 vector. The
// vector goes in a struct: between functions built for different vector
// extensions, a struct passes the same way in every build, a bare vector
// does not.
struct Avx2Lanes {
  struct Vector {
    __m256i v;
  };
  static constexpr unsigned lanes = 4;
  [[WEXAIMGR_AVX2_TARGET]] static void storeMasks(const uint8_t* bytes,
                                                  GroupMasks<Avx2Lanes>& masks) {
    const __m256i v136 = _mm256_set1_epi8(char(136)), v53 = _mm256_set1_epi8(53);
    const __m256i v0 = _mm256_setzero_si256();
    for (unsigned i = 0; i < 2 * lanes; ++i) {
      __m256i half = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * i));
      uint32_t bits136 = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(half, v136)));
      uint32_t bits53 = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(half, v53)));
      uint32_t bits0 = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(half, v0)));
      __builtin_memcpy(reinterpret_cast<uint32_t*>(masks.of136) + i, &bits136, 4);
      __builtin_memcpy(reinterpret_cast<uint32_t*>(masks.of53) + i, &bits53, 4);
      __builtin_memcpy(reinterpret_cast<uint32_t*>(masks.of0) + i, &bits0, 4);
    }
  }
  [[WEXAIMGR_AVX2_TARGET]] static Vector load(const uint64_t* at) {
    return {_mm256_load_si256(reinterpret_cast<const __m256i*>(at))};
  }
  [[WEXAIMGR_AVX2_TARGET]] static void store(uint64_t* at, Vector a) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), a.v);
  }
  [[WEXAIMGR_AVX2_TARGET]] static Vector fromBefore(Vector a, uint64_t last) {
    return {_mm256_blend_epi32(_mm256_permute4x64_epi64(a.v, 0x90),
                               _mm256_set1_epi64x(int64_t(last)), 0x03)};
  }
  [[WEXAIMGR_AVX2_TARGET]] static Vector fromAfter(Vector a) {
    return {_mm256_blend_epi32(_mm256_permute4x64_epi64(a.v, 0x39), _mm256_setzero_si256(), 0xC0)};
  }
  template <unsigned n>
  [[WEXAIMGR_AVX2_TARGET]] static Vector shiftInBefore(Vector a, Vector before) {
    return {_mm256_or_si256(_mm256_slli_epi64(a.v, n), _mm256_srli_epi64(before.v, 64 - n))};
  }
  template <unsigned n>
  [[WEXAIMGR_AVX2_TARGET]] static Vector shiftInAfter(Vector a, Vector after) {
    return {_mm256_or_si256(_mm256_srli_epi64(a.v, n), _mm256_slli_epi64(after.v, 64 - n))};
  }
  [[WEXAIMGR_AVX2_TARGET]] static Vector and_(Vector a, Vector b) {
    return {_mm256_and_si256(a.v, b.v)};
  }
  [[WEXAIMGR_AVX2_TARGET]] static Vector without(Vector a, Vector b) {
    return {_mm256_andnot_si256(b.v, a.v)};
  }
  [[WEXAIMGR_AVX2_TARGET]] static Vector orAnd(Vector a, Vector b, Vector c) {
    return {_mm256_or_si256(a.v, _mm256_and_si256(b.v, c.v))};
  }
  [[WEXAIMGR_AVX2_TARGET]] static Vector andOr(Vector a, Vector b, Vector c) {
    return {_mm256_and_si256(a.v, _mm256_or_si256(b.v, c.v))};
  }
  [[WEXAIMGR_AVX2_TARGET]] static Vector and3(Vector a, Vector b, Vector c) {
    return {_mm256_and_si256(a.v, _mm256_and_si256(b.v, c.v))};
  }
  [[WEXAIMGR_AVX2_TARGET]] static Vector orOrNot(Vector a, Vector b, Vector c) {
    return {_mm256_xor_si256(_mm256_andnot_si256(_mm256_or_si256(a.v, b.v), c.v),
                             _mm256_set1_epi64x(-1))};
  }
  [[WEXAIMGR_AVX2_TARGET]] static Vector xorAnd(Vector a, Vector b, Vector c) {
    return {_mm256_xor_si256(a.v, _mm256_and_si256(b.v, c.v))};
  }
  [[WEXAIMGR_AVX2_TARGET]] static Vector add(Vector a, Vector b) {
    return {_mm256_add_epi64(a.v, b.v)};
  }
  [[WEXAIMGR_AVX2_TARGET]] static Vector addOne(Vector a) {
    return {_mm256_add_epi64(a.v, _mm256_set1_epi64x(1))};
  }
  [[WEXAIMGR_AVX2_TARGET]] static Vector shiftLeft1(Vector a) {
    return {_mm256_slli_epi64(a.v, 1)};
  }
  // P ^ ((P & ~noRoot) | (noRoot & ~spread)), which is P ^ G
  [[WEXAIMGR_AVX2_TARGET]] static Vector parityFromRoot(Vector parity, Vector noRoot,
                                                        Vector spread) {
    __m256i atRoots = _mm256_andnot_si256(noRoot.v, parity.v);
    return {_mm256_xor_si256(parity.v,
                             _mm256_or_si256(atRoots, _mm256_andnot_si256(spread.v, noRoot.v)))};
  }
  // Six shifts: a carry-less multiply on 256 bits needs more than AVX2.
  [[WEXAIMGR_AVX2_TARGET]] static Vector runningParity(Vector a) {
    __m256i x = a.v;
    x = _mm256_xor_si256(x, _mm256_slli_epi64(x, 1));
    x = _mm256_xor_si256(x, _mm256_slli_epi64(x, 2));
    x = _mm256_xor_si256(x, _mm256_slli_epi64(x, 4));
    x = _mm256_xor_si256(x, _mm256_slli_epi64(x, 8));
    x = _mm256_xor_si256(x, _mm256_slli_epi64(x, 16));
    return {_mm256_xor_si256(x, _mm256_slli_epi64(x, 32))};
  }
  [[WEXAIMGR_AVX2_TARGET]] static unsigned highBits(Vector a) {
    return unsigned(_mm256_movemask_pd(_mm256_castsi256_pd(a.v)));
  }
  [[WEXAIMGR_AVX2_TARGET]] static unsigned nonzeroLanes(Vector a) {
    __m256i zero = _mm256_cmpeq_epi64(a.v, _mm256_setzero_si256());
    return ~unsigned(_mm256_movemask_pd(_mm256_castsi256_pd(zero))) & 0xF;
  }
  [[WEXAIMGR_AVX2_TARGET]] static Vector lanesOf(unsigned bits) {
    const __m256i lane = _mm256_set_epi64x(8, 4, 2, 1);
    __m256i chosen = _mm256_and_si256(_mm256_set1_epi64x(int64_t(bits)), lane);
    return {_mm256_cmpeq_epi64(chosen, lane)};
  }
  [[WEXAIMGR_AVX2_TARGET]] static uint64_t lastLane(Vector a) {
    return uint64_t(_mm256_extract_epi64(a.v, 3));
  }
};

#endif

#ifdef WEXAIMGR_AVX2_BLOCKS

// 32 bytes to a compare, and the running XOR in one carry-less multiply.
struct Avx2Blocks {
  struct Loaded {
    __m256i low, high;
  };
  [[gnu::target("avx2,pclmul")]] static uint64_t equal(const Loaded& block, __m256i value) {
    return uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block.low, value)))) |
           uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block.high, value)))) << 32;
  }
  [[gnu::target("avx2,pclmul")]] static Loaded load(const uint8_t* bytes) {
    const __m256i* in = reinterpret_cast<const __m256i*>(bytes);
    return {_mm256_loadu_si256(in), _mm256_loadu_si256(in + 1)};
  }
  [[gnu::target("avx2,pclmul")]] static uint64_t bits136(const Loaded& block) {
    return equal(block, _mm256_set1_epi8(char(136)));
  }
  [[gnu::target("avx2,pclmul")]] static uint64_t bits53(const Loaded& block) {
    return equal(block, _mm256_set1_epi8(53));
  }
  [[gnu::target("avx2,pclmul")]] static uint64_t bits0(const Loaded& block) {
    return equal(block, _mm256_setzero_si256());
  }
  static constexpr size_t stretch = 2 * blockLength;
  static constexpr bool groups = true;
  static constexpr size_t groupLength = Avx2Lanes::lanes * blockLength;
  static constexpr bool repeatsByBlocks = true;
  [[gnu::target("avx2,pclmul")]] static DenseEnd denseGroups(const uint8_t* bytes, size_t count,
                                                             size_t base, size_t skipped) {
    return denseGroupsWith<Avx2Blocks, Avx2Lanes>(bytes, count, base, skipped);
  }
  [[gnu::target("avx2,pclmul")]] static unsigned plainPair(const uint8_t* bytes) {
    const __m256i v136 = _mm256_set1_epi8(char(136)), v53 = _mm256_set1_epi8(53);
    __m256i linked = _mm256_setzero_si256(), any = _mm256_setzero_si256();
    for (unsigned i = 0; i < 128; i += 32) {
      __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
      __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i + 1));
      __m256i next = _mm256_or_si256(_mm256_cmpeq_epi8(y, v136), _mm256_cmpeq_epi8(y, v53));
      __m256i is136 = _mm256_cmpeq_epi8(x, v136);
      any = _mm256_or_si256(any, is136);
      linked = _mm256_or_si256(linked, _mm256_and_si256(is136, next));
    }
    return unsigned(_mm256_testz_si256(linked, linked)) * plainBit +
           unsigned(_mm256_testz_si256(any, any)) * no136Bit;
  }
  [[gnu::target("avx2,pclmul")]] static bool sameBlock(const uint8_t* a, const uint8_t* b) {
    const __m256i* x = reinterpret_cast<const __m256i*>(a);
    const __m256i* y = reinterpret_cast<const __m256i*>(b);
    __m256i differ =
        _mm256_or_si256(_mm256_xor_si256(_mm256_loadu_si256(x), _mm256_loadu_si256(y)),
                        _mm256_xor_si256(_mm256_loadu_si256(x + 1), _mm256_loadu_si256(y + 1)));
    return _mm256_testz_si256(differ, differ) != 0;
  }
  [[gnu::target("avx2,pclmul")]] static uint64_t runningXor(uint64_t x) {
    __m128i product = _mm_clmulepi64_si128(_mm_cvtsi64_si128(int64_t(x)), _mm_set1_epi8(-1), 0);
    return uint64_t(_mm_cvtsi128_si64(product));
  }
};

[[gnu::target("avx2,pclmul")]] MarkerBlocksEnd scanAvx2(const uint8_t* bytes, size_t count) {
  return scanWith<Avx2Blocks>(bytes, count);
}

#endif

#ifdef WEXAIMGR_AVX512_BLOCKS

// The affine map of the AVX-512 kernel's plain test: output bit i is the
// parity of the input bits in row i, and the constant makes 53 map to 0.
// Every row holds an even number of the bits of 53 ^ 136, so the two map
// alike; the seven rows are independent, so nothing else maps to 0.
struct ByteMap {
  uint64_t matrix;  // row i in byte 7 - i
  uint8_t constant;
};

constexpr uint8_t linkByteRows[8] = {0x02, 0x40, 0x05, 0x09, 0x11, 0x21, 0x81, 0x00};

constexpr uint8_t mapByte(uint8_t byte) {
  uint8_t out = 0;
  for (unsigned i = 0; i < 8; ++i)
    out = uint8_t(out | (__builtin_popcount(linkByteRows[i] & byte) & 1) << i);
  return out;
}

constexpr ByteMap makeLinkByteMap() {
  ByteMap map = {0, mapByte(53)};
  for (unsigned i = 0; i < 8; ++i)
    map.matrix |= uint64_t(linkByteRows[i]) << (8 * (7 - i));
  return map;
}

constexpr ByteMap linkByteMap = makeLinkByteMap();
static_assert(mapByte(136) == linkByteMap.constant, "53 and 136 map alike");

// A whole block to a compare, its mask straight from the compare.
#define WEXAIMGR_AVX512_TARGET \
  gnu::target("avx512f,avx512bw,avx512dq,avx512vbmi2,gfni,pclmul,vpclmulqdq")
struct Avx512Blocks {
  // Held in memory between the calls, so that no call passes a vector.
  struct Loaded {
    const uint8_t* bytes;
  };
  static Loaded load(const uint8_t* bytes) { return {bytes}; }
  [[WEXAIMGR_AVX512_TARGET]] static uint64_t equal(const Loaded& block, char value) {
    return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(block.bytes), _mm512_set1_epi8(value));
  }
  [[WEXAIMGR_AVX512_TARGET]] static uint64_t bits136(const Loaded& block) {
    return equal(block, char(136));
  }
  [[WEXAIMGR_AVX512_TARGET]] static uint64_t bits53(const Loaded& block) {
    return equal(block, 53);
  }
  [[WEXAIMGR_AVX512_TARGET]] static uint64_t bits0(const Loaded& block) { return equal(block, 0); }
  // 512 bytes at a time. An affine map over GF(2) sends 53 and 136 to 0
  // and every other byte elsewhere (its kernel is 53 ^ 136), so one
  // instruction tells whether the byte after each byte is 136 or 53; the
  // minimum over the stretch is 0 when some 136 is followed by one of them.
  // It says nothing of 136s alone: the scan asks memchr for those.
  static constexpr size_t stretch = 8 * blockLength;
  static constexpr bool groups = true;
  static constexpr size_t groupLength = 8 * blockLength;
  static constexpr bool repeatsByBlocks = false;
  [[WEXAIMGR_AVX512_TARGET]] static DenseEnd denseGroups(const uint8_t* bytes, size_t count,
                                                         size_t base, size_t skipped);
  [[WEXAIMGR_AVX512_TARGET]] static unsigned plainPair(const uint8_t* bytes) {
    const __m512i v136 = _mm512_set1_epi8(char(136));
    const __m512i map = _mm512_set1_epi64(int64_t(linkByteMap.matrix));
    __m512i least = _mm512_set1_epi8(-1);
    for (unsigned i = 0; i < stretch; i += blockLength) {
      __m512i x = _mm512_loadu_si512(bytes + i), y = _mm512_loadu_si512(bytes + i + 1);
      __m512i mapped = _mm512_gf2p8affine_epi64_epi8(y, map, linkByteMap.constant);
      // (x ^ 136) | mapped: 0 where x is 136 and y is 136 or 53
      least = _mm512_min_epu8(least, _mm512_ternarylogic_epi32(x, v136, mapped, 0xBE));
    }
    return unsigned(_mm512_test_epi8_mask(least, least) == ~uint64_t(0)) * plainBit;
  }
  [[WEXAIMGR_AVX512_TARGET]] static bool sameBlock(const uint8_t* a, const uint8_t* b) {
    return _mm512_cmpneq_epi8_mask(_mm512_loadu_si512(a), _mm512_loadu_si512(b)) == 0;
  }
  [[WEXAIMGR_AVX512_TARGET]] static uint64_t runningXor(uint64_t x) {
    __m128i product = _mm_clmulepi64_si128(_mm_cvtsi64_si128(int64_t(x)), _mm_set1_epi8(-1), 0);
    return uint64_t(_mm_cvtsi128_si64(product));
  }
};

// Eight blocks to a group, in the eight 64-bit lanes of an AVX-512 vector
// (in a struct, as with AVX2).
struct Avx512Lanes {
  struct Vector {
    __m512i v;
  };
  static constexpr unsigned lanes = 8;
  [[WEXAIMGR_AVX512_TARGET]] static void storeMasks(const uint8_t* bytes,
                                                    GroupMasks<Avx512Lanes>& masks) {
    const __m512i v136 = _mm512_set1_epi8(char(136)), v53 = _mm512_set1_epi8(53);
    for (unsigned i = 0; i < lanes; ++i) {
      __m512i block = _mm512_loadu_si512(bytes + blockLength * i);
      _store_mask64(reinterpret_cast<__mmask64*>(&masks.of136[i]),
                    _mm512_cmpeq_epi8_mask(block, v136));
      _store_mask64(reinterpret_cast<__mmask64*>(&masks.of53[i]),
                    _mm512_cmpeq_epi8_mask(block, v53));
      _store_mask64(reinterpret_cast<__mmask64*>(&masks.of0[i]),
                    _mm512_testn_epi8_mask(block, block));
    }
  }
  [[WEXAIMGR_AVX512_TARGET]] static Vector load(const uint64_t* at) {
    return {_mm512_load_si512(at)};
  }
  [[WEXAIMGR_AVX512_TARGET]] static void store(uint64_t* at, Vector a) {
    _mm512_store_si512(at, a.v);
  }
  [[WEXAIMGR_AVX512_TARGET]] static Vector fromBefore(Vector a, uint64_t last) {
    return {_mm512_alignr_epi64(a.v, _mm512_set1_epi64(int64_t(last)), 7)};
  }
  [[WEXAIMGR_AVX512_TARGET]] static Vector fromAfter(Vector a) {
    return {_mm512_alignr_epi64(_mm512_setzero_si512(), a.v, 1)};
  }
  template <unsigned n>
  [[WEXAIMGR_AVX512_TARGET]] static Vector shiftInBefore(Vector a, Vector before) {
    return {_mm512_shldi_epi64(a.v, before.v, n)};
  }
  template <unsigned n>
  [[WEXAIMGR_AVX512_TARGET]] static Vector shiftInAfter(Vector a, Vector after) {
    return {_mm512_shrdi_epi64(a.v, after.v, n)};
  }
  [[WEXAIMGR_AVX512_TARGET]] static Vector and_(Vector a, Vector b) {
    return {_mm512_and_si512(a.v, b.v)};
  }
  [[WEXAIMGR_AVX512_TARGET]] static Vector without(Vector a, Vector b) {
    return {_mm512_andnot_si512(b.v, a.v)};
  }
  // The bit tables of vpternlog: a is 0xF0, b 0xCC, c 0xAA.
  [[WEXAIMGR_AVX512_TARGET]] static Vector orAnd(Vector a, Vector b, Vector c) {
    return {_mm512_ternarylogic_epi64(a.v, b.v, c.v, 0xF8)};
  }
  [[WEXAIMGR_AVX512_TARGET]] static Vector andOr(Vector a, Vector b, Vector c) {
    return {_mm512_ternarylogic_epi64(a.v, b.v, c.v, 0xE0)};
  }
  [[WEXAIMGR_AVX512_TARGET]] static Vector and3(Vector a, Vector b, Vector c) {
    return {_mm512_ternarylogic_epi64(a.v, b.v, c.v, 0x80)};
  }
  [[WEXAIMGR_AVX512_TARGET]] static Vector orOrNot(Vector a, Vector b, Vector c) {
    return {_mm512_ternarylogic_epi64(a.v, b.v, c.v, 0xFD)};
  }
  [[WEXAIMGR_AVX512_TARGET]] static Vector xorAnd(Vector a, Vector b, Vector c) {
    return {_mm512_ternarylogic_epi64(a.v, b.v, c.v, 0x78)};
  }
  [[WEXAIMGR_AVX512_TARGET]] static Vector add(Vector a, Vector b) {
    return {_mm512_add_epi64(a.v, b.v)};
  }
  [[WEXAIMGR_AVX512_TARGET]] static Vector addOne(Vector a) {
    return {_mm512_add_epi64(a.v, _mm512_set1_epi64(1))};
  }
  [[WEXAIMGR_AVX512_TARGET]] static Vector shiftLeft1(Vector a) {
    return {_mm512_slli_epi64(a.v, 1)};
  }
  // P ^ ((P & ~noRoot) | (noRoot & ~spread)), which is P ^ G
  [[WEXAIMGR_AVX512_TARGET]] static Vector parityFromRoot(Vector parity, Vector noRoot,
                                                          Vector spread) {
    return {_mm512_ternarylogic_epi64(parity.v, noRoot.v, spread.v, 0x84)};
  }
  // A carry-less multiply by all ones, two lanes of each four at a time.
  [[WEXAIMGR_AVX512_TARGET]] static Vector runningParity(Vector a) {
    const __m512i ones = _mm512_set1_epi64(-1);
    return {_mm512_unpacklo_epi64(_mm512_clmulepi64_epi128(a.v, ones, 0x00),
                                  _mm512_clmulepi64_epi128(a.v, ones, 0x01))};
  }
  [[WEXAIMGR_AVX512_TARGET]] static unsigned highBits(Vector a) {
    return _cvtmask8_u32(_mm512_movepi64_mask(a.v));
  }
  [[WEXAIMGR_AVX512_TARGET]] static unsigned nonzeroLanes(Vector a) {
    return _cvtmask8_u32(_mm512_test_epi64_mask(a.v, a.v));
  }
  [[WEXAIMGR_AVX512_TARGET]] static Vector lanesOf(unsigned bits) {
    return {_mm512_movm_epi64(_cvtu32_mask8(bits))};
  }
  [[WEXAIMGR_AVX512_TARGET]] static uint64_t lastLane(Vector a) {
    return uint64_t(_mm_extract_epi64(_mm512_extracti64x2_epi64(a.v, 3), 1));
  }
};

DenseEnd Avx512Blocks::denseGroups(const uint8_t* bytes, size_t count, size_t base,
                                   size_t skipped) {
  return denseGroupsWith<Avx512Blocks, Avx512Lanes>(bytes, count, base, skipped);
}

[[WEXAIMGR_AVX512_TARGET]] MarkerBlocksEnd scanAvx512(const uint8_t* bytes, size_t count) {
  return scanWith<Avx512Blocks>(bytes, count);
}

#endif

}  // namespace

#ifdef WEXAIMGR_AVX2_BLOCKS
#pragma GCC diagnostic pop
#endif

#ifdef WEXAIMGR_MEMCHR_BLOCKS

MarkerBlocksEnd scanMarkerBlocks(const uint8_t* bytes, size_t count) {
  return attemptsOneByOne(bytes, count, 0);
}

#else

#ifdef WEXAIMGR_AVX2_BLOCKS

// What the processor and the system offer, asked of cpuid itself: two of
// its leaves and the register state the system saves. The compiler's own
// check asks a dozen questions at every start, and in a virtual machine
// each of them is slow (about 3 microseconds here: a tenth of a small run).
struct VectorSupport {
  bool avx2;
  bool avx512;
};

VectorSupport vectorSupport() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid_max(0, nullptr) < 7 || __get_cpuid(1, &a, &b, &c, &d) == 0) return {};
  if ((c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0 || (c & bit_PCLMUL) == 0) return {};
  unsigned saved = 0, savedHigh = 0;  // XCR0: which registers the system saves
  __asm__("xgetbv" : "=a"(saved), "=d"(savedHigh) : "c"(0));
  bool ymm = (saved & 0x06) == 0x06, zmm = (saved & 0xE6) == 0xE6;
  __cpuid_count(7, 0, a, b, c, d);
  VectorSupport support;
  support.avx2 = ymm && (b & bit_AVX2) != 0;
  support.avx512 = zmm && (b & bit_AVX512F) != 0 && (b & bit_AVX512DQ) != 0 &&
                   (b & bit_AVX512BW) != 0 && (c & bit_AVX512VBMI2) != 0 && (c & bit_GFNI) != 0 &&
                   (c & bit_VPCLMULQDQ) != 0;
  return support;
}

#endif

MarkerBlocksEnd scanMarkerBlocks(const uint8_t* bytes, size_t count) {
#ifdef WEXAIMGR_AVX2_BLOCKS
  // Chosen once: every x86-64 has SSE2, most have AVX2 as well.
  static const VectorSupport support = vectorSupport();
#ifdef WEXAIMGR_AVX512_BLOCKS
  if (support.avx512) return scanAvx512(bytes, count);
#endif
  if (support.avx2) return scanAvx2(bytes, count);
#endif
  return scanWith<BaseBlocks>(bytes, count);
}

#endif
