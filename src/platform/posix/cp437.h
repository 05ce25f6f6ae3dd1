// The code page 437 glyph of every byte, sent to a terminal as UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// Writes the glyph's UTF-8 bytes (at most 3) to out and returns their number.
size_t glyphUtf8(uint8_t character, char* out);

}  // namespace host
