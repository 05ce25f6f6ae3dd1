// One code page 437 character in another character set, through iconv from
// its glyph's UTF-8: what the screen's glyphs and the locale's text both
// make their tables of.
#pragma once

#include <iconv.h>

#include <cstdint>

namespace host {

// The bytes of the code page 437 character in the set that converter takes
// UTF-8 to (iconv_open(set, "UTF-8")), written to bytes; their number, or 0
// with bytes untouched where the set has no such character.
uint8_t convertedGlyph(iconv_t converter, uint8_t character, char (&bytes)[8]);

}  // namespace host
