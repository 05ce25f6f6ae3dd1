/*
 * Turns terminal input into keystrokes one byte at a time. feedKeyByte keeps an unfinished escape
 * sequence in the decoder and queues a key once the bytes settle it; decodeCsi and decodeSs3
 * translate whole sequences through the scan code tables. A lone ESC cannot be told from the start
 * of a sequence by its bytes, so the caller must call flushKeyDecoder when no more come. Inside
 * the decoding functions 0 means no key, and emit drops it.
 */
#include "platform/posix/key_decoder.h"

namespace host {

namespace {

constexpr uint16_t escKey = 0x011B;

// BIOS scan codes of the letters a to z.
constexpr uint8_t letterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// A special key's scan code alone and with Shift, Ctrl, Alt.
struct SpecialScans {
  uint8_t plain, shift, ctrl, alt;
};

enum SpecialKey : uint8_t {
  Up,
  Down,
  Right,
  Left,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  F1
};

// Rows follow the order of SpecialKey, because specialKey uses the enum value as the index.
constexpr SpecialScans specialScans[] = {
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
};

// Modifiers are bits: 1 Shift, 2 Alt, 4 Ctrl. Ctrl wins over Alt and Alt over Shift. F11 and F12
// need their own bases, as their codes do not follow on from F10: Ctrl-F12 is 0x89 + 1, giving
// 0x8A00.
uint16_t functionKey(int number, int modifiers) {
  bool shift = modifiers & 1, alt = modifiers & 2, ctrl = modifiers & 4;
  uint8_t s;
  if (number <= 10) {
    int i = number - 1;
    s = uint8_t(ctrl ? 0x5E + i : alt ? 0x68 + i : shift ? 0x54 + i : 0x3B + i);
  } else {
    int i = number - 11;
    s = uint8_t(ctrl ? 0x89 + i : alt ? 0x8B + i : shift ? 0x87 + i : 0x85 + i);
  }
  return uint16_t(s << 8);
}

uint16_t specialKey(SpecialKey key, int modifiers) {
  const SpecialScans& s = specialScans[key];
  uint8_t code = (modifiers & 4) ? s.ctrl : (modifiers & 2) ? s.alt : s.plain;
  return uint16_t(code << 8);
}

uint16_t plainKey(uint8_t byte) {
  switch (byte) {
    case 13:
      return 0x1C0D;
    case 10:
      return 0x1C0A;
    case 9:
      return 0x0F09;
    case 8:
    case 127:
      return 0x0E08;
    case 0:
      return 0x0300;
    case 28:
      return 0x2B1C;
    case 29:
      return 0x1B1D;
    case 30:
      return 0x071E;
    case 31:
      return 0x0C1F;
    case ' ':
      return 0x3920;
    default:
      break;
  }
  // Ctrl with a letter: byte 1 is Ctrl-A, 0x1E01. Bytes 8, 9, 10 and 13 never get here, since the
  // switch has already made them Backspace, Tab and Enter.
  if (byte >= 1 && byte <= 26) return uint16_t(letterScans[byte - 1] << 8 | byte);
  if (byte >= 'a' && byte <= 'z') return uint16_t(letterScans[byte - 'a'] << 8 | byte);
  if (byte >= 'A' && byte <= 'Z') return uint16_t(letterScans[byte - 'A'] << 8 | byte);
  // Digits, punctuation and bytes from 128 up carry scan code 0, so '1' is 0x0031.
  return byte;
}

// ESC followed by a letter or a digit: Alt with that key; 0 for others.
uint16_t altKey(uint8_t byte) {
  if (byte >= 'a' && byte <= 'z') return uint16_t(letterScans[byte - 'a'] << 8);
  if (byte >= 'A' && byte <= 'Z') return uint16_t(letterScans[byte - 'A'] << 8);
  if (byte >= '1' && byte <= '9') return uint16_t((0x78 + byte - '1') << 8);
  if (byte == '0') return 0x8100;
  return 0;
}

struct Parameters {
  int values[4];
  int count;
  bool privateMarker;
};

// Reads numbers parted by semicolons. An empty field counts as 0, so ";5" gives count 2 with
// values 0 and 5, but a trailing semicolon adds none.
Parameters parseParameters(const uint8_t* bytes, uint8_t length) {
  Parameters p = {{0, 0, 0, 0}, 0, false};
  bool inNumber = false;
  for (uint8_t i = 0; i < length; ++i) {
    uint8_t c = bytes[i];
    if (c >= '0' && c <= '9') {
      if (!inNumber) {
        if (p.count == 4) break;
        ++p.count;
        inNumber = true;
      }
      p.values[p.count - 1] = p.values[p.count - 1] * 10 + (c - '0');
      // The cap keeps a long run of digits from overflowing the int.
      if (p.values[p.count - 1] > 9999) p.values[p.count - 1] = 9999;
    } else if (c == ';') {
      if (!inNumber && p.count < 4) ++p.count;
      inNumber = false;
    } else {
      p.privateMarker = true;
    }
  }
  return p;
}

// The second parameter is one more than the modifier bits: 5 gives 4, Ctrl. A missing one, 0 or 1
// means no modifier.
int modifiersOf(const Parameters& p) {
  if (p.count < 2 || p.values[1] < 2) return 0;
  return (p.values[1] - 1) & 7;
}

bool cursorKey(uint8_t final, SpecialKey& key) {
  switch (final) {
    case 'A':
      key = Up;
      return true;
    case 'B':
      key = Down;
      return true;
    case 'C':
      key = Right;
      return true;
    case 'D':
      key = Left;
      return true;
    case 'H':
      key = Home;
      return true;
    case 'F':
      key = End;
      return true;
    default:
      return false;
  }
}

// The keystroke of a complete CSI sequence (pending holds ESC [ ... final);
// 0 when it stands for no key.
uint16_t decodeCsi(const uint8_t* pending, uint8_t length) {
  uint8_t final = pending[length - 1];
  // Must come before the parameters are parsed, where the second '[' would count as a private
  // marker and lose the key.
  if (length == 4 && pending[2] == '[') {
    // The Linux console's F1 to F5: ESC [ [ A to E.
    if (final >= 'A' && final <= 'E') return functionKey(final - 'A' + 1, 0);
    return 0;
  }
  // Leaves out ESC, '[' and the final byte, so length must be at least 3.
  Parameters p = parseParameters(pending + 2, uint8_t(length - 3));
  if (p.privateMarker) return 0;
  int modifiers = modifiersOf(p);
  SpecialKey key;
  if (cursorKey(final, key)) return specialKey(key, modifiers);
  switch (final) {
    case 'P':
    case 'Q':
    case 'S':
      return functionKey(final - 'P' + 1, modifiers);
    case 'R':
      // F3 with a modifier is ESC [ 1 ; m R; any other such sequence is a
      // cursor-position report, which is no key.
      if (p.count == 0) return functionKey(3, 0);
      if (p.count == 2 && p.values[0] == 1 && p.values[1] >= 2 && p.values[1] <= 8) {
        return functionKey(3, modifiers);
      }
      return 0;
    case 'Z':
      return 0x0F00;
    case '~':
      break;
    default:
      return 0;
  }
  // The numbers skip 16 and 22, hence the three offsets below: 15 is F5, 17 is F6, 21 is F10 and
  // 23 is F11.
  int code = p.count > 0 ? p.values[0] : 0;
  switch (code) {
    case 1:
    case 7:
      return specialKey(Home, modifiers);
    case 2:
      return specialKey(Insert, modifiers);
    case 3:
      return specialKey(Delete, modifiers);
    case 4:
    case 8:
      return specialKey(End, modifiers);
    case 5:
      return specialKey(PageUp, modifiers);
    case 6:
      return specialKey(PageDown, modifiers);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return functionKey(code - 10, modifiers);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return functionKey(code - 11, modifiers);
    case 23:
    case 24:
      return functionKey(code - 12, modifiers);
    default:
      return 0;
  }
}

// SS3 sequences: ESC O, an optional modifier digit, a final byte.
uint16_t decodeSs3(const uint8_t* pending, uint8_t length) {
  uint8_t final = pending[length - 1];
  int modifiers = 0;
  if (length == 4 && pending[2] >= '2' && pending[2] <= '8') modifiers = (pending[2] - '1') & 7;
  SpecialKey key;
  if (cursorKey(final, key)) return specialKey(key, modifiers);
  if (final >= 'P' && final <= 'S') return functionKey(final - 'P' + 1, modifiers);
  if (final == 'M') return 0x1C0D;  // keypad Enter
  return 0;
}

void emit(std::deque<uint16_t>& keys, uint16_t key) {
  if (key != 0) keys.push_back(key);
}

}  // namespace

void feedKeyByte(KeyDecoder& d, uint8_t byte, std::deque<uint16_t>& keys) {
  if (d.length == 0) {
    if (byte == 0x1B) {
      d.pending[d.length++] = byte;
    } else {
      keys.push_back(plainKey(byte));
    }
    return;
  }
  if (d.length == 1) {
    if (byte == '[' || byte == 'O') {
      d.pending[d.length++] = byte;
      return;
    }
    // Cleared first, so that the second ESC starts a new sequence and the call below takes its
    // byte as a plain key.
    d.length = 0;
    if (byte == 0x1B) {
      keys.push_back(escKey);
      d.pending[d.length++] = byte;
      return;
    }
    uint16_t alt = altKey(byte);
    if (alt != 0) {
      keys.push_back(alt);
      return;
    }
    // No Alt key fits this byte, so ESC was the Esc key and the byte is a key of its own.
    keys.push_back(escKey);
    feedKeyByte(d, byte, keys);
    return;
  }
  if (d.length >= sizeof d.pending - 1) {
    d.length = 0;  // too long to be a key: dropped
    return;
  }
  d.pending[d.length++] = byte;
  if (d.pending[1] == 'O') {
    if (d.length == 3 && byte >= '0' && byte <= '9') return;
    emit(keys, decodeSs3(d.pending, d.length));
    d.length = 0;
    return;
  }
  // CSI: parameters and intermediates until a final byte.
  if (d.length == 3 && byte == '[') return;
  // '[' is itself in the range of final bytes, so this form is handled before the general test,
  // which would end it too early.
  if (d.length == 4 && d.pending[2] == '[') {
    emit(keys, decodeCsi(d.pending, d.length));
    d.length = 0;
    return;
  }
  if (byte >= 0x20 && byte <= 0x3F) return;
  // A control byte or one above 0x7E ends the sequence without a key.
  if (byte >= 0x40 && byte <= 0x7E) emit(keys, decodeCsi(d.pending, d.length));
  d.length = 0;
}

void flushKeyDecoder(KeyDecoder& d, std::deque<uint16_t>& keys) {
  if (d.length == 0) return;
  uint8_t length = d.length;
  d.length = 0;
  keys.push_back(escKey);
  // ESC [ becomes Esc and '['; ESC O becomes Esc and 0x184F. Longer unfinished sequences leave
  // only Esc.
  if (length == 2) keys.push_back(d.pending[1] == '[' ? uint16_t(0x1A5B) : plainKey('O'));
}

bool parseCursorReport(const uint8_t* bytes, uint8_t length, int& row, int& column) {
  // The shortest report, ESC [ 1 ; 1 R, has six bytes. Row and column are written only on success.
  if (length < 6 || bytes[0] != 0x1B || bytes[1] != '[' || bytes[length - 1] != 'R') return false;
  Parameters p = parseParameters(bytes + 2, uint8_t(length - 3));
  if (p.privateMarker || p.count != 2 || p.values[0] < 1 || p.values[1] < 1) return false;
  row = p.values[0];
  column = p.values[1];
  return true;
}

}  // namespace host
