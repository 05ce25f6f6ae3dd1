// The block scan's NEON kernel, for 64-bit ARM (every AArch64 processor
// has NEON): the primitives of marker_blocks.h over 16-byte vectors, and
// two blocks to a group, one in each 64-bit lane.
#include "extract/marker_blocks.h"

#ifdef WEXAIMGR_NEON_BLOCKS

#include <arm_neon.h>

namespace {

using namespace blockscan;

// Bit i of byte i % 8: the compares' bytes kept where a block's mask
// gathers them.
alignas(16) constexpr uint8_t bitOfByte[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                               1, 2, 4, 8, 16, 32, 64, 128};

struct NeonKernel {
  using Bytes = Bits<uint8x16_t>;
  static Bytes load(const uint8_t* b) { return {vld1q_u8(b)}; }
  static Bytes equal(Bytes x, uint8_t value) { return {vceqq_u8(x.v, vdupq_n_u8(value))}; }
  // NEON has no byte mask move: the bits of each half are added up.
  static unsigned bitsOf(Bytes x) {
    uint8x16_t bits = vandq_u8(x.v, vld1q_u8(bitOfByte));
    return unsigned(vaddv_u8(vget_low_u8(bits))) | unsigned(vaddv_u8(vget_high_u8(bits))) << 8;
  }
  static bool isZero(Bytes x) { return vmaxvq_u32(vreinterpretq_u32_u8(x.v)) == 0; }
  // The four compares' bits added pairwise three times: byte i of the
  // sum holds the bits of bytes 8i to 8i + 7.
  static uint64_t blockMask(const uint8_t* bytes, uint8_t value) {
    const uint8x16_t bits = vld1q_u8(bitOfByte), v = vdupq_n_u8(value);
    uint8x16_t m0 = vandq_u8(vceqq_u8(vld1q_u8(bytes), v), bits);
    uint8x16_t m1 = vandq_u8(vceqq_u8(vld1q_u8(bytes + 16), v), bits);
    uint8x16_t m2 = vandq_u8(vceqq_u8(vld1q_u8(bytes + 32), v), bits);
    uint8x16_t m3 = vandq_u8(vceqq_u8(vld1q_u8(bytes + 48), v), bits);
    uint8x16_t sum = vpaddq_u8(vpaddq_u8(m0, m1), vpaddq_u8(m2, m3));
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(sum, sum)), 0);
  }
  static constexpr size_t stretch = 2 * blockLength;
  static unsigned plainBits(const uint8_t* b) { return plainBitsOf<NeonKernel>(b); }
  struct Lanes {
    using Vector = Bits<uint64x2_t>;
    static constexpr unsigned lanes = 2;
    static Vector fromBefore(Vector a, uint64_t last) {
      return {vextq_u64(vdupq_n_u64(last), a.v, 1)};
    }
    static Vector fromAfter(Vector a) { return {vextq_u64(a.v, vdupq_n_u64(0), 1)}; }
    // Six shifts: the carry-less multiply (PMULL) is an optional part.
    static Vector runningParity(Vector a) { return prefixXor(a); }
    static unsigned highBits(Vector a) {
      return unsigned(vgetq_lane_u64(a.v, 0) >> 63) | unsigned(vgetq_lane_u64(a.v, 1) >> 63) << 1;
    }
    static unsigned nonzeroLanes(Vector a) {
      return unsigned(vgetq_lane_u64(a.v, 0) != 0) | unsigned(vgetq_lane_u64(a.v, 1) != 0) << 1;
    }
    static Vector lanesOf(unsigned bits) {
      uint64x2_t lane = vcombine_u64(vcreate_u64(1), vcreate_u64(2));
      return {vtstq_u64(lane, vdupq_n_u64(bits))};
    }
    static uint64_t lastLane(Vector a) { return vgetq_lane_u64(a.v, 1); }
  };
  [[gnu::noinline]] static DenseEnd groups(const uint8_t* bytes, size_t count, size_t base,
                                           size_t skipped) {
    return denseGroups<NeonKernel, Lanes>(bytes, count, base, skipped);
  }
  [[gnu::noinline]] static DenseEnd filtered(const uint8_t* bytes, size_t count, size_t base,
                                             size_t skipped) {
    return filteredGroups<NeonKernel>(bytes, count, base, skipped);
  }
  [[gnu::noinline]] static MarkerBlocksEnd unfiltered(const uint8_t* bytes, size_t count) {
    return scanWith<NeonKernel, false>(bytes, count);
  }
};

}  // namespace

MarkerBlocksEnd scanNeonBlocks(const uint8_t* bytes, size_t count) {
  return scanWith<NeonKernel>(bytes, count);
}

#endif
