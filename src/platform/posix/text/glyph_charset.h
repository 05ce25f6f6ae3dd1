// The bytes that show each code page 437 glyph in the locale's character set.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::posix {

// Writes the glyph's bytes in the locale's character set (at most 8), or
// a fixed ASCII stand-in where it has none, to out and returns their number.
size_t glyphBytes(uint8_t character, char* out);

}  // namespace platform::posix
