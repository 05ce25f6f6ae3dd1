// The marker scan over bytes at hand, resolved 64 bytes at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "extract/marker_blocks_steps.h"

// Makes the attempts of the byte-by-byte scan over bytes[0, count), the
// first attempt starting at bytes[0]: a byte other than 136 is an attempt of
// one byte; an attempt that starts with 136 ends at the first byte that does
// not match (that byte is taken and never compared again) or with the whole
// marker. Stops at the first marker; an attempt that runs past count is
// left untaken, for the reads to make. Defined in marker_blocks_x86.cpp
// where the x86 kernels are built, else in marker_blocks.cpp.
MarkerBlocksEnd scanMarkerBlocks(const uint8_t* bytes, size_t count);
