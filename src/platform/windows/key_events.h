// Console key events as PC keystrokes (scan code << 8 | character).
//
// An event that carries a character is that character in code page 437, so
// AltGr characters stay characters; Alt with a letter or a digit, and Shift
// with Tab, are the BIOS's extended keys. An event without a character is an
// extended key by its scan code and shift state: function keys, cursor keys,
// Ins and Del, alone or with Ctrl or Alt; or, for Esc, Enter, Backspace, Tab,
// Space and Ctrl with a letter, which Wine may send without their character,
// the keystroke of their virtual key. With Ctrl and Alt both held, Alt
// wins, the BIOS's one rule (platform/seam/pc_keystrokes.h). Shift,
// Ctrl, Alt and the lock keys alone make no keystroke, nor does Ctrl-Break,
// which comes as a signal.
//
// The event's fields are the console's own (KEY_EVENT_RECORD); nothing here
// calls Windows, so the table is tested on any host.
#pragma once

#include <cstdint>

namespace platform::windows {

// dwControlKeyState bits.
inline constexpr uint32_t rightAltPressed = 0x0001;
inline constexpr uint32_t leftAltPressed = 0x0002;
inline constexpr uint32_t rightCtrlPressed = 0x0004;
inline constexpr uint32_t leftCtrlPressed = 0x0008;
inline constexpr uint32_t shiftPressed = 0x0010;
inline constexpr uint32_t enhancedKey = 0x0100;

// Virtual-key codes of the keys known without a character.
inline constexpr uint16_t vkBack = 0x08;
inline constexpr uint16_t vkTab = 0x09;
inline constexpr uint16_t vkReturn = 0x0D;
inline constexpr uint16_t vkEscape = 0x1B;
inline constexpr uint16_t vkSpace = 0x20;

// Virtual-key codes of the keys that make no keystroke alone.
inline constexpr uint16_t vkCancel = 0x03;
inline constexpr uint16_t vkShift = 0x10;
inline constexpr uint16_t vkControl = 0x11;
inline constexpr uint16_t vkMenu = 0x12;
inline constexpr uint16_t vkPause = 0x13;
inline constexpr uint16_t vkCapital = 0x14;
inline constexpr uint16_t vkLeftWindows = 0x5B;
inline constexpr uint16_t vkRightWindows = 0x5C;
inline constexpr uint16_t vkApplications = 0x5D;
inline constexpr uint16_t vkNumLock = 0x90;
inline constexpr uint16_t vkScrollLock = 0x91;
inline constexpr uint16_t vkLeftShift = 0xA0;
inline constexpr uint16_t vkRightMenu = 0xA5;

struct KeyEvent {
  bool keyDown;
  uint16_t virtualKey;
  uint16_t scanCode;
  uint16_t character;  // UTF-16, 0 for none
  uint32_t controlState;
};

// false when the event makes no keystroke.
bool keystrokeOf(const KeyEvent& event, uint16_t& keystroke);

}  // namespace platform::windows
