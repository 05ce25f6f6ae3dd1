// The code page 437 glyph of every byte, control codes included, as a
// Unicode code point or as UTF-8, and the byte a typed character stands for.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::glyphs {

uint16_t codePoint(uint8_t character);

// Writes the glyph's UTF-8 bytes (at most 3) to out and returns their number.
size_t utf8(uint8_t character, char* out);

// The code page 437 character of a typed Unicode character: code points below
// 128 are themselves, others the byte whose glyph they are; false when code
// page 437 has none.
bool characterOf(uint32_t point, uint8_t& character);

}  // namespace platform::glyphs
