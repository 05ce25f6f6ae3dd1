#include "platform/web/web_keys.h"

#include "platform/seam/pc_keystrokes.h"
#include "platform/shared/glyphs/cp437.h"

namespace platform::web {

namespace {

using namespace platform::keystrokes;

// The character Ctrl makes of a key that types one, as the BIOS gives it:
// a letter's control code, and those of a few other keys; 0 for none.
uint8_t controlCharacter(uint8_t scan, uint32_t character) {
  if (character >= 'a' && character <= 'z') return uint8_t(character - 'a' + 1);
  if (character >= 'A' && character <= 'Z') return uint8_t(character - 'A' + 1);
  switch (scan) {
    case 0x1A:  // [
      return control::escape;
    case 0x2B:  // backslash
      return 0x1C;
    case 0x1B:  // ]
      return 0x1D;
    case 0x0C:  // -
      return 0x1F;
    case scan::enter:
      return control::lineFeed;
    case scan::escape:
      return control::escape;
    case scan::space:
      return ' ';
    case scan::backspace:
      return 0x7F;
    default:
      return 0;
  }
}

}  // namespace

bool keystrokeOf(const platform::web::KeyPress& key, uint16_t& keystroke) {
  uint8_t scan = key.scan;
  uint8_t modifiers =
      uint8_t((key.alt ? altHeld : 0) | (key.ctrl ? ctrlHeld : 0) | (key.shift ? shiftHeld : 0));
  if (key.ctrl && !key.alt && scan == breakScan) {
    keystroke = 0x0000;
    return true;
  }
  // Alt with a letter or a digit, Ctrl held or not (the page sends AltGr's
  // characters without Ctrl and Alt).
  if (key.alt && altKeystroke(scan, keystroke)) return true;
  if (key.character == 0) return functionOrCursorKeystroke(scan, modifiers, keystroke);
  if (key.ctrl && !key.alt) {
    uint8_t control = controlCharacter(scan, key.character);
    if (control != 0) {
      keystroke = characterKey(scan, control);
      return true;
    }
    // Ctrl-2 (Ctrl-@) is the character 0 with its key's scan code.
    if (scan == 0x03) {
      keystroke = extendedKey(scan);
      return true;
    }
    return false;
  }
  if (key.character == control::tab && key.shift) {
    keystroke = extendedKey(scan::tab);
    return true;
  }
  // A character code page 437 lacks types the substitute character, 26.
  uint8_t character = 0;
  if (!platform::glyphs::characterOf(key.character, character)) character = 0x1A;
  keystroke = characterKey(scan, character);
  return true;
}

}  // namespace platform::web
