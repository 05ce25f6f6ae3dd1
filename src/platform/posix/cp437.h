// The code page 437 glyph of every byte, as the terminal is sent it.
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

// Writes the glyph's UTF-8 bytes (at most 3) to out and returns their number.
size_t glyphUtf8(uint8_t character, char* out);

}  // namespace host
