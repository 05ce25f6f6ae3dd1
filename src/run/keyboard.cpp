#include "run/keyboard.h"

#include "base/process_values.h"
#include "base/stops.h"
#include "platform/seam/services.h"

namespace {

// On a host, a line of redirected input may end in LF alone: such an LF acts
// as Enter. After a CR it stays a key of its own.
bool lastInputWasCr = false;

bool readInputByte(uint8_t& byte) {
  if (!platform::readStandardInput(byte)) return false;
  if (byte == control::lineFeed && !lastInputWasCr) byte = control::carriageReturn;
  lastInputWasCr = byte == control::carriageReturn;
  return true;
}

bool inRange(uint8_t value, uint8_t low, uint8_t high) {
  return value >= low && value <= high;
}

}  // namespace

KeyClass classifyKey(const Keystroke& key) {
  if (key.fromInput || key.character != 0) return KeyClass::Character;
  uint8_t s = key.scan;
  if (inRange(s, 0x3B, 0x44) || s == 0x85 || s == 0x86) return KeyClass::FunctionKey;
  bool extended = s == 0x0F                                            // Shift-Tab
                  || platform::keystrokes::isLetterScan(s)             // Alt with a letter
                  || inRange(s, 0x47, 0x49) || s == 0x4B || s == 0x4D  // cursor keys
                  || inRange(s, 0x4F, 0x53)                            //
                  || inRange(s, 0x54, 0x71)               // F1-F10 with Shift, Ctrl, Alt
                  || inRange(s, 0x73, 0x77) || s == 0x84  // Ctrl with cursor keys
                  || inRange(s, 0x78, 0x81)               // Alt with a digit
                  || inRange(s, 0x87, 0x8C);              // F11, F12 with a shift key
  return extended ? KeyClass::ExtendedKey : KeyClass::Other;
}

bool readLineKey(Keystroke& key) {
  if (!stdinIsConsole) {
    uint8_t byte = 0;
    if (!readInputByte(byte)) return false;
    key = {byte, 0, true};
    return true;
  }
  uint16_t stroke = platform::readKeystroke();
  key = {uint8_t(stroke & 0xFF), uint8_t(stroke >> 8), false};
  return true;
}

void pollKey(Text& key) {
  clearText(key);
  if (!stdinIsConsole) {
    uint8_t byte = 0;
    // The end of redirected input ends the run as a normal end.
    if (!readInputByte(byte)) normalEnd();
    appendByte(key, byte);
    return;
  }
  if (!platform::keystrokeWaiting()) return;
  uint16_t stroke = platform::readKeystroke();
  Keystroke k = {uint8_t(stroke & 0xFF), uint8_t(stroke >> 8), false};
  switch (classifyKey(k)) {
    case KeyClass::Character:
      appendByte(key, k.character);
      break;
    case KeyClass::FunctionKey:
    case KeyClass::ExtendedKey:
      appendByte(key, 0);
      appendByte(key, k.scan);
      break;
    case KeyClass::Other:
      break;
  }
}

void waitForKey() {
  Text key;
  for (;;) {
    if (stdinIsConsole) platform::awaitKeystroke();
    pollKey(key);
    if (key.length != 0) return;
  }
}

void resetKeyboard() {
  lastInputWasCr = false;
}
