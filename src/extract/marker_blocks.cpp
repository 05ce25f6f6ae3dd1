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
// is a start. The masks of the previous block are carried in, so links,
// chains and markers straddle blocks.
#include "extract/marker_blocks.h"

#if defined(__SSE2__) && !defined(WEXAIMGR_DOS) && !defined(WEXAIMGR_PORTABLE_BLOCKS)
#include <emmintrin.h>
#define WEXAIMGR_SSE2_BLOCKS 1
#endif

namespace {

constexpr size_t blockLength = 64;

struct BlockMasks {
  uint64_t e136;
  uint64_t e53;
  uint64_t e0;
};

// The previous block's masks and its starts among the 136s.
struct Carry {
  BlockMasks masks;
  uint64_t starts;
};

#ifdef WEXAIMGR_SSE2_BLOCKS

inline uint64_t equalMask(__m128i a, __m128i b, __m128i c, __m128i d, __m128i value) {
  return uint64_t(uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(a, value)))) |
         uint64_t(uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(b, value)))) << 16 |
         uint64_t(uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(c, value)))) << 32 |
         uint64_t(uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(d, value)))) << 48;
}

// False when the block holds no 136 (its other masks are then not made).
inline bool blockMasks(const uint8_t* bytes, BlockMasks& masks) {
  const __m128i* in = reinterpret_cast<const __m128i*>(bytes);
  __m128i a = _mm_loadu_si128(in), b = _mm_loadu_si128(in + 1);
  __m128i c = _mm_loadu_si128(in + 2), d = _mm_loadu_si128(in + 3);
  const __m128i v136 = _mm_set1_epi8(char(136));
  __m128i any = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, v136), _mm_cmpeq_epi8(b, v136)),
                             _mm_or_si128(_mm_cmpeq_epi8(c, v136), _mm_cmpeq_epi8(d, v136)));
  if (_mm_movemask_epi8(any) == 0) return false;
  masks.e136 = equalMask(a, b, c, d, v136);
  masks.e53 = equalMask(a, b, c, d, _mm_set1_epi8(53));
  masks.e0 = equalMask(a, b, c, d, _mm_setzero_si128());
  return true;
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

inline uint64_t equalMask(const uint64_t* words, uint8_t value) {
  uint64_t mask = 0;
  for (unsigned i = 0; i < 8; ++i)
    mask |= gatherHighBits(equalHighBits(words[i], value)) << (8 * i);
  return mask;
}

