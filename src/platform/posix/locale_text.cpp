// Text between the locale's character set and code page 437, through iconv:
// in, each character as its Unicode code point and then the code page 437
// code of that glyph; out, each code above 127 as its glyph's bytes in the
// locale's set, made once at start.
#include "platform/posix/locale_text.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "platform/glyphs/cp437.h"

namespace host {

namespace {

bool bytesPass = true;
iconv_t decoding = iconv_t(-1);  // the locale's set to UTF-32LE

// The locale's bytes of the code page 437 characters 128 to 255; length 0
// where the locale has none.
struct LocaleBytes {
  char bytes[8];
  uint8_t length;
};
LocaleBytes upperHalf[128];

bool isAsciiSet(const char* codeset) {
  static const char* const asciiNames[] = {"ANSI_X3.4-1968", "ASCII", "US-ASCII", "646"};
  for (const char* name : asciiNames) {
    if (std::strcmp(codeset, name) == 0) return true;
  }
  return false;
}

void forgetCharacterSet() {
  if (decoding != iconv_t(-1)) iconv_close(decoding);
  decoding = iconv_t(-1);
  bytesPass = true;
}

// Fills upperHalf from the glyphs' UTF-8 through iconv; false when iconv
// knows no way to the set.
bool makeUpperHalf(const char* codeset) {
  iconv_t encoding = iconv_open(codeset, "UTF-8");
  if (encoding == iconv_t(-1)) return false;
  for (unsigned c = 128; c < 256; ++c) {
    LocaleBytes& entry = upperHalf[c - 128];
    entry.length = 0;
    char utf8[4];
    size_t utf8Length = glyphs::utf8(uint8_t(c), utf8);
    char converted[sizeof entry.bytes];
    char* in = utf8;
    char* out = converted;
    size_t inLeft = utf8Length, outLeft = sizeof converted;
    iconv(encoding, nullptr, nullptr, nullptr, nullptr);
    if (iconv(encoding, &in, &inLeft, &out, &outLeft) != size_t(-1) && inLeft == 0 &&
        iconv(encoding, nullptr, nullptr, &out, &outLeft) != size_t(-1) && out > converted) {
      entry.length = uint8_t(out - converted);
      std::memcpy(entry.bytes, converted, entry.length);
    }
  }
  iconv_close(encoding);
  return true;
}

enum class Decoded { Character, Begun, Broken };

// Decodes the bytes of at most one character.
Decoded decodePending(const char* bytes, size_t length, uint8_t& character) {
  char in[sizeof LocaleDecoder::pending];
  std::memcpy(in, bytes, length);
  char* from = in;
  size_t inLeft = length;
  unsigned char points[16];
  char* to = reinterpret_cast<char*>(points);
  size_t outLeft = sizeof points;
  iconv(decoding, nullptr, nullptr, nullptr, nullptr);
  size_t done = iconv(decoding, &from, &inLeft, &to, &outLeft);
  size_t produced = sizeof points - outLeft;
  if (done == size_t(-1) && produced < 4) {
    if (errno == EINVAL) return Decoded::Begun;
    return Decoded::Broken;
  }
  if (produced < 4) return Decoded::Broken;  // a shift alone: no character
  uint32_t point = uint32_t(points[0]) | uint32_t(points[1]) << 8 | uint32_t(points[2]) << 16 |
                   uint32_t(points[3]) << 24;
  if (!glyphs::characterOf(point, character)) character = substituteCharacter;
  return Decoded::Character;
}

}  // namespace

void setLocaleCharacterSet(const char* codeset) {
  forgetCharacterSet();
  if (codeset == nullptr || *codeset == 0 || isAsciiSet(codeset)) return;
  // A set iconv cannot convert keeps bytes as they are.
  if (!makeUpperHalf(codeset)) return;
  decoding = iconv_open("UTF-32LE", codeset);
  if (decoding == iconv_t(-1)) return;
  bytesPass = false;
}

void startLocaleText() {
  std::setlocale(LC_CTYPE, "");
  setLocaleCharacterSet(nl_langinfo(CODESET));
}

bool localeTextIsBytes() {
  return bytesPass;
}

size_t decodeLocaleByte(LocaleDecoder& decoder, uint8_t byte, uint8_t* out) {
  if (bytesPass) {
    out[0] = byte;
    return 1;
  }
  decoder.pending[decoder.length++] = char(byte);
  uint8_t character;
  switch (decodePending(decoder.pending, decoder.length, character)) {
    case Decoded::Character:
      decoder.length = 0;
      out[0] = character;
      return 1;
    case Decoded::Begun:
      if (decoder.length < sizeof decoder.pending) return 0;
      decoder.length = 0;  // longer than any character: broken
      out[0] = substituteCharacter;
      return 1;
    case Decoded::Broken:
      break;
  }
  bool alone = decoder.length == 1;
  decoder.length = 0;
  out[0] = substituteCharacter;
  // The byte that broke a begun character may begin one of its own.
  if (alone) return 1;
  return 1 + decodeLocaleByte(decoder, byte, out + 1);
}

size_t finishLocaleText(LocaleDecoder& decoder, uint8_t* out) {
  if (decoder.length == 0) return 0;
  decoder.length = 0;
  out[0] = substituteCharacter;
  return 1;
}

std::string cp437FromLocale(std::string_view bytes) {
  std::string text;
  LocaleDecoder decoder;
  uint8_t characters[2];
  for (char byte : bytes) {
    size_t n = decodeLocaleByte(decoder, uint8_t(byte), characters);
    text.append(reinterpret_cast<const char*>(characters), n);
  }
  size_t n = finishLocaleText(decoder, characters);
  text.append(reinterpret_cast<const char*>(characters), n);
  return text;
}

bool localeFromCp437(std::string_view text, std::string& bytes) {
  bytes.clear();
  if (bytesPass) {
    bytes.assign(text);
    return true;
  }
  for (char c : text) {
    uint8_t character = uint8_t(c);
    if (character == substituteCharacter) return false;
    if (character < 128) {
      bytes += c;
      continue;
    }
    const LocaleBytes& entry = upperHalf[character - 128];
    if (entry.length == 0) return false;
    bytes.append(entry.bytes, entry.length);
  }
  return true;
}

size_t localeBytesOf(uint8_t character, char* out) {
  if (bytesPass || character < 128) {
    out[0] = char(character);
    return 1;
  }
  const LocaleBytes& entry = upperHalf[character - 128];
  if (entry.length == 0) {
    out[0] = '?';
    return 1;
  }
  std::memcpy(out, entry.bytes, entry.length);
  return entry.length;
}

}  // namespace host
