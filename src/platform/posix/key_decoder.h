// Terminal input bytes turned into PC keystrokes (scan code << 8 | character).
//
// Plain bytes are character keys (127 and 8 are Backspace); CSI and SS3
// sequences, with xterm modifier parameters, become the special keys with
// their BIOS scan codes; ESC and a letter or digit is Alt with it; an ESC
// that nothing follows in time is Esc. Cursor-position reports are dropped.
#pragma once

#include <cstdint>
#include <deque>

namespace host {

struct KeyDecoder {
  uint8_t pending[32];
  uint8_t length = 0;
};

void feedKeyByte(KeyDecoder& decoder, uint8_t byte, std::deque<uint16_t>& keys);

// Whether an escape sequence has begun and waits for more bytes.
inline bool keyDecoderWaiting(const KeyDecoder& decoder) {
  return decoder.length > 0;
}

// No more bytes came in time: what has begun stands for itself.
void flushKeyDecoder(KeyDecoder& decoder, std::deque<uint16_t>& keys);

// A cursor-position report: ESC [ row ; column R. Returns false for
// anything else.
bool parseCursorReport(const uint8_t* bytes, uint8_t length, int& row, int& column);

}  // namespace host
