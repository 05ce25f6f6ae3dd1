// Text between the locale's character set and code page 437, the program's
// one character set: names on the command line and on disk, redirected
// standard input and output, and typed characters.
//
// In an ASCII character set (the C and POSIX locales) bytes pass as they
// are. Otherwise each character is taken to the code page 437 code of its
// glyph (ASCII as itself); one that code page 437 lacks, the glyph it shows
// for a control code (0-31, 127: the note, the inverse bullet), or a byte
// that begins no character, becomes the substitute character 26, which no
// DOS name may hold and no key edits with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::posix {

inline constexpr uint8_t substituteCharacter = 26;

// Takes the character set from the environment's locale (LC_CTYPE) at the
// first text that needs it, or at takeLocaleText.
void startLocaleText();
void takeLocaleText();

// Chooses the character set by its name (nl_langinfo's CODESET); null or
// an ASCII set: bytes pass as they are.
void setLocaleCharacterSet(const char* codeset);

// Whether bytes pass as they are.
bool localeTextIsBytes();

// Locale bytes taken in one at a time, as they arrive.
struct LocaleDecoder {
  char pending[8];
  uint8_t length = 0;
};

// Feeds one byte; writes the code page 437 characters it ends (at most 2:
// a substitute for a broken character, then the byte's own) to out and
// returns their number, 0 while a character is begun.
size_t decodeLocaleByte(LocaleDecoder& decoder, uint8_t byte, uint8_t* out);

// The input ended: a begun character is a substitute. Returns 0 or 1.
size_t finishLocaleText(LocaleDecoder& decoder, uint8_t* out);

// A whole text in the locale's character set, in code page 437.
std::string cp437FromLocale(std::string_view bytes);

// The locale's bytes of a code page 437 text; false when a character has
// none there (the substitute never has).
bool localeFromCp437(std::string_view text, std::string& bytes);

// The locale's bytes of one code page 437 character, at most 8 of them,
// into out; "?" for one it lacks. Returns their number.
size_t localeBytesOf(uint8_t character, char* out);

// The bytes of a code page 437 glyph (control codes' too) in the locale's
// set, at most 8, into out; 0 where the set has none, or in an ASCII set.
size_t localeGlyphBytes(uint8_t character, char* out);

}  // namespace platform::posix
