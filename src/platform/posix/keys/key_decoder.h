// Terminal input bytes turned into PC keystrokes (scan code << 8 | character).
//
// Plain bytes are character keys (127 and 8 are Backspace; 10, a line feed,
// is Enter as 13 is). Escape sequences are looked up in one table of known
// sequences: the terminal's own (from its terminfo entry, added at start)
// ahead of the built-in ones of xterm, urxvt, st, the Linux console and
// PuTTY; where two keys send the same bytes, the first entry, the unmodified
// key, wins. Sequences the table does not hold are parsed as CSI and SS3
// with xterm modifier parameters and urxvt's
// $ ^ @ suffixes. ESC and one more byte is Alt with that key, and ESC
// before a sequence Alt with its key: the PC's Alt keystroke, none where the
// PC has none. With Ctrl and Alt both held, Alt wins, the BIOS's one rule
// (platform/seam/pc_keystrokes.h). A
// sequence that is not a key is dropped whole, never read as Esc and text.
// Cursor-position reports are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace platform::posix {

struct KeyDecoder {
  uint8_t pending[32];
  uint8_t length = 0;
  bool discarding = false;  // an overlong sequence: skipped to its end
  // Bytes above 127 are whole characters (decoded from the locale's set),
  // not UTF-8's lead and continuation bytes.
  bool wholeCharacters = false;
};

// How long a begun sequence waits for its next byte: a lone ESC (or Alt's
// ESC ESC) briefly, one that has clearly begun long enough for a slow link.
inline constexpr int loneEscapeWaitMs = 100;
inline constexpr int sequenceWaitMs = 500;

// Adds a terminal's own sequence for a key; a sequence already known keeps
// its first key. Sequences that do not begin with ESC are ignored.
void addKeySequence(const char* bytes, uint16_t key);

// Forgets every added sequence: only the built-in table is left.
void resetKeySequences();

void feedKeyByte(KeyDecoder& decoder, uint8_t byte, std::deque<uint16_t>& keys);

// Whether a sequence has begun and waits for more bytes.
inline bool keyDecoderWaiting(const KeyDecoder& decoder) {
  return decoder.length > 0 || decoder.discarding;
}

// Milliseconds to wait for the next byte of what has begun; 0 when nothing
// has begun.
int keyDecoderWaitMs(const KeyDecoder& decoder);

// A wait for keys, elapsedMs after the last byte came: whether what has
// begun is over (flushKeyDecoder now), and else how long to wait for the
// next byte, waitMs (-1: until something comes) cut to what is left.
struct KeyWait {
  bool over;
  int waitMs;
};
inline KeyWait keyWaitAfter(const KeyDecoder& decoder, long elapsedMs, int waitMs) {
  if (!keyDecoderWaiting(decoder)) return {false, waitMs};
  long left = keyDecoderWaitMs(decoder) - elapsedMs;
  if (left <= 0) return {true, waitMs};
  if (waitMs < 0 || waitMs > left) waitMs = int(left);
  return {false, waitMs};
}

// No more bytes came in time: a lone ESC is Esc, ESC ESC two of them, ESC O
// Alt-O; any other begun sequence is dropped.
void flushKeyDecoder(KeyDecoder& decoder, std::deque<uint16_t>& keys);

// The whole decoder without I/O: the keystrokes of bytes fed to a fresh
// decoder and then a timeout, at most capacity of them; returns how many.
size_t decodeKeyBytes(const uint8_t* bytes, size_t count, uint16_t* keys, size_t capacity);

// A cursor-position report: ESC [ row ; column R. Returns false for
// anything else.
bool parseCursorReport(const uint8_t* bytes, uint8_t length, int& row, int& column);

// The PC keystroke of a terminfo key capability (kcuu1, kf13, kLFT5, ...);
// 0 for a capability that names no key. vt220Numbering: the terminal counts
// F11 to F20 as Shift with F1 to F10 (urxvt, the Linux console), where xterm
// counts F13 to F24 as Shift with F1 to F12.
uint16_t keyOfCapability(const char* name, bool vt220Numbering);

}  // namespace platform::posix
