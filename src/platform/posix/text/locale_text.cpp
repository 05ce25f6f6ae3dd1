// Text between the locale's character set and code page 437: in, each
// character as its Unicode code point and then the code page 437 code of
// that glyph; out, each code above 127 as its glyph's bytes in the locale's
// set, made once. UTF-8 is read and written here; another set goes through
// iconv into UTF-8 and back.
//
// Loading the environment's locale costs a tenth of a small run (its files
// read: about 0.15 ms in a virtual machine), so it waits for the first text
// that needs it: ASCII is itself in every set a locale can be made in.
#include "platform/posix/text/locale_text.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "platform/shared/glyphs/cp437.h"

namespace platform::posix {

namespace {

bool bytesPass = true;
bool utf8Locale = false;
bool localeToTake = false;       // the environment's locale, at first need
iconv_t decoding = iconv_t(-1);  // the locale's set to UTF-8

// The locale's bytes of each code page 437 glyph; length 0 where the
// locale has none. Text takes those of 128 to 255, the screen all.
struct LocaleBytes {
  char bytes[8];
  uint8_t length;
};
LocaleBytes glyphTable[256];
bool glyphTableMade = false;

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
  utf8Locale = false;
  glyphTableMade = false;
}

// The bytes of the code page 437 glyph in the set that converter takes
// UTF-8 to, written to bytes; their number, or 0 where the set has none.
uint8_t convertedGlyph(iconv_t converter, uint8_t character, char (&bytes)[8]) {
  char utf8[4];
  size_t utf8Length = platform::glyphs::utf8(character, utf8);
  char converted[sizeof bytes];
  char* in = utf8;
  char* out = converted;
  size_t inLeft = utf8Length, outLeft = sizeof converted;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in, &inLeft, &out, &outLeft) == size_t(-1) || inLeft != 0 ||
      iconv(converter, nullptr, nullptr, &out, &outLeft) == size_t(-1) || out == converted) {
    return 0;
  }
  uint8_t length = uint8_t(out - converted);
  std::memcpy(bytes, converted, length);
  return length;
}

// Fills glyphTable from the glyphs' UTF-8, through iconv for another set;
// false when iconv knows no way to it.
bool makeGlyphTable(const char* codeset) {
  iconv_t encoding = iconv_t(-1);
  if (!utf8Locale) {
    encoding = iconv_open(codeset, "UTF-8");
    if (encoding == iconv_t(-1)) return false;
  }
  for (unsigned c = 0; c < 256; ++c) {
    LocaleBytes& entry = glyphTable[c];
    entry.length = utf8Locale ? uint8_t(platform::glyphs::utf8(uint8_t(c), entry.bytes))
                              : convertedGlyph(encoding, uint8_t(c), entry.bytes);
  }
  if (encoding != iconv_t(-1)) iconv_close(encoding);
  glyphTableMade = true;
  return true;
}

// ASCII without the substitute: the same text in every set.
bool isPlainText(std::string_view text) {
  for (char c : text) {
    if (uint8_t(c) >= 128 || uint8_t(c) == substituteCharacter) return false;
  }
  return true;
}

bool isControlCode(uint8_t character) {
  return character < 32 || character == 127;
}

enum class Decoded { Character, Begun, Broken };

// The bytes of at most one UTF-8 character, checked as they come: a byte
// that cannot go on from those before it breaks the character there, so an
// overlong form, a surrogate or a code point past U+10FFFF is broken at its
// first wrong byte.
Decoded decodeUtf8(const uint8_t* bytes, size_t length, uint32_t& point) {
  uint8_t lead = bytes[0];
  size_t needed;
  uint8_t low = 0x80, high = 0xBF;  // the second byte's range
  if (lead < 0x80) {
    point = lead;
    return Decoded::Character;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 2;
    point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 3;
    point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 4;
    point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return Decoded::Broken;
  }
  for (size_t i = 1; i < length; ++i) {
    uint8_t byte = bytes[i];
    if (i == 1 ? (byte < low || byte > high) : (byte & 0xC0) != 0x80) return Decoded::Broken;
    point = point << 6 | (byte & 0x3F);
  }
  return length == needed ? Decoded::Character : Decoded::Begun;
}

