// The block scan with the kernel the processor has: the build's kernels by
// name, the processor's features, and the choice, a plain function of them,
// so that the tests and the benchmarks can run and name each kernel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "extract/marker_blocks.h"

// The block scan (marker_blocks.h) with the kernel in use.
MarkerBlocksEnd scanMarkerBlocks(const uint8_t* bytes, size_t count);

#ifndef WEXAIMGR_DOS
// Each kernel of the build, best first: its name, the processor features
// it needs, its scan.
struct BlockKernel {
  const char* name;
  unsigned needs;
  MarkerBlocksEnd (*scan)(const uint8_t* bytes, size_t count);
};
extern const BlockKernel blockKernels[];
extern const unsigned blockKernelCount;

// The processor's features, from the words of cpuid and xgetbv (none off
// x86).
constexpr unsigned hasSse2 = 1, hasAvx2 = 2, hasAvx512 = 4;
struct ProcessorWords {
  unsigned maxLeaf, leaf1c, leaf1d, leaf7b, leaf7c;  // cpuid: leaf and register
  unsigned xcr0;                                     // the registers the system saves
};
unsigned featuresOf(const ProcessorWords& words);
unsigned processorFeatures();

// The first kernel whose needs are among features; the one the scan runs,
// chosen at its first call, or as set.
unsigned chooseBlockKernel(unsigned features);
void useBlockKernel(unsigned index);
const BlockKernel& blockKernelInUse();
#endif
