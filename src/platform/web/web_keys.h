// A key pressed in the browser as a PC keystroke (scan code << 8 |
// character), as the keyboard BIOS gives it.
//
// The page names the key by its place on a PC keyboard (the scan code of
// KeyboardEvent.code) and the character it types (KeyboardEvent.key), so
// the browser's own keyboard layout decides the characters. The shared
// keystroke table (keystrokes/) gives the codes, with its one rule for Ctrl
// with Alt: Alt wins. AltGr's characters come from the page as characters,
// without Ctrl and Alt. Ctrl with Break is Ctrl-Break.
#pragma once

#include <cstdint>

#include "platform/web/page_bridge.h"

namespace platform::web {

// Scan codes the page gives keys that have none of their own on a PC.
inline constexpr uint8_t breakScan = 0x46;  // Pause/Break, read as Break with Ctrl

// false when the key makes no keystroke.
bool keystrokeOf(const platform::web::KeyPress& key, uint16_t& keystroke);

}  // namespace platform::web