// Decodes the bytes of at most one character of the locale's set.
Decoded decodePending(const char* bytes, size_t length, uint8_t& character) {
  uint32_t point = 0;
  Decoded decoded;
  if (utf8Locale) {
    decoded = decodeUtf8(reinterpret_cast<const uint8_t*>(bytes), length, point);
  } else {
    char in[sizeof LocaleDecoder::pending];
    std::memcpy(in, bytes, length);
    char* from = in;
    size_t inLeft = length;
    uint8_t utf8[16];
    char* to = reinterpret_cast<char*>(utf8);
    size_t outLeft = sizeof utf8;
    iconv(decoding, nullptr, nullptr, nullptr, nullptr);
    size_t done = iconv(decoding, &from, &inLeft, &to, &outLeft);
    size_t produced = sizeof utf8 - outLeft;
    if (produced > 0) {
      decoded = decodeUtf8(utf8, produced, point);
      if (decoded != Decoded::Character) decoded = Decoded::Broken;
    } else if (done == size_t(-1) && errno == EINVAL) {
      decoded = Decoded::Begun;
    } else {
      decoded = Decoded::Broken;  // invalid, or a shift alone: no character
    }
  }
  if (decoded != Decoded::Character) return decoded;
  // A glyph that code page 437 shows for a control code (the note for 13,
  // the inverse bullet for 8) comes in as the substitute: a name may hold
  // neither, and it must never act as Enter or Backspace.
  if (!platform::glyphs::characterOf(point, character) ||
      (point >= 128 && isControlCode(character)))
    character = substituteCharacter;
  return Decoded::Character;
}

}  // namespace

void setLocaleCharacterSet(const char* codeset) {
  localeToTake = false;
  forgetCharacterSet();
  if (codeset == nullptr || *codeset == 0 || isAsciiSet(codeset)) return;
  utf8Locale = std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0;
  // A set iconv cannot convert keeps bytes as they are.
  if (!makeGlyphTable(codeset)) {
    utf8Locale = false;
    return;
  }
  if (!utf8Locale) {
    decoding = iconv_open("UTF-8", codeset);
    if (decoding == iconv_t(-1)) return;
  }
  bytesPass = false;
}

void startLocaleText() {
  localeToTake = true;
}

void takeLocaleText() {
  if (!localeToTake) return;
  std::setlocale(LC_CTYPE, "");
  setLocaleCharacterSet(nl_langinfo(CODESET));
}

bool localeTextIsBytes() {
  takeLocaleText();
  return bytesPass;
}

size_t decodeLocaleByte(LocaleDecoder& decoder, uint8_t byte, uint8_t* out) {
  if (localeToTake && decoder.length == 0 && byte < 128) {
    out[0] = byte;
    return 1;
  }
  takeLocaleText();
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
  if (localeToTake && !isPlainText(text)) takeLocaleText();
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
    const LocaleBytes& entry = glyphTable[character];
    if (entry.length == 0) return false;
    bytes.append(entry.bytes, entry.length);
  }
  return true;
}

size_t localeBytesOf(uint8_t character, char* out) {
  if (character >= 128) takeLocaleText();
  if (bytesPass || character < 128) {
    out[0] = char(character);
    return 1;
  }
  const LocaleBytes& entry = glyphTable[character];
  if (entry.length == 0) {
    out[0] = '?';
    return 1;
  }
  std::memcpy(out, entry.bytes, entry.length);
  return entry.length;
}

size_t localeGlyphBytes(uint8_t character, char* out) {
  takeLocaleText();
  if (!glyphTableMade) return 0;
  const LocaleBytes& entry = glyphTable[character];
  std::memcpy(out, entry.bytes, entry.length);
  return entry.length;
}

}  // namespace platform::posix
