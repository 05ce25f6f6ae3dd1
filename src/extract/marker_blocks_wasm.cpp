// The block scan's WebAssembly SIMD kernel, for the page built with
// -msimd128: the primitives of marker_blocks.h over 16-byte vectors, and
// four blocks to a group, one in each 64-bit lane of a pair of vectors. A
// browser without SIMD gets the page's portable build.
#include "extract/marker_blocks.h"

#ifdef WEXAIMGR_WASM_BLOCKS

#include <wasm_simd128.h>

namespace {

using namespace blockscan;

// A group's lanes, unsigned for the shifts.
typedef uint64_t Words4 __attribute__((vector_size(32)));

struct WasmKernel {
  using Bytes = Bits<v128_t>;
  static Bytes load(const uint8_t* b) { return {wasm_v128_load(b)}; }
  static Bytes equal(Bytes x, uint8_t value) {
    return {wasm_i8x16_eq(x.v, wasm_i8x16_splat(int8_t(value)))};
  }
  static unsigned bitsOf(Bytes x) { return unsigned(wasm_i8x16_bitmask(x.v)); }
  static bool isZero(Bytes x) { return !wasm_v128_any_true(x.v); }
  static uint64_t blockMask(const uint8_t* b, uint8_t v) { return bytesMask<WasmKernel>(b, v); }
  // Under node a plain test of 512 bytes runs 40% faster than of 128, a
  // loop of 32 bytes a step against a body unrolled whole.
  static constexpr size_t stretch = 8 * blockLength;
  static unsigned plainBits(const uint8_t* b) { return plainBitsOf<WasmKernel>(b); }
  // The first 136 from bytes[from] on, count when none: Emscripten's memchr
  // goes a byte at a time, this 64 bytes to a test; in a function of its
  // own, which node builds faster (89 GB/s against 65) than within the scan.
  [[gnu::noinline]] static size_t find136(const uint8_t* bytes, size_t from, size_t count) {
    size_t at = from;
    for (; at < count && count - at >= blockLength; at += blockLength) {
      v128_t m0 = equal(load(bytes + at), markerLead).v,
             m1 = equal(load(bytes + at + 16), markerLead).v,
             m2 = equal(load(bytes + at + 32), markerLead).v,
             m3 = equal(load(bytes + at + 48), markerLead).v;
      if (wasm_v128_any_true(wasm_v128_or(wasm_v128_or(m0, m1), wasm_v128_or(m2, m3)))) {
        uint64_t mask = uint64_t(wasm_i8x16_bitmask(m0)) | uint64_t(wasm_i8x16_bitmask(m1)) << 16 |
                        uint64_t(wasm_i8x16_bitmask(m2)) << 32 |
                        uint64_t(wasm_i8x16_bitmask(m3)) << 48;
        return at + unsigned(__builtin_ctzll(mask));
      }
    }
    for (; at < count && count - at >= 16; at += 16) {
      unsigned mask = bitsOf(equal(load(bytes + at), markerLead));
      if (mask != 0) return at + unsigned(__builtin_ctz(mask));
    }
    while (at < count && bytes[at] != markerLead)
      ++at;
    return at < count ? at : count;
  }
  // Four blocks to a group, as the AVX2 kernel has: each step on two
  // 16-byte vectors, the group's scalar steps shared by twice the blocks.
  struct Lanes {
    using Vector = Bits<Words4>;
    static constexpr unsigned lanes = 4;
    static v128_t low(Vector a) { return v128_t(__builtin_shufflevector(a.v, a.v, 0, 1)); }
    static v128_t high(Vector a) { return v128_t(__builtin_shufflevector(a.v, a.v, 2, 3)); }
    static Vector fromBefore(Vector a, uint64_t last) {
      return {__builtin_shufflevector(a.v, Words4{last, last, last, last}, 4, 0, 1, 2)};
    }
    static Vector fromAfter(Vector a) {
      return {__builtin_shufflevector(a.v, Words4{}, 1, 2, 3, 4)};
    }
    static Vector runningParity(Vector a) { return prefixXor(a); }
    static unsigned highBits(Vector a) {
      return unsigned(wasm_i64x2_bitmask(low(a))) | unsigned(wasm_i64x2_bitmask(high(a))) << 2;
    }
    static unsigned nonzeroLanes(Vector a) {
      Vector zero = {Words4(a.v == 0)};
      return ~highBits(zero) & 0xF;
    }
    static Vector lanesOf(unsigned bits) {
      return {Words4((Words4{1, 2, 4, 8} & bits) == Words4{1, 2, 4, 8})};
    }
    static uint64_t lastLane(Vector a) { return a.v[3]; }
  };
  [[gnu::noinline]] static DenseEnd groups(const uint8_t* bytes, size_t count, size_t base,
                                           size_t skipped) {
    return denseGroups<WasmKernel, Lanes>(bytes, count, base, skipped);
  }
  [[gnu::noinline]] static DenseEnd filtered(const uint8_t* bytes, size_t count, size_t base,
                                             size_t skipped) {
    return filteredGroups<WasmKernel>(bytes, count, base, skipped);
  }
  [[gnu::noinline]] static MarkerBlocksEnd unfiltered(const uint8_t* bytes, size_t count) {
    return scanWith<WasmKernel, false>(bytes, count);
  }
};

}  // namespace

MarkerBlocksEnd scanWasmBlocks(const uint8_t* bytes, size_t count) {
  return scanWith<WasmKernel>(bytes, count);
}

#endif
