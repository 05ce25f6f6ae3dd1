#include "platform/windows/key_events.h"

#include "platform/seam/pc_keystrokes.h"
#include "platform/shared/glyphs/cp437.h"

namespace platform::windows {

namespace {

using namespace platform::keystrokes;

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

// Keys that type a character at the PC but may come from the console with
// none (Wine gives Esc so), known by their virtual key: the BIOS's keystroke
// for each layer, plain, Shift, Ctrl, Alt.
struct NamedKey {
  uint16_t virtualKey;
  uint16_t byLayer[4];
};

constexpr NamedKey namedKeys[] = {
    {vkBack, {0x0E08, 0x0E08, 0x0E7F, 0x0E00}},    // Backspace
    {vkTab, {0x0F09, 0x0F00, 0x9400, 0xA500}},     // Tab
    {vkReturn, {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00}},  // Enter, the number pad's too
    {vkEscape, {0x011B, 0x011B, 0x011B, 0x0100}},  // Esc
    {vkSpace, {0x3920, 0x3920, 0x3920, 0x3920}},   // Space
};

bool namedKeystroke(uint16_t virtualKey, uint8_t modifiers, uint16_t& keystroke) {
  for (const NamedKey& key : namedKeys) {
    if (key.virtualKey == virtualKey) {
      keystroke = key.byLayer[uint8_t(layerOf(modifiers))];
      return true;
    }
  }
  // Ctrl with a letter is its control code.
  if ((modifiers & ctrlHeld) != 0 && virtualKey >= 'A' && virtualKey <= 'Z') {
    int letter = virtualKey - 'A';
    keystroke = characterKey(letterScans[letter], uint8_t(letter + 1));
    return true;
  }
  return false;
}

}  // namespace

bool keystrokeOf(const KeyEvent& event, uint16_t& keystroke) {
  uint8_t character = 0;
  if (!event.keyDown) {
    // A character composed with Alt and the number pad comes as Alt is let go.
    if (event.virtualKey == vkMenu && event.character != 0 &&
        platform::glyphs::characterOf(event.character, character)) {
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
  uint8_t modifiers =
      uint8_t((alt ? altHeld : 0) | (ctrl ? ctrlHeld : 0) | (shift ? shiftHeld : 0));

  // Alt with a letter or a digit; Ctrl with Alt is AltGr and types when the
  // layout gives it a character, else it is Alt with the key.
  if (alt && (!ctrl || event.character == 0) && altKeystroke(scan, keystroke)) return true;
  if (event.character != 0) {
    if (event.character == control::tab && shift) {
      keystroke = extendedKey(scan::tab);
      return true;
    }
    // A character code page 437 lacks types the substitute character, 26,
    // as on every host; one beyond UTF-16's first plane comes as two
    // events, its two surrogates, and types one.
    if (event.character >= 0xDC00 && event.character < 0xE000) return false;
    if (!platform::glyphs::characterOf(event.character, character)) character = 0x1A;
    keystroke = characterKey(scan, character);
    return true;
  }
  if (namedKeystroke(event.virtualKey, modifiers, keystroke)) return true;
  // The console gives a key's make code as its scan code.
  if (functionOrCursorKeystroke(scan, modifiers, keystroke)) return true;
  // Ctrl-2 (Ctrl-@) is the character 0 with its key's scan code, as the BIOS
  // gives it.
  if (ctrl && scan == 0x03) {
    keystroke = 0x0300;
    return true;
  }
  return false;
}

}  // namespace platform::windows
