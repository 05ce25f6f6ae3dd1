#include "platform/windows/key_events.h"

#include "platform/glyphs/cp437.h"

namespace winkeys {

namespace {

// A special key's scan code alone (Shift changes nothing) and with Ctrl, Alt.
struct SpecialScans {
  uint8_t plain, ctrl, alt;
};

constexpr SpecialScans cursorKeys[] = {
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

bool makesNoKeystroke(uint16_t virtualKey) {
  switch (virtualKey) {
    case vkCancel:
    case vkShift:
    case vkControl:
    case vkMenu:
    case vkPause:
    case vkCapital:
    case vkLeftWindows:
    case vkRightWindows:
    case vkApplications:
    case vkNumLock:
    case vkScrollLock:
      return true;
    default:
      return virtualKey >= vkLeftShift && virtualKey <= vkRightMenu;
  }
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

uint16_t specialKey(uint8_t scan) {
  return uint16_t(scan << 8);
}

}  // namespace

bool keystrokeOf(const KeyEvent& event, uint16_t& keystroke) {
  uint8_t character = 0;
  if (!event.keyDown) {
    // A character composed with Alt and the number pad comes as Alt is let go.
    if (event.virtualKey == vkMenu && event.character != 0 &&
        glyphs::characterOf(event.character, character)) {
      keystroke = character;
      return true;
    }
    return false;
  }
  if (makesNoKeystroke(event.virtualKey)) return false;
  uint8_t scan = uint8_t(event.scanCode);
  bool alt = (event.controlState & (leftAltPressed | rightAltPressed)) != 0;
  bool ctrl = (event.controlState & (leftCtrlPressed | rightCtrlPressed)) != 0;
  bool shift = (event.controlState & shiftPressed) != 0;

  // Alt alone with a letter or a digit; Ctrl with Alt is AltGr and types.
  if (alt && !ctrl) {
    if (isLetterScan(scan)) {
      keystroke = specialKey(scan);
      return true;
    }
    if (isDigitScan(scan)) {
      keystroke = specialKey(uint8_t(0x78 + scan - 0x02));
      return true;
    }
  }
  if (event.character != 0) {
    if (event.character == 9 && shift) {
      keystroke = specialKey(0x0F);
      return true;
    }
    if (!glyphs::characterOf(event.character, character)) return false;
    keystroke = uint16_t(scan << 8 | character);
    return true;
  }
  uint8_t function = functionKeyScan(scan, shift, ctrl, alt);
  if (function != 0) {
    keystroke = specialKey(function);
    return true;
  }
  for (const SpecialScans& key : cursorKeys) {
    if (key.plain == scan) {
      keystroke = specialKey(ctrl ? key.ctrl : alt ? key.alt : key.plain);
      return true;
    }
  }
  // Ctrl-2 (Ctrl-@) is the character 0 with its key's scan code, as the BIOS
  // gives it.
  if (ctrl && scan == 0x03) {
    keystroke = 0x0300;
    return true;
  }
  return false;
}

}  // namespace winkeys