inline bool blockMasks(const uint8_t* bytes, BlockMasks& masks) {
  uint64_t words[8];
  uint64_t any = 0;
  for (unsigned i = 0; i < 8; ++i) {
    words[i] = wordAt(bytes + 8 * i);
    any |= equalHighBits(words[i], 136);
  }
  if (any == 0) return false;
  masks.e136 = equalMask(words, 136);
  masks.e53 = equalMask(words, 53);
  masks.e0 = equalMask(words, 0);
  return true;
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

// Per position of the block: an attempt is open there, having matched 1, 2
// or 3 marker bytes; and where a marker ends.
struct BlockAttempts {
  uint64_t open1;
  uint64_t open2;
  uint64_t open3;
  uint64_t markerEnds;
};

// Resolves a block whose masks are m, the previous block's carried in;
// carry becomes this block's.
BlockAttempts resolveBlock(const BlockMasks& m, Carry& carry) {
  const BlockMasks& p = carry.masks;
  uint64_t link1 = m.e136 << 1 | p.e136 >> 63;
  uint64_t link2 = (m.e136 << 2 | p.e136 >> 62) & (m.e53 << 1 | p.e53 >> 63);
  uint64_t link3 =
      (m.e136 << 3 | p.e136 >> 61) & (m.e53 << 2 | p.e53 >> 62) & (m.e0 << 1 | p.e0 >> 63);
  uint64_t chained1 = m.e136 & link1, chained2 = m.e136 & link2, chained3 = m.e136 & link3;
  uint64_t chained = chained1 | chained2 | chained3;
  uint64_t starts = m.e136;
  if (chained != 0) {
    uint64_t members = chained | chained1 >> 1 | chained2 >> 2 | chained3 >> 3;
    uint64_t span = chained1 | chained1 >> 1 | chained2 | chained2 >> 1 | chained2 >> 2 | chained3 |
                    chained3 >> 1 | chained3 >> 2 | chained3 >> 3;
    uint64_t parity = prefixXor(members);
    // At a chain's first 136 in the block: whether that 136 is not a start
    // when counted from the block's first chain member.
    uint64_t flip = span & ~(span << 1) & ~parity;
    // A chain that comes in from the previous block: its first 136 here is
    // a start exactly when the 136 it links to is not.
    uint64_t incoming = (chained1 & 1) | (chained2 & 3) | (chained3 & 7);
    if (incoming != 0) {
      uint64_t linkedStart = (chained1 & 1 & carry.starts >> 63) |
                             (chained2 & 3 & carry.starts >> 62) |
                             (chained3 & 7 & carry.starts >> 61);
      flip = (flip & ~uint64_t(1)) | (linkedStart != 0 ? 1 : 0);
    }
    uint64_t flipped = span & ~(span + flip);
    starts = m.e136 & (~chained | (parity ^ flipped));
  }
  BlockAttempts attempts;
  attempts.open1 = link1 & (starts << 1 | carry.starts >> 63);
  attempts.open2 = link2 & (starts << 2 | carry.starts >> 62);
  attempts.open3 = link3 & (starts << 3 | carry.starts >> 61);
  attempts.markerEnds = attempts.open3 & m.e0;
  carry.masks = m;
  carry.starts = starts;
  return attempts;
}

// mask is not 0. In halves, so that 32-bit targets need no library call.
inline unsigned lowestBit(uint64_t mask) {
  uint32_t low = uint32_t(mask);
  if (low != 0) return unsigned(__builtin_ctz(low));
  return 32 + unsigned(__builtin_ctz(uint32_t(mask >> 32)));
}

}  // namespace

MarkerBlocksEnd scanMarkerBlocks(const uint8_t* bytes, size_t count) {
  Carry carry = {{0, 0, 0}, 0};
  size_t at = 0;
  for (; count - at >= blockLength; at += blockLength) {
    BlockMasks masks;
    if (!blockMasks(bytes + at, masks)) {
      // No 136 here: nothing opens, and nothing from before reaches past
      // the first three bytes unless a 136 ends the previous block.
      if ((carry.masks.e136 >> 61) == 0) {
        carry = {{0, 0, 0}, 0};
        continue;
      }
      masks = {0, 0, 0};
      for (unsigned i = 0; i < 3; ++i) {
        masks.e53 |= uint64_t(bytes[at + i] == 53) << i;
        masks.e0 |= uint64_t(bytes[at + i] == 0) << i;
      }
    }
    BlockAttempts attempts = resolveBlock(masks, carry);
    if (attempts.markerEnds != 0) return {true, at + lowestBit(attempts.markerEnds) + 1};
  }
  // The last bytes, in a block filled up with zeros: only what lies before
  // position count - at is looked at.
  unsigned rest = unsigned(count - at);
  uint8_t last[blockLength] = {};
  for (unsigned i = 0; i < rest; ++i)
    last[i] = bytes[at + i];
  BlockMasks masks;
  if (!blockMasks(last, masks)) masks = {0, 0, 0};
  if (masks.e136 == 0) {
    // Only the carried 136s matter: the three first bytes decide the rest.
    for (unsigned i = 0; i < 3; ++i) {
      masks.e53 |= uint64_t(last[i] == 53) << i;
      masks.e0 |= uint64_t(last[i] == 0) << i;
    }
  }
  BlockAttempts attempts = resolveBlock(masks, carry);
  uint64_t before = (uint64_t(1) << rest) - 1;
  if ((attempts.markerEnds & before) != 0) {
    return {true, at + lowestBit(attempts.markerEnds & before) + 1};
  }
  uint64_t end = uint64_t(1) << rest;
  size_t open = (attempts.open1 & end)   ? 1
                : (attempts.open2 & end) ? 2
                : (attempts.open3 & end) ? 3
                                         : 0;
  return {false, count - open};
}
