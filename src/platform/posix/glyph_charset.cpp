// The bytes that show code page 437 glyphs in the locale's character set:
// UTF-8 as it is, another character set through iconv.
#include "platform/posix/glyph_charset.h"

#include <iconv.h>

#include <cstring>

#include "platform/glyphs/cp437.h"
#include "platform/posix/iconv_glyphs.h"

namespace host {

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

// The bytes of every glyph as the terminal is sent them.
struct GlyphBytes {
  char bytes[8];
  uint8_t length;
};
GlyphBytes localGlyphs[256];
bool utf8Glyphs = true;

}  // namespace

void setGlyphCharacterSet(const char* codeset) {
  utf8Glyphs =
      codeset == nullptr || std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0;
  if (utf8Glyphs) return;
  iconv_t converter = iconv_open(codeset, "UTF-8");
  for (int c = 0; c < 256; ++c) {
    GlyphBytes& glyph = localGlyphs[c];
    glyph.bytes[0] = standIns[c];
    glyph.length = 1;
    if (converter == iconv_t(-1)) continue;
    uint8_t length = convertedGlyph(converter, uint8_t(c), glyph.bytes);
    if (length != 0) glyph.length = length;
  }
  if (converter != iconv_t(-1)) iconv_close(converter);
}

size_t glyphBytes(uint8_t character, char* out) {
  if (utf8Glyphs) return glyphs::utf8(character, out);
  const GlyphBytes& glyph = localGlyphs[character];
  std::memcpy(out, glyph.bytes, glyph.length);
  return glyph.length;
}

}  // namespace host
