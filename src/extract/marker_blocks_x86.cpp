// The block scan's x86 kernels: the primitives of marker_blocks.h in
// SSE2, AVX2 and AVX-512.
// GCC 12 warns of the undefined vector that some AVX-512 intrinsics pass
// for the lanes they leave alone (none here), and of vectors passed by
// another convention between the steps and the kernels' functions (every
// such call is inlined into a function built for the kernel's extension).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wpsabi"
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "extract/marker_blocks.h"

#ifdef WEXAIMGR_X86_BLOCKS

#include <emmintrin.h>
#ifdef WEXAIMGR_AVX2_BLOCKS
#include <immintrin.h>
#endif

// The vectors, as the intrinsics' types but for their aliasing, which a
// template argument loses; and a group's lanes, unsigned for the shifts.
typedef long long Bytes16 __attribute__((vector_size(16)));
typedef long long Bytes32 __attribute__((vector_size(32)));
typedef long long Bytes64 __attribute__((vector_size(64)));
typedef uint64_t Words4 __attribute__((vector_size(32)));
typedef uint64_t Words8 __attribute__((vector_size(64)));
#define WEXAIMGR_AVX2 gnu::target("avx2,pclmul")
#define WEXAIMGR_AVX512 \
  gnu::target("avx2,pclmul,avx512f,avx512bw,avx512dq,avx512vbmi2,gfni,vpclmulqdq")

#ifdef WEXAIMGR_AVX512_BLOCKS
// The lanes' shifts across blocks in one instruction each, found for the
// steps' up and down by their argument's namespace.
namespace blockscan {
template <unsigned n>
[[WEXAIMGR_AVX512]] Bits<Words8> up(Bits<Words8> x, Bits<Words8> before) {
  return {(Words8)_mm512_shldi_epi64((__m512i)x.v, (__m512i)before.v, n)};
}
template <unsigned n>
[[WEXAIMGR_AVX512]] Bits<Words8> down(Bits<Words8> x, Bits<Words8> after) {
  return {(Words8)_mm512_shrdi_epi64((__m512i)x.v, (__m512i)after.v, n)};
}
}  // namespace blockscan
#endif

