// Reading keys: PC keystrokes from the keyboard through the BIOS (a
// character, or 0 and a scan code), or redirected standard input one byte at
// a time.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "platform/seam/pc_keystrokes.h"

struct Keystroke {
  uint8_t character;
  uint8_t scan;
  // Read from a redirected standard input: the byte is the key of its code.
  bool fromInput;
};

// The scan and control codes of PC keystrokes (scan::, control::).
namespace scan = platform::keystrokes::scan;
namespace control = platform::keystrokes::control;

enum class KeyClass : uint8_t {
  Character,    // codes 1 to 255
  FunctionKey,  // F1 to F12 alone
  ExtendedKey,  // every other key that gives 0 and a scan code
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
