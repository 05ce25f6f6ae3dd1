// Reading keys: PC keystrokes from the keyboard through the BIOS (a
// character, or 0 and a scan code), or redirected standard input one byte at
// a time.
#pragma once

#include <cstdint>

#include "base/text.h"

struct Keystroke {
  uint8_t character;
  uint8_t scan;
  // Read from a redirected standard input: the byte is the key of its code.
  bool fromInput;
};

// Scan codes of the special keys the line editor gives a use.
namespace scan {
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

enum class KeyClass : uint8_t {
  Character,    // codes 1 to 255
  FunctionKey,  // F1 to F12 alone
  SpecialKey,   // every other key that gives 0 and a scan code
  Other,        // Ctrl-Break and keystrokes no operation knows
};

KeyClass classifyKey(const Keystroke& key);

inline bool isCtrlBreak(const Keystroke& key) {
  return !key.fromInput && key.character == 0 && key.scan == 0;
}

// The next keystroke for the line being typed: from the keyboard, or one
// byte of a redirected standard input (false at its end).
bool readLineKey(Keystroke& key);

// The next keystroke as 0, 1 or 2 characters; empty when none waits.
void pollKey(Text& key);
void waitForKey();

// Forgets what the previous process read (the test platform runs many).
void resetKeyboard();
