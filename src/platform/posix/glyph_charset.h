// The bytes that show each code page 437 glyph in the locale's character set.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// Chooses the character set glyphs are sent in (the locale's CODESET): UTF-8,
// or another through iconv, with a fixed ASCII stand-in for glyphs it lacks.
void setGlyphCharacterSet(const char* codeset);

// Writes the glyph's bytes in that character set (at most 8) to out and
// returns their number.
size_t glyphBytes(uint8_t character, char* out);

}  // namespace host
