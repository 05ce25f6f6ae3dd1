/*
 * Turns a character into its glyph's UTF-8 and runs that through iconv into a local buffer, copied
 * out only once every step has succeeded.
 */
#include "platform/posix/iconv_glyphs.h"

#include <cstring>

#include "platform/glyphs/cp437.h"

namespace host {

uint8_t convertedGlyph(iconv_t converter, uint8_t character, char (&bytes)[8]) {
  char utf8[4];
  size_t utf8Length = glyphs::utf8(character, utf8);
  char converted[sizeof bytes];
  char* in = utf8;
  char* out = converted;
  size_t inLeft = utf8Length, outLeft = sizeof converted;
  // Clears shift state left by an earlier character or a failed conversion.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  // The call without input appends the return to the initial shift state, so a stateful set's
  // bytes stand alone.
  if (iconv(converter, &in, &inLeft, &out, &outLeft) == size_t(-1) || inLeft != 0 ||
      iconv(converter, nullptr, nullptr, &out, &outLeft) == size_t(-1) || out == converted) {
    return 0;
  }
  uint8_t length = uint8_t(out - converted);
  std::memcpy(bytes, converted, length);
  return length;
}

}  // namespace host
