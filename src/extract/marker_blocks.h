// The marker scan over bytes at hand, with the result of the byte-by-byte
// rule: an attempt starts at a byte and goes on while the bytes match the
// marker 136 53 0 0 in turn; it ends with the whole marker or at the first
// byte that does not match, which is taken and never compared again. The
// next attempt starts after it, so 136 136 53 0 0 holds no marker.
//
// 64 bytes (a block) at a time: one algorithm over the primitives each
// kernel supplies (marker_blocks.cpp: plain C++; marker_blocks_x86.cpp:
// SSE2, AVX2, AVX-512; marker_blocks_neon.cpp: 64-bit ARM;
// marker_blocks_wasm.cpp: WebAssembly SIMD). A mask holds one bit per byte of a block.
//
// Where attempts start. An attempt open at j started at a 136 with a prefix
// of the marker ending at j - 1 (a link: 136, 136 53 or 136 53 0); the
// three exclude each other. The 136s a link reaches are chained, the others
// are roots, and every root starts an attempt; along a chain the starts
// alternate, so a 136 starts when the count of 136s from its root to it is
// odd. With P the running parity of the 136s, the starts are ~(P ^ G), G
// being P at the chain's root, spread over the chain by one addition.
//
// Over dense bytes the kernels with groups look first for where a whole
// marker stands (136 53 0 0): only there can an attempt end in one, so the
// attempts need be made only up to each such place and to the end of the
// bytes, from the last byte after which none can be open.
//
// Dense bytes go a group of blocks at a time, a block to each 64-bit lane;
// the chain open at a block's end reaches into the next as one bit. Where
// no 136 is followed by 136 or 53, each attempt fails on the byte after its
// 136: such stretches go to the kernel's plain test, the bytes before a 136
// to memchr (or the kernel's own search), a block with a 136 or two attempt
// by attempt.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/bitmap_marker.h"

// The kernels a build holds. The 16-bit DOS program, without 64-bit
// registers for the masks, makes the attempts from each 136 memchr finds.
#if defined(WEXAIMGR_DOS) && !defined(WEXAIMGR_MEMCHR_BLOCKS)
#define WEXAIMGR_MEMCHR_BLOCKS 1
#endif
#if defined(__SSE2__) && !defined(WEXAIMGR_MEMCHR_BLOCKS) && !defined(WEXAIMGR_PORTABLE_BLOCKS)
#define WEXAIMGR_X86_BLOCKS 1
#if defined(__x86_64__) && !defined(WEXAIMGR_BASELINE_BLOCKS)
#define WEXAIMGR_AVX2_BLOCKS 1
// Not on Windows, whose compiler aligns no stack vector of 64 bytes.
#if !defined(_WIN32) && !defined(WEXAIMGR_NO_AVX512_BLOCKS)
#define WEXAIMGR_AVX512_BLOCKS 1
#endif
#endif
#endif
#if !defined(WEXAIMGR_MEMCHR_BLOCKS) && !defined(WEXAIMGR_PORTABLE_BLOCKS)
#if defined(__aarch64__) && defined(__ARM_NEON) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define WEXAIMGR_NEON_BLOCKS 1
#elif defined(__wasm_simd128__)
#define WEXAIMGR_WASM_BLOCKS 1
#endif
#endif

struct MarkerBlocksEnd {
  bool found;    // a whole marker lies in the bytes
  size_t taken;  // found: the bytes up to the marker's end; else up to the
                 // start of the attempt still open at the end of the bytes
};

// Each kernel's scan (block_kernels.h chooses one): the attempts over
// bytes[0, count), the first at bytes[0], to the first marker; an attempt
// that runs past count is left to the reads.
#ifndef WEXAIMGR_DOS
MarkerBlocksEnd scanPortableBlocks(const uint8_t* bytes, size_t count);
MarkerBlocksEnd scanMemchrBlocks(const uint8_t* bytes, size_t count);
#endif
#ifdef WEXAIMGR_X86_BLOCKS
MarkerBlocksEnd scanSse2Blocks(const uint8_t* bytes, size_t count);
#endif
#ifdef WEXAIMGR_AVX2_BLOCKS
MarkerBlocksEnd scanAvx2Blocks(const uint8_t* bytes, size_t count);
#endif
#ifdef WEXAIMGR_AVX512_BLOCKS
MarkerBlocksEnd scanAvx512Blocks(const uint8_t* bytes, size_t count);
#endif
#ifdef WEXAIMGR_NEON_BLOCKS
MarkerBlocksEnd scanNeonBlocks(const uint8_t* bytes, size_t count);
#endif
#ifdef WEXAIMGR_WASM_BLOCKS
MarkerBlocksEnd scanWasmBlocks(const uint8_t* bytes, size_t count);
#endif

