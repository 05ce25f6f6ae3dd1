#include "platform/web/web_keys.h"

#include "platform/glyphs/cp437.h"

namespace webkeys {

namespace {

// An extended key's scan code alone (Shift changes nothing) and with Ctrl, Alt.
struct ExtendedScans {
  uint8_t plain, ctrl, alt;
};

constexpr ExtendedScans cursorKeys[] = {
    {0x47, 0x77, 0x97},  // Home
    {0x48, 0x8D, 0x98},  // Up
    {0x49, 0x84, 0x99},  // PgUp
    {0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x74, 0x9D},  // Right
    {0x4F, 0x75, 0x9F},  // End
    {0x50, 0x91, 0xA0},  // Down
    {0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x93, 0xA3},  // Del
};

bool isLetterScan(uint8_t scan) {
  return (scan >= 0x10 && scan <= 0x19) || (scan >= 0x1E && scan <= 0x26) ||
         (scan >= 0x2C && scan <= 0x32);
}

// The digit row's 1 to 0 are scan codes 02h to 0Bh; with Alt, 78h to 81h.
bool isDigitScan(uint8_t scan) {
  return scan >= 0x02 && scan <= 0x0B;
}

uint8_t functionKeyScan(uint8_t scan, bool shift, bool ctrl, bool alt) {
  if (scan >= 0x3B && scan <= 0x44) {
    uint8_t i = uint8_t(scan - 0x3B);
    return uint8_t(ctrl ? 0x5E + i : alt ? 0x68 + i : shift ? 0x54 + i : 0x3B + i);
  }
  if (scan == 0x57 || scan == 0x58) {
    uint8_t i = uint8_t(scan - 0x57);
    return uint8_t(ctrl ? 0x89 + i : alt ? 0x8B + i : shift ? 0x87 + i : 0x85 + i);
  }
  return 0;
}

// The character Ctrl makes of a key that types one, as the BIOS gives it:
// a letter's control code, and those of a few other keys; 0 for none.
uint8_t controlCharacter(uint8_t scan, uint32_t character) {
  if (character >= 'a' && character <= 'z') return uint8_t(character - 'a' + 1);
  if (character >= 'A' && character <= 'Z') return uint8_t(character - 'A' + 1);
  switch (scan) {
    case 0x1A:  // [
      return 0x1B;
    case 0x2B:  // backslash
      return 0x1C;
    case 0x1B:  // ]
      return 0x1D;
    case 0x0C:  // -
      return 0x1F;
    case 0x1C:  // Enter
      return 0x0A;
    case 0x0E:  // Backspace
      return 0x7F;
    default:
      return 0;
  }
}

uint16_t extendedKey(uint8_t scan) {
  return uint16_t(scan << 8);
}

}  // namespace

bool keystrokeOf(const page::KeyPress& key, uint16_t& keystroke) {
  uint8_t scan = key.scan;
  if (key.ctrl && scan == breakScan) {
    keystroke = 0x0000;
    return true;
  }
  // Alt alone with a letter or a digit; Ctrl with Alt is AltGr and types.
  if (key.alt && !key.ctrl) {
    if (isLetterScan(scan)) {
      keystroke = extendedKey(scan);
      return true;
    }
    if (isDigitScan(scan)) {
      keystroke = extendedKey(uint8_t(0x78 + scan - 0x02));
      return true;
    }
  }
  if (key.ctrl && !key.alt && key.character != 0) {
    uint8_t control = controlCharacter(scan, key.character);
    if (control != 0) {
      keystroke = uint16_t(scan << 8 | control);
      return true;
    }
    // Ctrl-2 (Ctrl-@) is the character 0 with its key's scan code.
    if (scan == 0x03) {
      keystroke = 0x0300;
      return true;
    }
    return false;
  }
  if (key.character != 0) {
    if (key.character == 9 && key.shift) {
      keystroke = extendedKey(0x0F);
      return true;
    }
    uint8_t character = 0;
    if (!glyphs::characterOf(key.character, character)) return false;
    keystroke = uint16_t(scan << 8 | character);
    return true;
  }
  uint8_t function = functionKeyScan(scan, key.shift, key.ctrl, key.alt);
  if (function != 0) {
    keystroke = extendedKey(function);
    return true;
  }
  for (const ExtendedScans& extended : cursorKeys) {
    if (extended.plain == scan) {
      keystroke = extendedKey(key.ctrl ? extended.ctrl : key.alt ? extended.alt : extended.plain);
      return true;
    }
  }
  return false;
}

}  // namespace webkeys
