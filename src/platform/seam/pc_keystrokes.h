// PC keystrokes as a PC's keyboard BIOS gives them: a character with the
// scan code of its key, or 0 with the scan code of an extended key (function
// keys, cursor keys, Alt with a letter, ...), as one word: scan << 8 |
// character. Every platform's keyboard maps its keys through this table (the
// terminal decoder, the Windows console's key events, the page's keys), and
// the run layer reads the scan and control codes it gives a use.
//
// Ctrl with Alt: the BIOS's keyboard interrupt looks at Alt first. With Alt
// held it takes the key's Alt code whatever else is held; only without Alt
// does it look at Ctrl, and only without either at Shift. So with Ctrl and
// Alt both held a key is that key with Alt: Ctrl-Alt-F1 is Alt-F1,
// Ctrl-Alt-Left Alt-Left, Ctrl-Alt-A Alt-A (and Ctrl-Alt-Del, which restarts
// a PC, is Alt-Del here). `layerOf` is that rule for the function and cursor
// keys; with a letter or a digit, Alt held decides alone. Where a Windows
// layout gives Ctrl with Alt a character (AltGr), the character is typed.
//
// Header only, with nothing beneath it: the core includes it too.
#pragma once

#include <cstdint>

namespace platform::keystrokes {

// The modifiers held, as bits (xterm's modifier parameter is 1 plus these).
inline constexpr uint8_t shiftHeld = 1;
inline constexpr uint8_t altHeld = 2;
inline constexpr uint8_t ctrlHeld = 4;

// Which of a key's codes the BIOS gives: Alt over Ctrl over Shift.
enum class Layer : uint8_t { Plain, Shift, Ctrl, Alt };

constexpr Layer layerOf(uint8_t modifiers) {
  return (modifiers & altHeld)     ? Layer::Alt
         : (modifiers & ctrlHeld)  ? Layer::Ctrl
         : (modifiers & shiftHeld) ? Layer::Shift
                                   : Layer::Plain;
}

constexpr uint16_t extendedKey(uint8_t scan) {
  return uint16_t(scan << 8);
}

constexpr uint16_t characterKey(uint8_t scan, uint8_t character) {
  return uint16_t(scan << 8 | character);
}

// Scan codes of the extended keys the line editor gives a use, and of the
// keys the platforms name.
namespace scan {
inline constexpr uint8_t escape = 0x01;
inline constexpr uint8_t minus = 0x0C;  // the digit row's - and _
inline constexpr uint8_t equals = 0x0D;
inline constexpr uint8_t backspace = 0x0E;
inline constexpr uint8_t tab = 0x0F;  // with Shift, and 0: Shift-Tab
inline constexpr uint8_t rightBracket = 0x1B;
inline constexpr uint8_t enter = 0x1C;
inline constexpr uint8_t backslash = 0x2B;
inline constexpr uint8_t comma = 0x33;
inline constexpr uint8_t period = 0x34;
inline constexpr uint8_t slash = 0x35;
inline constexpr uint8_t keypadStar = 0x37;
inline constexpr uint8_t space = 0x39;
inline constexpr uint8_t keypadMinus = 0x4A;
inline constexpr uint8_t keypadPlus = 0x4E;
inline constexpr uint8_t home = 0x47;
inline constexpr uint8_t up = 0x48;
inline constexpr uint8_t pageUp = 0x49;
inline constexpr uint8_t left = 0x4B;
inline constexpr uint8_t right = 0x4D;
inline constexpr uint8_t end = 0x4F;
inline constexpr uint8_t down = 0x50;
inline constexpr uint8_t pageDown = 0x51;
inline constexpr uint8_t insert = 0x52;
inline constexpr uint8_t del = 0x53;
inline constexpr uint8_t ctrlLeft = 0x73;
inline constexpr uint8_t ctrlRight = 0x74;
inline constexpr uint8_t ctrlEnd = 0x75;
inline constexpr uint8_t altMinus = 0x82;
inline constexpr uint8_t altEquals = 0x83;
}  // namespace scan

// Control characters that typing or printing gives a meaning.
namespace control {
inline constexpr uint8_t ctrlC = 3;
inline constexpr uint8_t bell = 7;
inline constexpr uint8_t backspace = 8;
inline constexpr uint8_t tab = 9;
inline constexpr uint8_t lineFeed = 10;
inline constexpr uint8_t cursorHome = 11;
inline constexpr uint8_t formFeed = 12;
inline constexpr uint8_t carriageReturn = 13;
inline constexpr uint8_t escape = 27;
inline constexpr uint8_t cursorRight = 28;
inline constexpr uint8_t cursorLeft = 29;
inline constexpr uint8_t cursorUp = 30;
inline constexpr uint8_t cursorDown = 31;
}  // namespace control

// BIOS scan codes of the letters a to z.
inline constexpr uint8_t letterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                            0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                            0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The digit row's 1 to 0 are scan codes 02h to 0Bh; with Alt, 78h to 81h.
constexpr bool isDigitRowScan(uint8_t scan) {
  return scan >= 0x02 && scan <= 0x0B;
}

constexpr uint8_t altDigitRowScan(uint8_t scan) {
  return uint8_t(0x78 + scan - 0x02);
}

// The scan code of a digit ('0' to '9') of the digit row.
constexpr uint8_t digitRowScan(uint8_t digit) {
  return digit == '0' ? 0x0B : uint8_t(0x02 + digit - '1');
}

constexpr bool isLetterScan(uint8_t scan) {
  return (scan >= 0x10 && scan <= 0x19) || (scan >= 0x1E && scan <= 0x26) ||
         (scan >= 0x2C && scan <= 0x32);
}

// The cursor block and Ins, Del: a scan code alone and with Ctrl, Alt.
// Shift with one of these is the key alone, as at the PC keyboard.
enum CursorKey : uint8_t { Up, Down, Right, Left, Home, End, PageUp, PageDown, Insert, Delete };

struct CursorScans {
  uint8_t plain, ctrl, alt;
};

inline constexpr CursorScans cursorScans[] = {
    {0x48, 0x8D, 0x98},  // Up
    {0x50, 0x91, 0xA0},  // Down
    {0x4D, 0x74, 0x9D},  // Right
    {0x4B, 0x73, 0x9B},  // Left
    {0x47, 0x77, 0x97},  // Home
    {0x4F, 0x75, 0x9F},  // End
    {0x49, 0x84, 0x99},  // PgUp
    {0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x93, 0xA3},  // Del
};

constexpr uint8_t cursorScan(CursorKey key, uint8_t modifiers) {
  const CursorScans& s = cursorScans[key];
  switch (layerOf(modifiers)) {
    case Layer::Alt:
      return s.alt;
    case Layer::Ctrl:
      return s.ctrl;
    default:
      return s.plain;
  }
}

// The cursor key whose plain or Ctrl scan code this is.
constexpr bool cursorKeyOfScan(uint8_t scan, CursorKey& key, bool withCtrl) {
  for (uint8_t i = 0; i < sizeof cursorScans / sizeof cursorScans[0]; ++i) {
    if (cursorScans[i].plain == scan || (withCtrl && cursorScans[i].ctrl == scan)) {
      key = CursorKey(i);
      return true;
    }
  }
  return false;
}

// F1 to F10 from 3Bh and F11, F12 from 85h, each in groups of plain, Shift,
// Ctrl, Alt.
struct FunctionScans {
  uint8_t plain, shift, ctrl, alt;
};

inline constexpr FunctionScans functionScans[] = {{0x3B, 0x54, 0x5E, 0x68},
                                                  {0x85, 0x87, 0x89, 0x8B}};

// F1 to F12 (number) with the modifiers held.
constexpr uint8_t functionScan(int number, uint8_t modifiers) {
  const FunctionScans& g = functionScans[number <= 10 ? 0 : 1];
  int i = number <= 10 ? number - 1 : number - 11;
  switch (layerOf(modifiers)) {
    case Layer::Alt:
      return uint8_t(g.alt + i);
    case Layer::Ctrl:
      return uint8_t(g.ctrl + i);
    case Layer::Shift:
      return uint8_t(g.shift + i);
    default:
      return uint8_t(g.plain + i);
  }
}

// The function key (1 to 12) of a key's make code (its place on the
// keyboard, as the Windows console and the page name keys): F1 to F10 are
// 3Bh to 44h, F11 and F12 57h and 58h; 0 for none.
constexpr int functionKeyOfMakeCode(uint8_t scan) {
  if (scan == 0x57 || scan == 0x58) return scan - 0x57 + 11;
  return scan >= 0x3B && scan <= 0x44 ? scan - 0x3B + 1 : 0;
}

// Alt with a letter or a digit of the digit row, by the key's make code: its
// extended key. false for any other key.
constexpr bool altKeystroke(uint8_t scan, uint16_t& keystroke) {
  if (isLetterScan(scan)) {
    keystroke = extendedKey(scan);
    return true;
  }
  if (isDigitRowScan(scan)) {
    keystroke = extendedKey(altDigitRowScan(scan));
    return true;
  }
  return false;
}

// A function key or a key of the cursor block, by its make code, with the
// modifiers held: its extended key. false for any other key.
constexpr bool functionOrCursorKeystroke(uint8_t scan, uint8_t modifiers, uint16_t& keystroke) {
  int function = functionKeyOfMakeCode(scan);
  if (function != 0) {
    keystroke = extendedKey(functionScan(function, modifiers));
    return true;
  }
  CursorKey cursor = CursorKey::Up;
  if (cursorKeyOfScan(scan, cursor, false)) {
    keystroke = extendedKey(cursorScan(cursor, modifiers));
    return true;
  }
  return false;
}

// The function key (1 to 12) of a scan code with any modifiers; 0 for none.
constexpr int functionKeyOfScan(uint8_t scan) {
  for (int group = 0; group < 2; ++group) {
    const FunctionScans& g = functionScans[group];
    int keys = group == 0 ? 10 : 2;
    const uint8_t firsts[] = {g.plain, g.shift, g.ctrl, g.alt};
    for (uint8_t first : firsts) {
      if (scan >= first && scan < first + keys) return group * 10 + scan - first + 1;
    }
  }
  return 0;
}

}  // namespace platform::keystrokes