namespace blockscan {

constexpr size_t blockLength = 64;
constexpr uint64_t allBits = ~uint64_t(0);

// Bit i: the parity of bits 0 to i, for a word or for each lane of a vector.
template <typename T>
[[gnu::always_inline]] inline T prefixXor(const T& bits) {
  T x = bits;
  for (unsigned shift = 1; shift < 64; shift *= 2)
    x = x ^ x << shift;
  return x;
}

// Over a kernel's byte vectors: the mask of a block's bytes equal to value;
// whether two spans are equal; the plain test of K::stretch bytes (and the
// byte after), with no branch: plainBit when no 136 among them is followed
// by 136 or 53, no136Bit when none is 136.
template <typename K>
[[gnu::always_inline]] inline uint64_t bytesMask(const uint8_t* bytes, uint8_t value) {
  uint64_t mask = 0;
  for (unsigned i = 0; i < blockLength; i += sizeof(typename K::Bytes))
    mask |= uint64_t(K::bitsOf(K::equal(K::load(bytes + i), value))) << i;
  return mask;
}

template <typename K>
[[gnu::always_inline]] inline bool sameBytes(const uint8_t* a, const uint8_t* b, size_t length) {
  typename K::Bytes differ = K::load(a) ^ K::load(b);
  for (size_t i = sizeof(differ); i < length; i += sizeof(differ))
    differ = differ | (K::load(a + i) ^ K::load(b + i));
  return K::isZero(differ);
}

constexpr unsigned plainBit = 1, no136Bit = 2;

template <typename K>
[[gnu::always_inline]] inline unsigned plainBitsOf(const uint8_t* bytes) {
  typename K::Bytes linked = {}, any = {};
  for (unsigned i = 0; i < K::stretch; i += sizeof(linked)) {
    typename K::Bytes is136 = K::equal(K::load(bytes + i), markerLead),
                      next = K::load(bytes + i + 1);
    any = any | is136;
    linked = linked | (is136 & (K::equal(next, markerLead) | K::equal(next, markerSecond)));
  }
  return unsigned(K::isZero(linked)) * plainBit + unsigned(K::isZero(any)) * no136Bit;
}

// A word or a vector with the language's bit operations, in a struct, which
// passes alike between functions built for different extensions.
#define WEXAIMGR_BITS_STEP [[gnu::always_inline]] Bits
template <typename N>
struct Bits {
  N v;
  WEXAIMGR_BITS_STEP operator&(const Bits& b) const { return {v & b.v}; }
  WEXAIMGR_BITS_STEP operator|(const Bits& b) const { return {v | b.v}; }
  WEXAIMGR_BITS_STEP operator^(const Bits& b) const { return {v ^ b.v}; }
  WEXAIMGR_BITS_STEP operator+(const Bits& b) const { return {v + b.v}; }
  WEXAIMGR_BITS_STEP operator~() const { return {~v}; }
  WEXAIMGR_BITS_STEP operator<<(unsigned n) const { return {v << n}; }
  WEXAIMGR_BITS_STEP plusOne() const { return {v + 1}; }
};
#undef WEXAIMGR_BITS_STEP

// Bit j: bit j - n, the bits below 0 from before (bit 63 - k of before is
// bit -1 - k); and bit j + n, from after. A kernel may overload them.
template <unsigned n, typename N>
inline Bits<N> up(Bits<N> x, Bits<N> before) {
  return {x.v << n | before.v >> (64 - n)};
}
template <unsigned n, typename N>
inline Bits<N> down(Bits<N> x, Bits<N> after) {
  return {x.v >> n | after.v << (64 - n)};
}

// A kernel's Lanes, a block to each 64-bit lane of a Vector; here one, in a
// word: every kernel's for its last blocks, the portable and SSE2 kernels'
// only ones.
struct WordLanes {
  using Vector = Bits<uint64_t>;
  static constexpr unsigned lanes = 1;
  static Vector fromBefore(Vector, uint64_t last) { return {last}; }  // lanes up one
  static Vector fromAfter(Vector) { return {0}; }                     // lanes down one
  static Vector runningParity(Vector a) { return prefixXor(a); }
  static unsigned highBits(Vector a) { return unsigned(a.v >> 63); }  // a bit per lane
  static unsigned nonzeroLanes(Vector a) { return a.v != 0; }
  static Vector lanesOf(unsigned bits) { return {0 - uint64_t(bits & 1)}; }  // all ones where set
  static uint64_t lastLane(Vector a) { return a.v; }
};

// A group's masks, stored two groups ahead of their use: moved from the
// compares into lanes through memory, long after the stores.
template <typename L>
struct GroupMasks {
  alignas(64) uint64_t of136[L::lanes];
  alignas(64) uint64_t of53[L::lanes];
  alignas(64) uint64_t of0[L::lanes];
};

template <typename K, typename L>
[[gnu::always_inline]] inline void storeMasks(const uint8_t* bytes, GroupMasks<L>& masks) {
  for (unsigned i = 0; i < L::lanes; ++i) {
    masks.of136[i] = K::blockMask(bytes + blockLength * i, markerLead);
    masks.of53[i] = K::blockMask(bytes + blockLength * i, markerSecond);
    masks.of0[i] = K::blockMask(bytes + blockLength * i, markerZero);
  }
}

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
  using V = typename L::Vector;
  V e136, e53, e0;
  __builtin_memcpy(&e136.v, masks.of136, sizeof(V));
  __builtin_memcpy(&e53.v, masks.of53, sizeof(V));
  __builtin_memcpy(&e0.v, masks.of0, sizeof(V));
  V before136 = L::fromBefore(e136, last136), before53 = L::fromBefore(e53, last53);
  V by1is136 = up<1>(e136, before136), by1is53 = up<1>(e53, before53);
  V link12 = by1is136 | (up<2>(e136, before136) & by1is53);
  V link3 = up<3>(e136, before136) & up<2>(e53, before53) & up<1>(e0, L::fromBefore(e0, last0));
  V noRoot = link12 | link3 | ~e136;
  V parity = L::runningParity(e136);
  V spread = noRoot + ((parity & ~noRoot) << 1 & noRoot);  // carries through the non-roots
  group.e136 = e136;
  group.parityFromRoot = parity ^ ((parity & ~noRoot) | (noRoot & ~spread));
  group.firstRun = noRoot & ~noRoot.plusOne();
  V after0 = L::fromAfter(e0);
  group.markerAt = down<1>(e53, L::fromAfter(e53)) & down<2>(e0, after0) & down<3>(e0, after0);
  group.linked = L::nonzeroLanes(by1is136 & (e136 | e53));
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

// The carry out of a block: bits 0-1, how many marker bytes the attempt
// open at its end has matched (0: none open); bit 2, whether the chain open
// at its end makes the next 136 a start. noCarry: into a block that no
// later block may repeat.
constexpr unsigned matchedBits = 3, chainShift = 2, noCarry = 8;

// A start at bit 63, 62 or 61, with 53 or 53 0 after the last two, has
// matched 1, 2 or 3 bytes at the block's end; they exclude each other.
constexpr uint8_t matchedOfOpen[8] = {0, 3, 2, 0, 1, 0, 0, 0};

inline unsigned matchedAtEnd(uint64_t starts, uint64_t e53, uint64_t e0) {
  uint64_t pair = e53 >> 1;  // a 53 after the byte
  uint64_t open = starts & (uint64_t(1) << 63 | (pair & uint64_t(1) << 62) |
                            (pair & e0 >> 2 & uint64_t(1) << 61));
  return matchedOfOpen[open >> 61];
}

// found, with the marker's end at; else where the next attempt starts, and
// base, the next block.
struct DenseEnd {
  bool found;
  size_t at, base;
};

// Whole groups of blocks from base on while their bytes stay dense; bytes
// [base, base + skipped) were taken by an attempt made before. A block that
// repeats the one before or three before (and so does the block before
// each), with the same carry into it, ends the same way: bytes that repeat
// every 1, 2, 3, 4, 6, 8, 12 ... bytes go a block to a group, one compare
// to a block, and groups of more leave them to those.
template <typename K, typename L>
[[gnu::always_inline]] inline DenseEnd denseGroups(const uint8_t* bytes, size_t count, size_t base,
                                                   size_t skipped) {
  constexpr size_t length = L::lanes * blockLength;
  constexpr unsigned allLanes = (1u << L::lanes) - 1, lastLane = L::lanes - 1;
  const size_t firstBase = base;
  GroupMasks<L> masks[3];
  ResolvedGroup<L> group, following;
  unsigned carry = 0, carriedInto[3] = {noCarry, noCarry, noCarry};  // into the last three blocks
  auto carryInto = [&](unsigned into) {
    carriedInto[2] = carriedInto[1];
    carriedInto[1] = carriedInto[0];
    carriedInto[0] = into;
  };
  bool resolved = false;
  // Back to the cheaper steps after groups in a row where nothing links or
  // is open: with several blocks to a group, four, so that bytes with a
  // link every few hundred bytes stay here; with one, at once.
  constexpr unsigned calmGroups = L::lanes > 1 ? 4 : 1;
  unsigned calm = 0;
  for (unsigned at = 0; count - base >= length; base += length) {
    // Most dense bytes that do not repeat fail this one compare, of 8 bytes.
    const uint8_t* from = bytes + base - blockLength;
    if (base - firstBase >= 4 * blockLength &&
        __builtin_memcmp(from, from - 3 * blockLength, 8) == 0 &&
        sameBytes<K>(from, from - 3 * blockLength, blockLength)) {
      if (L::lanes > 1) break;
      // The distance back to the block this one repeats; the blocks after
      // it that repeat at that distance; a step of the carries for each
      // (less a multiple of three: past three steps they cycle every three).
      unsigned distance = 0;
      if (carry == carriedInto[0] && sameBytes<K>(from, from - blockLength, 2 * blockLength)) {
        distance = 1;
      } else if (carry == carriedInto[2] &&
                 sameBytes<K>(from, from - 3 * blockLength, 2 * blockLength)) {
        distance = 3;
      }
      if (distance != 0) {
        const uint8_t* after = bytes + base + blockLength;
        while (size_t(bytes + count - after) >= blockLength &&
               sameBytes<K>(after, after - distance * blockLength, blockLength))
          after += blockLength;
        size_t repeats = (size_t(after - bytes) - base) / blockLength;
        for (size_t i = repeats < 6 ? repeats : 3 + repeats % 3; i-- > 0;) {
          unsigned carryIn = carry;
          if (distance == 3) carry = carriedInto[1];
          carryInto(carryIn);
        }
        resolved = false;
        base = size_t(after - bytes) - blockLength;  // the loop steps to the one that does not
        continue;
      }
    }
    carryInto(base == firstBase ? noCarry : carry);
    unsigned next = at == 2 ? 0 : at + 1;
    if (!resolved) {  // the first group, or the first after repeats
      storeMasks<K, L>(bytes + base, masks[at]);
      uint64_t last[3] = {};
      if (base == firstBase) {
        masks[at].of136[0] &= allBits << skipped;
      } else {
        for (unsigned i = 0; i < 3; ++i)
          last[i] = K::blockMask(from, bitmapMarker[i]);
      }
      if (count - base >= 2 * length) storeMasks<K, L>(bytes + base + length, masks[next]);
      resolveGroup<L>(masks[at], last[0], last[1], last[2], group);
      resolved = true;
    }
    if (count - base >= 3 * length)
      storeMasks<K, L>(bytes + base + 2 * length, masks[next == 2 ? 0 : next + 1]);
    const GroupMasks<L>& these = masks[at];
    if (count - base >= 2 * length)
      resolveGroup<L>(masks[next], these.of136[lastLane], these.of53[lastLane], these.of0[lastLane],
                      following);
    // A marker that the attempt open into the group ends, or whose 136 starts.
    unsigned matched = carry & matchedBits, chain = carry >> chainShift;
    if ((matched != 0) & (__builtin_memcmp(bytes + base - matched, bitmapMarker, 4) == 0))
      return {true, base + 4 - matched, base};
    unsigned out = (group.chainOut ^ (group.passes & (0u - chain))) & allLanes;
    unsigned into = (out << 1 | chain) & allLanes;  // per block: the chain into it
    typename L::Vector starts =
        group.e136 & ~(group.parityFromRoot ^ (group.firstRun & L::lanesOf(into)));
    typename L::Vector markers = starts & group.markerAt;
    if (L::nonzeroLanes(markers) != 0) {
      alignas(64) uint64_t ends[L::lanes];
      __builtin_memcpy(ends, &markers.v, sizeof(ends));
      unsigned block = unsigned(__builtin_ctz(L::nonzeroLanes(markers)));
      return {true, base + blockLength * block + unsigned(__builtin_ctzll(ends[block])) + 4, base};
    }
    carry = matchedAtEnd(L::lastLane(starts), these.of53[lastLane], these.of0[lastLane]) |
            (out >> lastLane & 1) << chainShift;
    calm = (group.linked | (carry & matchedBits)) == 0 ? calm + 1 : 0;
    if (calm == calmGroups) return {false, base + length, base + length};
    group = following;
    at = next;
  }
  return {false, base - (carry & matchedBits), base};
}

// The attempt from the 136 at bytes[at]: true when it fails, start then
// the next attempt's; else end is set (a marker, or it runs past count).
inline bool attemptFails(const uint8_t* bytes, size_t count, size_t at, size_t& start,
                         MarkerBlocksEnd& end) {
  for (size_t i = 1; i < 4; ++i) {
    if (at + i >= count) {
      end = {false, at};
      return false;
    }
    if (bytes[at + i] != bitmapMarker[i]) {
      start = at + i + 1;
      return true;
    }
  }
  end = {true, at + 4};
  return false;
}

// Where the first 136 from bytes[from] on lies; count when none does: by
// kernel K's find136 where it has one (where the library's memchr is slow),
// else by memchr.
struct MemchrSearch {};
template <typename K = MemchrSearch>
inline size_t next136(const uint8_t* bytes, size_t from, size_t count) {
  if constexpr (requires { K::find136(bytes, from, count); }) {
    return K::find136(bytes, from, count);
  } else {
    const void* found =
        from < count ? __builtin_memchr(bytes + from, markerLead, count - from) : nullptr;
    return found == nullptr ? count : size_t(static_cast<const uint8_t*>(found) - bytes);
  }
}

// The attempts from start to count, one by one, each from the next 136.
template <typename K = MemchrSearch>
inline MarkerBlocksEnd attemptsOneByOne(const uint8_t* bytes, size_t count, size_t start) {
  MarkerBlocksEnd end = {false, count};
  while (start < count) {
    size_t at = start;
    if (bytes[at] != markerLead) at = next136<K>(bytes, at, count);  // runs of 136s need no call
    if (at == count) break;
    if (!attemptFails(bytes, count, at, start, end)) break;
  }
  return end;
}

// The attempts from the 136s of mask (at base), from start on; false, with
// end set, as attemptFails; start becomes the next attempt's.
inline bool attemptsFrom136s(const uint8_t* bytes, size_t count, size_t base, uint64_t mask,
                             size_t& start, MarkerBlocksEnd& end) {
  while (mask != 0) {
    if (!attemptFails(bytes, count, base + unsigned(__builtin_ctzll(mask)), start, end))
      return false;
    size_t past = start - base;
    mask = past >= blockLength ? 0 : mask & (allBits << past);
  }
  return true;
}

// The filter: where a whole marker may start, bytes[i, i + 4) being 136 53
// 0 0, whatever came before. A sync is a byte after which no attempt can
// be open: no link ends on the byte before it.
constexpr size_t filterLength = 1024;  // the bytes of a filter step

// No marker starts in bytes[0, filterLength) (bytes up to filterLength + 3
// are read): over kernel K's byte vectors.
template <typename K>
[[gnu::always_inline]] inline bool markerFreeOf(const uint8_t* bytes) {
  typename K::Bytes any = {};
  for (unsigned i = 0; i < filterLength; i += sizeof(any))
    any = any | (K::equal(K::load(bytes + i), markerLead) &
                 K::equal(K::load(bytes + i + 1), markerSecond) &
                 K::equal(K::load(bytes + i + 2) | K::load(bytes + i + 3), markerZero));
  return K::isZero(any);
}

// Kernel K's own test where it has one.
template <typename K>
[[gnu::always_inline]] inline bool markerFree(const uint8_t* bytes) {
  if constexpr (requires { K::markerFree(bytes); }) {
    return K::markerFree(bytes);
  } else {
    return markerFreeOf<K>(bytes);
  }
}

// Bit j: a marker starts at bytes[j].
template <typename K>
[[gnu::always_inline]] inline uint64_t markerStartsIn(const uint8_t* bytes) {
  return K::blockMask(bytes, markerLead) & K::blockMask(bytes + 1, markerSecond) &
         K::blockMask(bytes + 2, markerZero) & K::blockMask(bytes + 3, markerZero);
}

// Where lastSyncIn looks: one of kernel K's byte vectors (with 16-byte
// vectors a whole block's masks cost the page's filter 12%).
template <typename K>
constexpr size_t syncSpan = sizeof(typename K::Bytes);

// The last sync in bytes[1, syncSpan<K>], a byte after which no attempt can
// be open (no link ends on the byte before it); 0 when there is none.
// Bytes from bytes[-2] on are read.
template <typename K>
[[gnu::always_inline]] inline size_t lastSyncIn(const uint8_t* bytes) {
  uint64_t links;  // bit j: a link ends on bytes[j]
  if constexpr (requires { K::bitsOf(K::load(bytes)); }) {
    static_assert(syncSpan<K> < 64);
    typename K::Bytes at = K::load(bytes), before = K::load(bytes - 1);
    links = uint64_t(K::bitsOf(K::equal(at, markerLead) |
                               (K::equal(before, markerLead) & K::equal(at, markerSecond)) |
                               (K::equal(K::load(bytes - 2), markerLead) &
                                K::equal(before, markerSecond) & K::equal(at, markerZero)))) |
            allBits << syncSpan<K>;
  } else {  // a block to a vector, its masks from the compares
    static_assert(syncSpan<K> == blockLength);
    links = K::blockMask(bytes, markerLead) |
            (K::blockMask(bytes - 1, markerLead) & K::blockMask(bytes, markerSecond)) |
            (K::blockMask(bytes - 2, markerLead) & K::blockMask(bytes - 1, markerSecond) &
             K::blockMask(bytes, markerZero));
  }
  return ~links == 0 ? 0 : 64 - unsigned(__builtin_clzll(~links));
}

inline bool linkEndsOn(const uint8_t* bytes, size_t at) {
  uint8_t byte = bytes[at];
  if (byte == markerLead) return true;
  if (byte == markerSecond) return at >= 1 && bytes[at - 1] == markerLead;
  return byte == markerZero && at >= 2 && bytes[at - 1] == markerSecond &&
         bytes[at - 2] == markerLead;
}

// The attempts over bytes[0, end) as kernel K makes them without the
// filter, from the last sync at or before to (at most 64 bytes back, else
// known: no attempt is open at bytes[known]).
template <typename K>
[[gnu::always_inline]] inline MarkerBlocksEnd attemptsFromSync(const uint8_t* bytes, size_t known,
                                                               size_t to, size_t end) {
  size_t from = to < known ? known : to;
  while (from > known && linkEndsOn(bytes, from - 1))
    from = to - from < 64 ? from - 1 : known;
  MarkerBlocksEnd rest = K::unfiltered(bytes + from, end - from);
  return {rest.found, from + rest.taken};
}

// The filter over dense bytes from base on, as denseGroups, to the end of
// the bytes; bytes [base, base + skipped) were taken by an attempt made
// before. It hands on to the groups where no sync is found for two steps
// (long chains: the groups follow them faster), where the bytes repeat, and
// where markers that are not found start less than 4 KiB apart; and back
// to the scan's cheaper steps where the bytes are no longer dense.
template <typename K>
[[gnu::always_inline]] inline DenseEnd filteredGroups(const uint8_t* bytes, size_t count,
                                                      size_t base, size_t skipped) {
  if (count - base < filterLength + 3) return K::groups(bytes, count, base, skipped);
  size_t known = base + skipped, lastMiss = 0;
  bool missed = false;
  unsigned calm = 0;
  size_t at = base;
  for (; count - at >= filterLength + 3; at += filterLength) {
    // Bytes that repeat go faster by the groups' compare of blocks.
    if (sameBytes<K>(bytes + at + 3 * blockLength, bytes + at, blockLength))
      return K::groups(bytes, count, known, 0);
    if (!markerFree<K>(bytes + at)) {
      for (size_t block = at; block < at + filterLength; block += blockLength) {
        for (uint64_t starts = markerStartsIn<K>(bytes + block); starts != 0;
             starts &= starts - 1) {
          size_t marker = block + unsigned(__builtin_ctzll(starts));
          if (marker < known) continue;
          MarkerBlocksEnd end = attemptsFromSync<K>(bytes, known, marker, marker + 4);
          if (end.found) return {true, end.taken, 0};
          // An attempt open into its 136 failed there: none is open after it.
          if (missed && marker - lastMiss < 4096) return K::groups(bytes, count, marker + 4, 0);
          missed = true;
          lastMiss = marker;
          known = marker + 4;
        }
      }
    }
    size_t last = at + filterLength - syncSpan<K>, sync = lastSyncIn<K>(bytes + last);
    if (sync != 0 && last + sync > known) known = last + sync;
    if (known + 2 * filterLength < at + filterLength) return K::groups(bytes, count, known, 0);
    // Back to the cheaper steps after two steps whose last block holds at
    // most one 136: bytes no longer dense.
    uint64_t last136 = K::blockMask(bytes + at + filterLength - blockLength, markerLead);
    calm = (last136 & (last136 - 1)) == 0 ? calm + 1 : 0;
    if (calm == 2) return {false, known, known};
  }
  MarkerBlocksEnd end = attemptsFromSync<K>(bytes, known, at, count);
  return {end.found, end.taken, count};
}

// The scan, over kernel K's blockMask, plainBits, stretch, Bytes, Lanes,
// (more than one lane) groups and (where it has one) find136: denseGroups
// in a function of its own, which GCC builds faster than within the scan.
template <typename K, bool filtered = true>
[[gnu::always_inline]] inline MarkerBlocksEnd scanWith(const uint8_t* bytes, size_t count) {
  MarkerBlocksEnd end = {false, count};
  size_t start = next136<K>(bytes, 0, count);  // where the next attempt starts
  unsigned withoutA136 = 0;                    // plain stretches in a row that held no 136
  size_t stretchFailedBefore = 0;              // the blocks of a failed stretch go one by one
  for (size_t base = start;; base += blockLength) {
    // An attempt still open at the end of the block before.
    if (start < base && !attemptFails(bytes, count, start, start, end)) return end;
    if (base >= count) return end;
    // Plain stretches; after 2 KiB without a 136, memchr finds the next.
    // A stretch that ends where the bytes do is left to the blocks.
    if (start == base && base >= stretchFailedBefore) {
      for (;;) {
        if (withoutA136 * K::stretch >= 2048) {
          withoutA136 = 0;
          base = next136<K>(bytes, base, count);
          if (base == count) return end;
        }
        if (count - base <= K::stretch) break;
        unsigned plain = K::plainBits(bytes + base);
        if ((plain & plainBit) == 0) {
          stretchFailedBefore = base + K::stretch;
          break;
        }
        withoutA136 = (withoutA136 + 1) * (plain >> 1);
        base += K::stretch;
      }
      start = base;
    }
    // The last bytes, short of a block, attempt by attempt.
    if (count - base < blockLength) return attemptsOneByOne<K>(bytes, count, start);
    size_t skipped = start - base;  // 0 to 3: bytes of the attempt made above
    uint64_t e136 = K::blockMask(bytes + base, markerLead) & (allBits << skipped);
    uint64_t e53 = K::blockMask(bytes + base, markerSecond);
    // Most blocks: no 136 is followed by 136 or 53 or among the last three
    // bytes, so each attempt fails on the byte after its 136.
    if ((e136 & (e136 | e53) >> 1) == 0 && e136 >> 61 == 0) {
      start = base + blockLength;
      continue;
    }
    uint64_t rest = e136 & (e136 - 1);
    if ((rest & (rest - 1)) == 0) {  // at most two 136s
      if (!attemptsFrom136s(bytes, count, base, e136, start, end)) return end;
      if (start < base + blockLength) start = base + blockLength;
      continue;
    }
    // Dense blocks: in groups while a whole group is at hand and the bytes
    // do not repeat, else a block to a group.
    DenseEnd run = {};
    bool grouped = false;
    if constexpr (K::Lanes::lanes > 1) {
      grouped = count - base >= K::Lanes::lanes * blockLength &&
                (base < 3 * blockLength ||
                 !sameBytes<K>(bytes + base, bytes + base - 3 * blockLength, blockLength));
      if (grouped) {
        if constexpr (filtered && requires { K::filtered(bytes, count, base, skipped); }) {
          run = K::filtered(bytes, count, base, skipped);
        } else {
          run = K::groups(bytes, count, base, skipped);
        }
      }
    }
    if (!grouped) run = denseGroups<K, WordLanes>(bytes, count, base, skipped);
    if (run.found) return {true, run.at};
    start = run.at;
    base = run.base - blockLength;  // the loop steps to run.base
  }
}

}  // namespace blockscan
