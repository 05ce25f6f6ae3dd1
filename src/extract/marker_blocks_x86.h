// The block scan's x86 kernels: SSE2 on every x86-64, AVX2 and AVX-512
// where the processor has them, chosen once at run time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "extract/marker_blocks.h"

// The 16-bit DOS program has no 64-bit registers: each mask step there is
// several 32-bit ones, and the masks cost more than they save. It makes the
// attempts from each 136 that memchr finds instead.
#if defined(WEXAIMGR_DOS) && !defined(WEXAIMGR_MEMCHR_BLOCKS)
#define WEXAIMGR_MEMCHR_BLOCKS 1
#endif

#if defined(__SSE2__) && !defined(WEXAIMGR_MEMCHR_BLOCKS) && !defined(WEXAIMGR_PORTABLE_BLOCKS)
#define WEXAIMGR_X86_BLOCKS 1
#if defined(__x86_64__) && !defined(WEXAIMGR_BASELINE_BLOCKS)
#define WEXAIMGR_AVX2_BLOCKS 1
// Not on Windows, whose compiler keeps the stack aligned for no vector of
// 64 bytes.
#if !defined(_WIN32) && !defined(WEXAIMGR_NO_AVX512_BLOCKS)
#define WEXAIMGR_AVX512_BLOCKS 1
#endif
#endif

// scanMarkerBlocks with the kernel this processor takes.
MarkerBlocksEnd scanMarkerBlocksX86(const uint8_t* bytes, size_t count);
#endif
