// Keys pressed in the page (scan code of KeyboardEvent.code, character of
// KeyboardEvent.key, shift keys) as PC keystrokes.
#include <gtest/gtest.h>

#include "platform/web/web_keys.h"

namespace {

// Runs a table of key presses through platform::web::keystrokeOf and compares each 16-bit result
// with the value its row expects. A row's scan code, character and shift flags form the event. The
// return value tells whether a keystroke was made, and the keystroke itself comes back through the
// second argument. The test carries nothing from one row to the next, so rows can be added or
// moved freely.
constexpr int none = -1;

struct Case {
  const char* name;
  // With 0 here and a character given, the keystroke is the bare character: '/' makes 0x002F.
  uint8_t scan;
  // A Unicode code point, or 0 for a key that gives none; 0x00E9 is expected back as the code page
  // 437 byte 0x82.
  uint32_t character;
  bool shift, ctrl, alt;
  // Wider than a keystroke, so that -1 can't be mistaken for a real one, not even the 0x0000 of
  // Ctrl-Break.
  int keystroke;  // none: no keystroke
};

// A character key expects its scan code in the high byte and its character in the low one: 0x1E
// with 'a' (0x61) makes 0x1E61. Keys without a character have a zero low byte, and shift keys may
// change the high one: scan 0x3B gives 0x3B00 alone, 0x5400 with Shift and 0x6800 with Alt.
const Case cases[] = {
    {"letter", 0x1E, 'a', false, false, false, 0x1E61},
    {"shifted letter", 0x1E, 'A', true, false, false, 0x1E41},
    {"Enter", 0x1C, 13, false, false, false, 0x1C0D},
    {"Esc", 0x01, 27, false, false, false, 0x011B},
    {"Backspace", 0x0E, 8, false, false, false, 0x0E08},
    {"Tab", 0x0F, 9, false, false, false, 0x0F09},
    {"Shift-Tab", 0x0F, 9, true, false, false, 0x0F00},
    {"Ctrl-C is the character 3", 0x2E, 'c', false, true, false, 0x2E03},
    {"Ctrl with a shifted letter", 0x2E, 'C', true, true, false, 0x2E03},
    {"Ctrl-Break", platform::web::breakScan, 0, false, true, false, 0x0000},
    {"Pause alone makes none", platform::web::breakScan, 0, false, false, false, none},
    {"Ctrl-Enter is line feed", 0x1C, 13, false, true, false, 0x1C0A},
    {"Ctrl-Backspace", 0x0E, 8, false, true, false, 0x0E7F},
    {"Ctrl-[ is Esc", 0x1A, '[', false, true, false, 0x1A1B},
    {"Ctrl-Esc is Esc", 0x01, 27, false, true, false, 0x011B},
    {"Ctrl-Space is a blank", 0x39, ' ', false, true, false, 0x3920},
    {"Ctrl-2 is the character 0", 0x03, '2', false, true, false, 0x0300},
    {"Ctrl with a key of no control code", 0x04, '3', false, true, false, none},
    {"code page 437 letter", 0x28, 0x00E9, false, false, false, 0x2882},
    {"character outside code page 437 is the substitute", 0x12, 0x20AC, false, false, false,
     0x121A},
    {"a key with no code types its character", 0, '/', false, false, false, 0x002F},
    {"a letter of code page 437 with no code", 0, 0x00E9, false, false, false, 0x0082},
    {"outside code page 437 with no code", 0, 0x65E5, false, false, false, 0x001A},
    {"AltGr's character comes unmodified", 0x10, '@', false, false, false, 0x1040},
    {"Ctrl-Alt with a letter is Alt with it", 0x1E, 'a', false, true, true, 0x1E00},
    {"Ctrl-Alt with a digit is Alt with it", 0x03, '2', false, true, true, 0x7900},
    {"Ctrl-Alt-Left is Alt-Left", 0x4B, 0, false, true, true, 0x9B00},
    {"Ctrl-Alt-F1 is Alt-F1", 0x3B, 0, false, true, true, 0x6800},
    {"Ctrl-Alt-Break is no break", platform::web::breakScan, 0, false, true, true, none},
    {"Alt with a letter", 0x2D, 'x', false, false, true, 0x2D00},
    {"Alt with a shifted letter", 0x2D, 'X', true, false, true, 0x2D00},
    {"Alt with a digit", 0x02, '1', false, false, true, 0x7800},
    {"Alt with 0", 0x0B, '0', false, false, true, 0x8100},
    {"F1", 0x3B, 0, false, false, false, 0x3B00},
    {"Shift-F1", 0x3B, 0, true, false, false, 0x5400},
    {"Ctrl-F10", 0x44, 0, false, true, false, 0x6700},
    {"Alt-F1", 0x3B, 0, false, false, true, 0x6800},
    {"F11", 0x57, 0, false, false, false, 0x8500},
    {"Shift-F12", 0x58, 0, true, false, false, 0x8800},
    {"Left", 0x4B, 0, false, false, false, 0x4B00},
    {"Ctrl-Left", 0x4B, 0, false, true, false, 0x7300},
    {"Alt-Left", 0x4B, 0, false, false, true, 0x9B00},
    {"Home", 0x47, 0, false, false, false, 0x4700},
    {"Ctrl-End", 0x4F, 0, false, true, false, 0x7500},
    {"Del", 0x53, 0, false, false, false, 0x5300},
    {"Shift-Ins is Ins", 0x52, 0, true, false, false, 0x5200},
    {"number pad digit with Num Lock", 0x47, '7', false, false, false, 0x4737},
    {"pasted character", 0x00, 'x', false, false, false, 0x0078},
    {"Shift alone", 0x2A, 0, true, false, false, none},
    {"a key of no scan code", 0x00, 0, false, false, false, none},
};

TEST(WebKeys, EachKeyAsThePcKeyboardGivesIt) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No row expects 0xFFFF, so a call that returns true without storing a keystroke fails the
    // comparison.
    uint16_t keystroke = 0xFFFF;
    bool made =
        platform::web::keystrokeOf({c.scan, c.character, c.shift, c.ctrl, c.alt}, keystroke);
    if (c.keystroke == none) {
      EXPECT_FALSE(made);
    } else {
      // Ends the whole test at the first missing keystroke, while a wrong value below lets the
      // later rows run.
      ASSERT_TRUE(made);
      EXPECT_EQ(keystroke, c.keystroke);
    }
  }
}

}  // namespace
