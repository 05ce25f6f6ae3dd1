// The block scan's portable kernel, plain C++ over 64-bit words, eight
// bytes of a block to a word; the table of the build's kernels and the
// choice among them. The 16-bit DOS program makes the attempts from each
// 136 memchr finds, and has no other kernel.
#include "extract/marker_blocks.h"

#ifndef WEXAIMGR_DOS

namespace {

using namespace blockscan;

constexpr uint64_t lowBits = 0x0101010101010101ull, highBits = 0x8080808080808080ull;

struct WordKernel {
  using Bytes = Bits<uint64_t>;  // eight bytes, the first in the low bits
  static Bytes load(const uint8_t* bytes) {
    uint64_t word;
    __builtin_memcpy(&word, bytes, sizeof word);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return {word};
  }
  // The high bit of each byte that equals value.
  static Bytes equal(Bytes word, uint8_t value) {
    uint64_t x = word.v ^ (lowBits * value);
    return {~(((x & ~highBits) + ~highBits) | x) & highBits};
  }
  // The high bits of the eight bytes gathered into bits 0 to 7.
  static unsigned bitsOf(Bytes high) {
    return unsigned(((high.v >> 7) * 0x0102040810204080ull) >> 56);
  }
  static bool isZero(Bytes x) {
    return x.v == 0;
  }
  static uint64_t blockMask(const uint8_t* b, uint8_t v) {
    return bytesMask<WordKernel>(b, v);
  }
  static constexpr size_t stretch = 2 * blockLength;
  static unsigned plainBits(const uint8_t* b) {
    return plainBitsOf<WordKernel>(b);
  }
  using Lanes = WordLanes;
};

const BlockKernel* inUse = nullptr;

}  // namespace

MarkerBlocksEnd scanPortableBlocks(const uint8_t* bytes, size_t count) {
  return scanWith<WordKernel>(bytes, count);
}

MarkerBlocksEnd scanMemchrBlocks(const uint8_t* bytes, size_t count) {
  return attemptsOneByOne(bytes, count, 0);
}

// A kernel joins with one line here, behind the macro that builds it.
const BlockKernel blockKernels[] = {
#ifdef WEXAIMGR_MEMCHR_BLOCKS  // the build that stands for the DOS program's
    {"memchr", 0, scanMemchrBlocks},
#endif
#ifdef WEXAIMGR_AVX512_BLOCKS
    {"avx512", hasSse2 | hasAvx2 | hasAvx512, scanAvx512Blocks},
#endif
#ifdef WEXAIMGR_AVX2_BLOCKS
    {"avx2", hasSse2 | hasAvx2, scanAvx2Blocks},
#endif
#ifdef WEXAIMGR_X86_BLOCKS
    {"sse2", hasSse2, scanSse2Blocks},
#endif
    {"portable", 0, scanPortableBlocks},
#ifndef WEXAIMGR_MEMCHR_BLOCKS
    {"memchr", 0, scanMemchrBlocks},
#endif
};
const unsigned blockKernelCount = sizeof blockKernels / sizeof blockKernels[0];

// cpuid leaf 1: SSE2 (edx 26), OSXSAVE (ecx 27), AVX (ecx 28), PCLMULQDQ
// (ecx 1); leaf 7: AVX2 (ebx 5), AVX-512 F, DQ, BW (ebx 16, 17, 30) and
// VBMI2, GFNI, VPCLMULQDQ (ecx 6, 8, 10); the system saves the vector
// registers' low halves, high halves (xcr0 bits 1, 2) and AVX-512's
// (bits 5 to 7).
unsigned featuresOf(const ProcessorWords& w) {
  constexpr unsigned avx = 1u << 27 | 1u << 28 | 1u << 1, b512 = 1u << 16 | 1u << 17 | 1u << 30,
                     c512 = 1u << 6 | 1u << 8 | 1u << 10;
  unsigned features = (w.leaf1d >> 26 & 1) * hasSse2;
  if (w.maxLeaf < 7 || (w.leaf1c & avx) != avx || (w.xcr0 & 0x06) != 0x06) return features;
  if ((w.leaf7b & 1u << 5) != 0) features |= hasAvx2;
  if ((w.leaf7b & b512) == b512 && (w.leaf7c & c512) == c512 && (w.xcr0 & 0xE0) == 0xE0)
    features |= hasAvx512;
  return features;
}

#ifndef WEXAIMGR_X86_BLOCKS
unsigned processorFeatures() {
  return 0;
}
#endif

unsigned chooseBlockKernel(unsigned features) {
  unsigned index = 0;
  while ((blockKernels[index].needs & ~features) != 0)
    ++index;
  return index;
}

void useBlockKernel(unsigned index) {
  inUse = &blockKernels[index];
}

// Chosen at the first scan: one thread runs the core.
const BlockKernel& blockKernelInUse() {
  if (inUse == nullptr) useBlockKernel(chooseBlockKernel(processorFeatures()));
  return *inUse;
}

MarkerBlocksEnd scanMarkerBlocks(const uint8_t* bytes, size_t count) {
  return blockKernelInUse().scan(bytes, count);
}

#else

MarkerBlocksEnd scanMarkerBlocks(const uint8_t* bytes, size_t count) {
  return blockscan::attemptsOneByOne(bytes, count, 0);
}

#endif
