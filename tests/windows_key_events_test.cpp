// Console key events of the Windows program as PC keystrokes.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "platform/windows/key_events.h"

namespace {

using namespace platform::windows;

// Checks how platform::windows::keystrokeOf turns console key events into 16-bit PC keystrokes.
// Two tables of key-down events go through one helper, the second holding keys that arrive without
// their character. A further test crosses a list of keys with several combinations of held shift
// keys, and the last one covers keys let go. The constants here shorten the state flags that the
// rows combine with a bitwise or.
constexpr uint32_t shift = shiftPressed;
constexpr uint32_t ctrl = leftCtrlPressed;
constexpr uint32_t alt = leftAltPressed;
// Right Alt together with left Ctrl, the state in which Windows reports AltGr. Rows with it and a
// character keep the character: '@' on scan 0x10 makes 0x1040, where plain Alt with 'x' on scan
// 0x2D drops it and makes 0x2D00.
constexpr uint32_t altGr = rightAltPressed | leftCtrlPressed;
constexpr uint32_t enhanced = enhancedKey;
// Lies outside the range of uint16_t, so it can't equal a keystroke that was made.
constexpr int none = -1;

struct Case {
  const char* name;
  uint16_t virtualKey;
  uint16_t scan;
  // One UTF-16 unit, so a character beyond the first plane takes two events. The first half,
  // 0xD83D, makes the substitute 0x001A and the second, 0xDE00, makes nothing, which leaves one
  // substitute for the pair.
  uint16_t character;
  uint32_t state;
  int keystroke;  // none: no keystroke
};

// Control characters arrive already formed here: Ctrl-C has character 3, not 'c'. A character of 0
// doesn't by itself mean no keystroke: Ctrl-2 still makes 0x0300, while Shift alone makes none.
const Case cases[] = {
    {"letter", 'A', 0x1E, 'a', 0, 0x1E61},
    {"shifted letter", 'A', 0x1E, 'A', shift, 0x1E41},
    {"Enter", 0x0D, 0x1C, 13, 0, 0x1C0D},
    {"Esc", 0x1B, 0x01, 27, 0, 0x011B},
    {"Backspace", 0x08, 0x0E, 8, 0, 0x0E08},
    {"Tab", 0x09, 0x0F, 9, 0, 0x0F09},
    {"Shift-Tab", 0x09, 0x0F, 9, shift, 0x0F00},
    {"Ctrl-C is the character 3", 'C', 0x2E, 3, ctrl, 0x2E03},
    {"code page 437 letter", 0xDE, 0x28, 0x00E9, 0, 0x2882},
    {"AltGr character stays a character", 'Q', 0x10, '@', altGr, 0x1040},
    {"AltGr letter of code page 437", 'E', 0x12, 0x00E9, altGr, 0x1282},
    {"character outside code page 437 is the substitute", 'E', 0x12, 0x20AC, altGr, 0x121A},
    {"first surrogate of a character beyond the first plane", 0xE7, 0, 0xD83D, 0, 0x001A},
    {"second surrogate of it makes none", 0xE7, 0, 0xDE00, 0, none},
    {"Alt with a letter", 'X', 0x2D, 'x', alt, 0x2D00},
    {"Alt with a digit", '1', 0x02, '1', alt, 0x7800},
    {"Alt with 0", '0', 0x0B, '0', alt, 0x8100},
    {"F1", 0x70, 0x3B, 0, 0, 0x3B00},
    {"Shift-F1", 0x70, 0x3B, 0, shift, 0x5400},
    {"Ctrl-F10", 0x79, 0x44, 0, ctrl, 0x6700},
    {"Alt-F2", 0x71, 0x3C, 0, alt, 0x6900},
    {"F11", 0x7A, 0x57, 0, 0, 0x8500},
    {"Shift-F12", 0x7B, 0x58, 0, shift, 0x8800},
    {"grey Left", 0x25, 0x4B, 0, enhanced, 0x4B00},
    {"number pad Home, Num Lock off", 0x24, 0x47, 0, 0, 0x4700},
    {"number pad 7, Num Lock on", 0x67, 0x47, '7', 0x20, 0x4737},
    {"Shift-Right is Right", 0x27, 0x4D, 0, shift | enhanced, 0x4D00},
    {"Ctrl-Left", 0x25, 0x4B, 0, ctrl | enhanced, 0x7300},
    {"Ctrl-End", 0x23, 0x4F, 0, ctrl | enhanced, 0x7500},
    {"Ctrl-PgUp", 0x21, 0x49, 0, ctrl | enhanced, 0x8400},
    {"Alt-Up", 0x26, 0x48, 0, alt | enhanced, 0x9800},
    {"Del", 0x2E, 0x53, 0, enhanced, 0x5300},
    {"Ins", 0x2D, 0x52, 0, enhanced, 0x5200},
    {"Ctrl-2 is the character 0", '2', 0x03, 0, ctrl, 0x0300},
    {"Shift alone", vkShift, 0x2A, 0, shift, none},
    {"Ctrl alone", vkControl, 0x1D, 0, ctrl, none},
    {"Alt alone", vkMenu, 0x38, 0, alt, none},
    {"Caps Lock", vkCapital, 0x3A, 0, 0, none},
    {"Num Lock", vkNumLock, 0x45, 0, 0, none},
    {"Ctrl-Break comes as a signal", vkCancel, 0x46, 0, ctrl, none},
    {"Windows key", vkLeftWindows, 0x5B, 0, enhanced, none},
    {"a key without a use", 0x0C, 0x4C, 0, 0, none},
};

// Keys the console may send without their character, as Wine sends Esc:
// known by their virtual key, with the BIOS's code for what is held.
const Case withoutCharacter[] = {
    {"Esc", 0x1B, 0x01, 0, 0, 0x011B},
    {"Shift-Esc", 0x1B, 0x01, 0, shift, 0x011B},
    {"Ctrl-Esc", 0x1B, 0x01, 0, ctrl, 0x011B},
    {"Alt-Esc", 0x1B, 0x01, 0, alt, 0x0100},
    {"Enter", 0x0D, 0x1C, 0, 0, 0x1C0D},
    {"number pad Enter", 0x0D, 0x1C, 0, enhanced, 0x1C0D},
    {"Ctrl-Enter is line feed", 0x0D, 0x1C, 0, ctrl, 0x1C0A},
    {"Alt-Enter", 0x0D, 0x1C, 0, alt, 0x1C00},
    {"Backspace", 0x08, 0x0E, 0, 0, 0x0E08},
    {"Ctrl-Backspace", 0x08, 0x0E, 0, ctrl, 0x0E7F},
    {"Alt-Backspace", 0x08, 0x0E, 0, alt, 0x0E00},
    {"Tab", 0x09, 0x0F, 0, 0, 0x0F09},
    {"Shift-Tab", 0x09, 0x0F, 0, shift, 0x0F00},
    {"Ctrl-Tab", 0x09, 0x0F, 0, ctrl, 0x9400},
    {"Alt-Tab", 0x09, 0x0F, 0, alt, 0xA500},
    {"Ctrl-Alt-Tab is Alt-Tab", 0x09, 0x0F, 0, ctrl | alt, 0xA500},
    {"Space", 0x20, 0x39, 0, 0, 0x3920},
    {"Ctrl-Space", 0x20, 0x39, 0, ctrl, 0x3920},
    {"Ctrl-A", 'A', 0x1E, 0, ctrl, 0x1E01},
    {"Ctrl-Z", 'Z', 0x2C, 0, ctrl, 0x2C1A},
    {"Ctrl-Alt-Z is Alt-Z", 'Z', 0x2C, 0, ctrl | alt, 0x2C00},
    {"a letter without Ctrl or a character", 'A', 0x1E, 0, 0, none},
};

// Takes a half-open range, so last is never read. A row that fails is reported by name and the
// loop goes on to the next.
void expectKeystrokes(const Case* first, const Case* last) {
  for (const Case* c = first; c != last; ++c) {
    uint16_t keystroke = 0;
    bool made = keystrokeOf({true, c->virtualKey, c->scan, c->character, c->state}, keystroke);
    // A false return becomes none, so one comparison checks both whether a keystroke was made and
    // its value. The starting 0 is expected by no row, so a true return with nothing stored fails
    // too.
    EXPECT_EQ(made ? int(keystroke) : none, c->keystroke) << c->name;
  }
}

TEST(WindowsKeyEvents, KeyDownEvents) {
  expectKeystrokes(std::begin(cases), std::end(cases));
}

TEST(WindowsKeyEvents, KeysWithoutTheirCharacter) {
  expectKeystrokes(std::begin(withoutCharacter), std::end(withoutCharacter));
}

// With Ctrl and Alt both held, Alt wins, as the PC's keyboard BIOS has it:
// a key that gives no character is that key with Alt, Shift or not.
TEST(WindowsKeyEvents, CtrlWithAltIsAlt) {
  struct Key {
    const char* name;
    uint16_t virtualKey;
    uint16_t scan;
    uint32_t state;  // the enhanced flag of the grey keys
    // The one keystroke expected under every combination in held.
    uint16_t alt;
  };
  // The number pad's End and the grey one both expect 0x9F00, so the enhanced flag must not change
  // the result.
  const Key keys[] = {
      {"Up", 0x26, 0x48, enhanced, 0x9800},
      {"Down", 0x28, 0x50, enhanced, 0xA000},
      {"Right", 0x27, 0x4D, enhanced, 0x9D00},
      {"Left", 0x25, 0x4B, enhanced, 0x9B00},
      {"Home", 0x24, 0x47, enhanced, 0x9700},
      {"End", 0x23, 0x4F, enhanced, 0x9F00},
      {"Ins", 0x2D, 0x52, enhanced, 0xA200},
      {"Del", 0x2E, 0x53, enhanced, 0xA300},
      {"PgUp", 0x21, 0x49, enhanced, 0x9900},
      {"PgDn", 0x22, 0x51, enhanced, 0xA100},
      {"number pad End", 0x23, 0x4F, 0, 0x9F00},
      {"F1", 0x70, 0x3B, 0, 0x6800},
      {"F4", 0x73, 0x3E, 0, 0x6B00},
      {"F10", 0x79, 0x44, 0, 0x7100},
      {"F11", 0x7A, 0x57, 0, 0x8B00},
      {"F12", 0x7B, 0x58, 0, 0x8C00},
      {"letter A", 'A', 0x1E, 0, 0x1E00},
      {"digit 1", '1', 0x02, 0, 0x7800},
      {"digit 2, Ctrl-@ alone", '2', 0x03, 0, 0x7900},
  };
  // Alt alone sets the baseline that the others must match. The right-hand pair checks that those
  // flags count as the left ones do, and the last two add Shift.
  const uint32_t held[] = {alt, ctrl | alt, rightAltPressed | rightCtrlPressed, shift | ctrl | alt,
                           shift | alt};
  for (const Key& k : keys) {
    for (uint32_t state : held) {
      uint16_t keystroke = 0;
      SCOPED_TRACE(std::string(k.name) + " with state " + std::to_string(state));
      // The character is 0 for every key, which sets these events apart from the AltGr rows above,
      // where a character is present and wins over Alt.
      ASSERT_TRUE(keystrokeOf({true, k.virtualKey, k.scan, 0, state | k.state}, keystroke));
      EXPECT_EQ(keystroke, k.alt);
    }
  }
}

// Letting a key go makes no keystroke even when the event carries a character, as 'a' does here.
// The exception is Alt let go with a character, typed as a number on the pad: 0x00E9 makes 0x0082,
// with a zero high byte in place of Alt's scan code 0x38.
TEST(WindowsKeyEvents, KeysLetGoMakeNoneButAnAltNumberPadCharacter) {
  uint16_t keystroke = 0;
  EXPECT_FALSE(keystrokeOf({false, 'A', 0x1E, 'a', 0}, keystroke));
  ASSERT_TRUE(keystrokeOf({false, vkMenu, 0x38, 0x00E9, 0}, keystroke));
  EXPECT_EQ(keystroke, 0x0082);
  // Without a character, letting Alt go makes nothing. Only the return value counts here, since
  // keystroke was filled by the call before.
  EXPECT_FALSE(keystrokeOf({false, vkMenu, 0x38, 0, 0}, keystroke));
}

}  // namespace