namespace {

using namespace blockscan;

// 16 bytes to a compare; a block to a group.
struct Sse2Kernel {
  using Bytes = Bits<Bytes16>;
  static Bytes load(const uint8_t* b) { return {_mm_loadu_si128((const __m128i*)b)}; }
  static Bytes equal(Bytes x, uint8_t value) {
    return {_mm_cmpeq_epi8(x.v, _mm_set1_epi8(char(value)))};
  }
  static unsigned bitsOf(Bytes x) { return unsigned(_mm_movemask_epi8(x.v)); }
  static bool isZero(Bytes x) { return bitsOf(equal(x, 0)) == 0xFFFF; }
  static uint64_t blockMask(const uint8_t* b, uint8_t v) { return bytesMask<Sse2Kernel>(b, v); }
  static constexpr size_t stretch = 2 * blockLength;
  static unsigned plainBits(const uint8_t* b) { return plainBitsOf<Sse2Kernel>(b); }
  using Lanes = WordLanes;
};

#ifdef WEXAIMGR_AVX2_BLOCKS

// 32 bytes to a compare; four blocks to a group, in the four 64-bit lanes
// of a vector.
struct Avx2Kernel {
  using Bytes = Bits<Bytes32>;
  [[WEXAIMGR_AVX2]] static Bytes load(const uint8_t* b) {
    return {_mm256_loadu_si256((const __m256i*)b)};
  }
  [[WEXAIMGR_AVX2]] static Bytes equal(Bytes x, uint8_t value) {
    return {_mm256_cmpeq_epi8(x.v, _mm256_set1_epi8(char(value)))};
  }
  [[WEXAIMGR_AVX2]] static unsigned bitsOf(Bytes x) { return unsigned(_mm256_movemask_epi8(x.v)); }
  [[WEXAIMGR_AVX2]] static bool isZero(Bytes x) { return _mm256_testz_si256(x.v, x.v) != 0; }
  [[WEXAIMGR_AVX2]] static uint64_t blockMask(const uint8_t* bytes, uint8_t value) {
    uint64_t mask = bytesMask<Avx2Kernel>(bytes, value);
    __asm__("" : "+r"(mask));  // GCC would build a group's masks in vectors, slowly
    return mask;
  }
  static constexpr size_t stretch = 2 * blockLength;
  [[WEXAIMGR_AVX2]] static unsigned plainBits(const uint8_t* b) {
    return plainBitsOf<Avx2Kernel>(b);
  }
  struct Lanes {
    using Vector = Bits<Words4>;
    static constexpr unsigned lanes = 4;
    [[WEXAIMGR_AVX2]] static __m256i raw(Vector a) { return (__m256i)a.v; }
    [[WEXAIMGR_AVX2]] static Vector fromBefore(Vector a, uint64_t last) {
      return {(Words4)_mm256_blend_epi32(_mm256_permute4x64_epi64(raw(a), 0x90),
                                         _mm256_set1_epi64x(int64_t(last)), 0x03)};
    }
    [[WEXAIMGR_AVX2]] static Vector fromAfter(Vector a) {
      return {(Words4)_mm256_blend_epi32(_mm256_permute4x64_epi64(raw(a), 0x39),
                                         _mm256_setzero_si256(), 0xC0)};
    }
    // Six shifts: a carry-less multiply on 256 bits needs more than AVX2.
    [[WEXAIMGR_AVX2]] static Vector runningParity(Vector a) { return prefixXor(a); }
    [[WEXAIMGR_AVX2]] static unsigned highBits(Vector a) {
      return _mm256_movemask_pd((__m256d)a.v);
    }
    [[WEXAIMGR_AVX2]] static unsigned nonzeroLanes(Vector a) {
      return ~unsigned(_mm256_movemask_pd((__m256d)(a.v == 0))) & 0xF;
    }
    [[WEXAIMGR_AVX2]] static Vector lanesOf(unsigned bits) {
      return {(Words4)((Words4{1, 2, 4, 8} & bits) == Words4{1, 2, 4, 8})};
    }
    [[WEXAIMGR_AVX2]] static uint64_t lastLane(Vector a) { return a.v[3]; }
  };
  [[WEXAIMGR_AVX2, gnu::noinline]] static DenseEnd groups(const uint8_t* bytes, size_t count,
                                                          size_t base, size_t skipped) {
    return denseGroups<Avx2Kernel, Lanes>(bytes, count, base, skipped);
  }
  [[WEXAIMGR_AVX2, gnu::noinline]] static DenseEnd filtered(const uint8_t* bytes, size_t count,
                                                            size_t base, size_t skipped) {
    return filteredGroups<Avx2Kernel>(bytes, count, base, skipped);
  }
  [[WEXAIMGR_AVX2, gnu::noinline]] static MarkerBlocksEnd unfiltered(const uint8_t* bytes,
                                                                     size_t count) {
    return scanWith<Avx2Kernel, false>(bytes, count);
  }
};

#ifdef WEXAIMGR_AVX512_BLOCKS

// A whole block to a compare, its mask straight from the compare; eight
// blocks to a group.
struct Avx512Kernel {
  using Bytes = Bits<Bytes64>;
  [[WEXAIMGR_AVX512]] static Bytes load(const uint8_t* at) { return {_mm512_loadu_si512(at)}; }
  [[WEXAIMGR_AVX512]] static bool isZero(Bytes x) { return _mm512_test_epi64_mask(x.v, x.v) == 0; }
  [[WEXAIMGR_AVX512]] static uint64_t blockMask(const uint8_t* bytes, uint8_t value) {
    __m512i x = load(bytes).v;
    return value == 0 ? _mm512_testn_epi8_mask(x, x)
                      : _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8(char(value)));
  }
  // 512 bytes at a time, the byte after each byte mapped to A x + b over
  // GF(2): bit i of A x is the parity of x's bits in row i of A (byte 7 - i
  // of the matrix). Each row holds an even number of the bits of 53 ^ 136
  // and the seven are independent, so 53 and 136, and no other byte, map to
  // b ^ b = 0; (x ^ 136) | mapped is 0 where 136 is followed by either. The
  // test tells nothing of stretches without a 136, which it passes at about
  // memchr's speed.
  static constexpr uint64_t matrix = 0x0240050911218100;
  static constexpr uint8_t image = 0x48;  // b: A times 53, and 136
  static constexpr size_t stretch = 8 * blockLength;
  [[WEXAIMGR_AVX512]] static unsigned plainBits(const uint8_t* bytes) {
    const __m512i v136 = _mm512_set1_epi8(char(markerLead)),
                  map = _mm512_set1_epi64(int64_t(matrix));
    __m512i least = _mm512_set1_epi8(-1);
    for (unsigned i = 0; i < stretch; i += blockLength) {
      __m512i mapped = _mm512_gf2p8affine_epi64_epi8(load(bytes + i + 1).v, map, image);
      least =
          _mm512_min_epu8(least, _mm512_ternarylogic_epi32(load(bytes + i).v, v136, mapped, 0xBE));
    }
    return unsigned(_mm512_test_epi8_mask(least, least) == allBits) * plainBit;
  }
  struct Lanes {
    using Vector = Bits<Words8>;
    static constexpr unsigned lanes = 8;
    [[WEXAIMGR_AVX512]] static __m512i raw(Vector a) { return (__m512i)a.v; }
    [[WEXAIMGR_AVX512]] static Vector fromBefore(Vector a, uint64_t last) {
      return {(Words8)_mm512_alignr_epi64(raw(a), _mm512_set1_epi64(int64_t(last)), 7)};
    }
    [[WEXAIMGR_AVX512]] static Vector fromAfter(Vector a) {
      return {(Words8)_mm512_alignr_epi64(_mm512_setzero_si512(), raw(a), 1)};
    }
    // A carry-less multiply by all ones, two lanes of each four at a time.
    [[WEXAIMGR_AVX512]] static Vector runningParity(Vector a) {
      const __m512i ones = _mm512_set1_epi64(-1);
      return {(Words8)_mm512_unpacklo_epi64(_mm512_clmulepi64_epi128(raw(a), ones, 0x00),
                                            _mm512_clmulepi64_epi128(raw(a), ones, 0x01))};
    }
    [[WEXAIMGR_AVX512]] static unsigned highBits(Vector a) {
      return _cvtmask8_u32(_mm512_movepi64_mask(raw(a)));
    }
    [[WEXAIMGR_AVX512]] static unsigned nonzeroLanes(Vector a) {
      return _cvtmask8_u32(_mm512_test_epi64_mask(raw(a), raw(a)));
    }
    [[WEXAIMGR_AVX512]] static Vector lanesOf(unsigned bits) {
      return {(Words8)_mm512_movm_epi64(_cvtu32_mask8(bits))};
    }
    [[WEXAIMGR_AVX512]] static uint64_t lastLane(Vector a) { return a.v[7]; }
  };
  [[WEXAIMGR_AVX512, gnu::noinline]] static DenseEnd groups(const uint8_t* bytes, size_t count,
                                                            size_t base, size_t skipped) {
    return denseGroups<Avx512Kernel, Lanes>(bytes, count, base, skipped);
  }
  // The 16-bit words from even bytes and from odd: (88 35 ^ a word) | the
  // word two bytes on, in one instruction, is 0 just where a marker starts,
  // and the least of them 0 where one does.
  [[WEXAIMGR_AVX512]] static bool markerFree(const uint8_t* bytes) {
    const __m512i lead = _mm512_set1_epi16(int16_t(markerLead | markerSecond << 8));
    __m512i least = _mm512_set1_epi16(-1);
    for (unsigned i = 0; i < filterLength; i += blockLength) {
      __m512i even =
                  _mm512_ternarylogic_epi32(load(bytes + i).v, lead, load(bytes + i + 2).v, 0xBE),
              odd = _mm512_ternarylogic_epi32(load(bytes + i + 1).v, lead, load(bytes + i + 3).v,
                                              0xBE);
      least = _mm512_min_epu16(least, _mm512_min_epu16(even, odd));
    }
    return _mm512_test_epi16_mask(least, least) == 0xFFFFFFFFu;
  }
  [[WEXAIMGR_AVX512, gnu::noinline]] static DenseEnd filtered(const uint8_t* bytes, size_t count,
                                                              size_t base, size_t skipped) {
    return filteredGroups<Avx512Kernel>(bytes, count, base, skipped);
  }
  [[WEXAIMGR_AVX512, gnu::noinline]] static MarkerBlocksEnd unfiltered(const uint8_t* bytes,
                                                                       size_t count) {
    return scanWith<Avx512Kernel, false>(bytes, count);
  }
};

#endif
#endif

}  // namespace

// The scans at a 64-byte boundary: where their loops fall otherwise moves
// with the code before them, and with it their speed on bytes that repeat.
#ifdef WEXAIMGR_AVX512_BLOCKS
[[WEXAIMGR_AVX512, gnu::aligned(64)]] MarkerBlocksEnd scanAvx512Blocks(const uint8_t* bytes,
                                                                       size_t count) {
  return scanWith<Avx512Kernel>(bytes, count);
}
#endif

#ifdef WEXAIMGR_AVX2_BLOCKS
[[WEXAIMGR_AVX2, gnu::aligned(64)]] MarkerBlocksEnd scanAvx2Blocks(const uint8_t* bytes,
                                                                   size_t count) {
  return scanWith<Avx2Kernel>(bytes, count);
}
#endif

MarkerBlocksEnd scanSse2Blocks(const uint8_t* bytes, size_t count) {
  return scanWith<Sse2Kernel>(bytes, count);
}

#endif

#pragma GCC diagnostic pop
