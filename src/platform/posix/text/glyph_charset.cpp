// The bytes that show code page 437 glyphs on the terminal: the locale's,
// or a fixed ASCII stand-in where its set has none.
#include "platform/posix/text/glyph_charset.h"

#include "platform/posix/text/locale_text.h"

namespace platform::posix {

namespace {

// What shows a glyph the character set lacks: one fixed ASCII character.
constexpr char standIns[] =
    " oov***.#o#mfdd*><|!PS_|^v><L-^v"
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--24!<>"
    "###|++++++|+++++++++-++++++++-+++++++++++++#####"
    "aBGpSsutFTOd8fen=+><()/~o..vn2# ";
static_assert(sizeof standIns == 257, "one stand-in for every byte");

}  // namespace

size_t glyphBytes(uint8_t character, char* out) {
  size_t length = localeGlyphBytes(character, out);
  if (length != 0) return length;
  out[0] = standIns[character];
  return 1;
}

}  // namespace platform::posix
