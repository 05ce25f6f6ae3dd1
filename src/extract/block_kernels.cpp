#include "extract/block_kernels.h"

#ifndef WEXAIMGR_DOS

#ifdef WEXAIMGR_X86_BLOCKS
#include <cpuid.h>
#endif

// A kernel joins with one line here, behind the macro that builds it, and
// with what it needs of processorFeatures().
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
#ifdef WEXAIMGR_NEON_BLOCKS
    {"neon", 0, scanNeonBlocks},
#endif
#ifdef WEXAIMGR_WASM_BLOCKS
    {"wasm", 0, scanWasmBlocks},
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

// Asked of cpuid itself: the compiler's own check asks a dozen questions at
// every start, each of them slow in a virtual machine.
unsigned processorFeatures() {
  ProcessorWords w = {};
#ifdef WEXAIMGR_X86_BLOCKS
  unsigned a = 0, b = 0, d = 0;
  w.maxLeaf = __get_cpuid_max(0, nullptr);
  if (w.maxLeaf >= 1) __cpuid(1, a, b, w.leaf1c, w.leaf1d);
  if (w.maxLeaf >= 7) __cpuid_count(7, 0, a, w.leaf7b, w.leaf7c, d);
  if ((w.leaf1c & 1u << 27) != 0)  // OSXSAVE: the system answers xgetbv
    __asm__("xgetbv" : "=a"(w.xcr0), "=d"(d) : "c"(0));
#endif
  return featuresOf(w);
}

unsigned chooseBlockKernel(unsigned features) {
  unsigned index = 0;
  while ((blockKernels[index].needs & ~features) != 0)
    ++index;
  return index;
}

namespace {
const BlockKernel* inUse = nullptr;
}

void useBlockKernel(unsigned index) {
  inUse = &blockKernels[index];
}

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
