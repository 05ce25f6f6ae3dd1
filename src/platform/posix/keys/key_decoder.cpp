#include "platform/posix/keys/key_decoder.h"

#include <cstring>

#include "platform/seam/pc_keystrokes.h"

namespace platform::posix {

namespace {

using namespace platform::keystrokes;

constexpr uint16_t escKey = characterKey(scan::escape, control::escape);
constexpr uint16_t shiftTabKey = extendedKey(scan::tab);
constexpr uint16_t enterKey = characterKey(scan::enter, control::carriageReturn);

constexpr uint16_t functionKey(int number, int modifiers) {
  return extendedKey(functionScan(number, uint8_t(modifiers)));
}

constexpr uint16_t cursorKey(CursorKey key, int modifiers) {
  return extendedKey(cursorScan(key, uint8_t(modifiers)));
}

// A keypad key in application mode by its character; a digit is the digit row's.
uint16_t keypadKey(uint8_t character) {
  constexpr uint8_t fromStar[] = {scan::keypadStar,  scan::keypadPlus, scan::comma,
                                  scan::keypadMinus, scan::period,     scan::slash};
  if (character == '=') return characterKey(scan::equals, character);
  if (character < '0') return characterKey(fromStar[character - '*'], character);
  return characterKey(digitRowScan(character), character);
}

// The same keystroke with Alt held: ESC ahead of a sequence (urxvt, PuTTY).
// Alt wins over what else is held.
uint16_t withAlt(uint16_t key) {
  uint8_t scanCode = uint8_t(key >> 8);
  if ((key & 0xFF) != 0) return key;
  CursorKey cursor;
  if (cursorKeyOfScan(scanCode, cursor, true)) return cursorKey(cursor, altHeld);
  int number = functionKeyOfScan(scanCode);
  if (number != 0) return functionKey(number, altHeld);
  return key;
}

uint16_t plainKey(uint8_t byte) {
  switch (byte) {
    case 13:
    case 10:
      // Line feed (Ctrl-J, alacritty's keypad Enter) is Enter, as readline
      // takes it; the PC's keypad Enter is a carriage return too.
      return enterKey;
    case 9:
      return characterKey(scan::tab, control::tab);
    case 8:
    case 127:
      return characterKey(scan::backspace, control::backspace);
    case 0:
      return characterKey(digitRowScan('2'), 0);  // Ctrl-2 (Ctrl-@)
    case 28:
      return characterKey(scan::backslash, byte);  // Ctrl-backslash
    case 29:
      return characterKey(scan::rightBracket, byte);  // Ctrl-]
    case 30:
      return characterKey(digitRowScan('6'), byte);  // Ctrl-6 (Ctrl-^)
    case 31:
      return characterKey(scan::minus, byte);  // Ctrl-minus (Ctrl-_)
    case ' ':
      return characterKey(scan::space, ' ');
    default:
      break;
  }
  if (byte >= 1 && byte <= 26) return uint16_t(letterScans[byte - 1] << 8 | byte);
  if (byte >= 'a' && byte <= 'z') return uint16_t(letterScans[byte - 'a'] << 8 | byte);
  if (byte >= 'A' && byte <= 'Z') return uint16_t(letterScans[byte - 'A'] << 8 | byte);
  return byte;
}

// ESC followed by one byte: Alt with that key, as the PC's keyboard gives
// it. Alt with a letter or a digit, and Ctrl-Alt with a letter (the PC
// lets Alt win), are keystrokes of their own; Alt-Space is a blank; Alt
// with any other key is no keystroke at the PC (0), or one the line editor
// has no use for (Alt with minus and equals).
uint16_t altKey(uint8_t byte) {
  if (byte >= 'a' && byte <= 'z') return uint16_t(letterScans[byte - 'a'] << 8);
  if (byte >= 'A' && byte <= 'Z') return uint16_t(letterScans[byte - 'A'] << 8);
  if (byte >= '0' && byte <= '9') return extendedKey(altDigitRowScan(digitRowScan(byte)));
  switch (byte) {
    case '-':
      return extendedKey(scan::altMinus);
    case '=':
      return extendedKey(scan::altEquals);
    case ' ':
      return characterKey(scan::space, ' ');
    case 9:
      return shiftTabKey;  // the Linux console's Shift-Tab
    case 127:
    case 8:
      return extendedKey(scan::backspace);  // Alt-Backspace
    case 13:
    case 10:
      return extendedKey(scan::enter);  // Alt-Enter
    default:
      break;
  }
  if (byte >= 1 && byte <= 26) return uint16_t(letterScans[byte - 1] << 8);
  return 0;
}

// The bytes a character takes in UTF-8 after its first one; ESC ahead of a
// character beyond ASCII is Alt with a key the PC does not have, and the
// whole character goes with it.
int continuationBytes(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return 0;
}

// --- The table of known sequences ---

struct KnownSequence {
  char bytes[16];
  uint16_t key;
};

// Sequences that the parser below would not read right: st's without keypad
// mode, urxvt's shifted and Ctrl arrows.
struct BuiltIn {
  const char* bytes;
  uint16_t key;
};

constexpr BuiltIn builtInSequences[] = {
    {"\x1b[P", cursorKey(Delete, 0)},          {"\x1b[4h", cursorKey(Insert, 0)},
    {"\x1b[4l", cursorKey(Insert, shiftHeld)}, {"\x1b[L", cursorKey(Insert, ctrlHeld)},
    {"\x1b[M", cursorKey(Delete, ctrlHeld)},   {"\x1b[2K", cursorKey(Delete, shiftHeld)},
    {"\x1b[2J", cursorKey(Home, shiftHeld)},   {"\x1b[J", cursorKey(End, ctrlHeld)},
    {"\x1b[K", cursorKey(End, shiftHeld)},     {"\x1b[a", cursorKey(Up, shiftHeld)},
    {"\x1b[b", cursorKey(Down, shiftHeld)},    {"\x1b[c", cursorKey(Right, shiftHeld)},
    {"\x1b[d", cursorKey(Left, shiftHeld)},    {"\x1bOa", cursorKey(Up, ctrlHeld)},
    {"\x1bOb", cursorKey(Down, ctrlHeld)},     {"\x1bOc", cursorKey(Right, ctrlHeld)},
    {"\x1bOd", cursorKey(Left, ctrlHeld)},
};

constexpr size_t tableCapacity = 320;
KnownSequence added[tableCapacity];
size_t addedCount = 0;

// Whether sequence (NUL-ended) begins with the pending bytes: 0 no, 1 equal,
// 2 longer.
int compareSequence(const char* sequence, const uint8_t* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (uint8_t(sequence[i]) != bytes[i]) return 0;  // also at its end
  }
  return sequence[length] == 0 ? 1 : 2;
}

struct Lookup {
  bool found;
  bool longer;  // a known sequence goes on beyond the pending bytes
  uint16_t key;
};

Lookup lookUp(const uint8_t* bytes, size_t length) {
  Lookup result = {false, false, 0};
  auto consider = [&](const char* sequence, uint16_t key) {
    int how = compareSequence(sequence, bytes, length);
    if (how == 1 && !result.found) {
      result.found = true;
      result.key = key;
    } else if (how == 2) {
      result.longer = true;
    }
  };
  for (size_t i = 0; i < addedCount; ++i)
    consider(added[i].bytes, added[i].key);
  for (const BuiltIn& b : builtInSequences)
    consider(b.bytes, b.key);
  return result;
}

// --- The parser of CSI and SS3 sequences ---

struct Parameters {
  int values[4];
  int count;
  bool privateMarker;
};

Parameters parseParameters(const uint8_t* bytes, size_t length) {
  Parameters p = {{0, 0, 0, 0}, 0, false};
  bool inNumber = false;
  for (size_t i = 0; i < length; ++i) {
    uint8_t c = bytes[i];
    if (c >= '0' && c <= '9') {
      if (!inNumber) {
        if (p.count == 4) break;
        ++p.count;
        inNumber = true;
      }
      p.values[p.count - 1] = p.values[p.count - 1] * 10 + (c - '0');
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

int modifiersOf(const Parameters& p) {
  if (p.count < 2 || p.values[1] < 2) return 0;
  return (p.values[1] - 1) & 7;
}

bool cursorKeyOfFinal(uint8_t final, CursorKey& key) {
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

// The key of ESC [ code ~ (also with urxvt's $ ^ @ in place of ~).
uint16_t tildeKey(int code, int modifiers) {
  switch (code) {
    case 1:
    case 7:
      return cursorKey(Home, modifiers);
    case 2:
      return cursorKey(Insert, modifiers);
    case 3:
      return cursorKey(Delete, modifiers);
    case 4:
    case 8:
      return cursorKey(End, modifiers);
    case 5:
      return cursorKey(PageUp, modifiers);
    case 6:
      return cursorKey(PageDown, modifiers);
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
    // F13 to F20 of urxvt, the Linux console and PuTTY: Shift with F3 to F10.
    case 25:
    case 26:
      return functionKey(code - 22, modifiers | shiftHeld);
    case 28:
    case 29:
      return functionKey(code - 23, modifiers | shiftHeld);
    case 31:
    case 32:
    case 33:
    case 34:
      return functionKey(code - 24, modifiers | shiftHeld);
    default:
      return 0;
  }
}

// The keystroke of a complete CSI sequence (ESC [ ... final); 0 when it
// stands for no key.
uint16_t decodeCsi(const uint8_t* s, size_t length) {
  uint8_t final = s[length - 1];
  if (length == 4 && s[2] == '[') {
    // The Linux console's F1 to F5: ESC [ [ A to E.
    if (final >= 'A' && final <= 'E') return functionKey(final - 'A' + 1, 0);
    return 0;
  }
  Parameters p = parseParameters(s + 2, length - 3);
  if (p.privateMarker) return 0;
  int modifiers = modifiersOf(p);
  CursorKey key;
  if (cursorKeyOfFinal(final, key)) return cursorKey(key, modifiers);
  int code = p.count > 0 ? p.values[0] : 0;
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
      return shiftTabKey;
    case '~':
      return tildeKey(code, modifiers);
    case '$':
      return p.count == 1 ? tildeKey(code, shiftHeld) : 0;
    case '^':
      return p.count == 1 ? tildeKey(code, ctrlHeld) : 0;
    case '@':
      return p.count == 1 ? tildeKey(code, ctrlHeld | shiftHeld) : 0;
    default:
      return 0;
  }
}

// SS3 sequences: ESC O, an optional modifier digit, a final byte.
uint16_t decodeSs3(const uint8_t* s, size_t length) {
  uint8_t final = s[length - 1];
  int modifiers = 0;
  if (length == 4 && s[2] >= '2' && s[2] <= '8') modifiers = (s[2] - '1') & 7;
  CursorKey key;
  if (cursorKeyOfFinal(final, key)) return cursorKey(key, modifiers);
  if (final >= 'P' && final <= 'S') return functionKey(final - 'P' + 1, modifiers);
  // The keypad in application mode: j to y type * + , - . / and 0 to 9.
  if (length == 3 && final >= 'j' && final <= 'y') return keypadKey(uint8_t(final - 0x40));
  if (length == 3 && final == 'X') return keypadKey('=');
  if (length == 3 && final == 'M') return enterKey;
  return 0;
}

bool isDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}

enum class Shape { Waiting, Complete, Broken };

// Whether the bytes from ESC on make a whole CSI or SS3 sequence yet.
Shape shapeOf(const uint8_t* s, size_t length) {
  if (length < 3) return Shape::Waiting;
  uint8_t last = s[length - 1];
  if (s[1] == 'O') {
    if (length == 3 && isDigit(last)) return Shape::Waiting;
    return last >= 0x40 && last <= 0x7E ? Shape::Complete : Shape::Broken;
  }
  if (s[2] == '[') {
    if (length == 3) return Shape::Waiting;
    return last >= 0x40 && last <= 0x7E ? Shape::Complete : Shape::Broken;
  }
  // urxvt ends ESC [ number with $ for Shift.
  if (last == '$' && isDigit(s[length - 2])) return Shape::Complete;
  if (last >= 0x20 && last <= 0x3F) return Shape::Waiting;
  return last >= 0x40 && last <= 0x7E ? Shape::Complete : Shape::Broken;
}

void emit(std::deque<uint16_t>& keys, uint16_t key) {
  if (key != 0) keys.push_back(key);
}

void startOver(KeyDecoder& d, uint8_t byte, std::deque<uint16_t>& keys);

// Decides what the pending bytes are, once they can be decided.
void resolve(KeyDecoder& d, std::deque<uint16_t>& keys) {
  Lookup known = lookUp(d.pending, d.length);
  if (known.longer) return;
  if (known.found) {
    d.length = 0;
    emit(keys, known.key);
    return;
  }
  // ESC ahead of a sequence is Alt with its key.
  const uint8_t* s = d.pending;
  size_t length = d.length;
  bool alt = false;
  if (length >= 2 && s[1] == 0x1B) {
    if (length == 2) return;
    if (s[2] != '[' && s[2] != 'O') {
      // Esc, then ESC and what follows it afresh.
      keys.push_back(escKey);
      uint8_t next = s[2];
      d.length = 0;
      startOver(d, 0x1B, keys);
      startOver(d, next, keys);
      return;
    }
    ++s;
    --length;
    alt = true;
    Lookup inner = lookUp(s, length);
    if (inner.longer) return;
    if (inner.found) {
      d.length = 0;
      emit(keys, withAlt(inner.key));
      return;
    }
  }
  if (length < 2) return;
  if (s[1] >= 0x80) {
    // Alt with a character beyond ASCII: dropped with its bytes; a byte that
    // cannot continue it is a key of its own.
    uint8_t last = s[length - 1];
    if (length > 2 && (last & 0xC0) != 0x80) {
      d.length = 0;
      startOver(d, last, keys);
    } else if (length >= size_t(2 + (d.wholeCharacters ? 0 : continuationBytes(s[1])))) {
      d.length = 0;
    }
    return;
  }
  if (s[1] != '[' && s[1] != 'O') {
    d.length = 0;
    emit(keys, altKey(s[1]));
    return;
  }
  switch (shapeOf(s, length)) {
    case Shape::Waiting:
      return;
    case Shape::Complete: {
      uint16_t key = s[1] == 'O' ? decodeSs3(s, length) : decodeCsi(s, length);
      d.length = 0;
      emit(keys, alt ? withAlt(key) : key);
      return;
    }
    case Shape::Broken: {
      // A control byte inside a sequence: the sequence is dropped; an ESC
      // there begins the next one.
      uint8_t last = s[length - 1];
      d.length = 0;
      if (last == 0x1B) d.pending[d.length++] = last;
      return;
    }
  }
}

void startOver(KeyDecoder& d, uint8_t byte, std::deque<uint16_t>& keys) {
  if (d.length == 0 && byte != 0x1B) {
    keys.push_back(plainKey(byte));
    return;
  }
  d.pending[d.length++] = byte;
  if (d.length > 1) resolve(d, keys);
}

}  // namespace

void addKeySequence(const char* bytes, uint16_t key) {
  size_t length = std::strlen(bytes);
  if (length < 2 || bytes[0] != 0x1B || length >= sizeof added[0].bytes || key == 0) return;
  if (addedCount == tableCapacity) return;
  for (size_t i = 0; i < addedCount; ++i) {
    if (std::strcmp(added[i].bytes, bytes) == 0) return;
  }
  std::memcpy(added[addedCount].bytes, bytes, length + 1);
  added[addedCount].key = key;
  ++addedCount;
}

void resetKeySequences() {
  addedCount = 0;
}

void feedKeyByte(KeyDecoder& d, uint8_t byte, std::deque<uint16_t>& keys) {
  if (d.discarding) {
    if (byte >= 0x40 && byte <= 0x7E) d.discarding = false;
    return;
  }
  if (size_t(d.length) + 1 >= sizeof d.pending) {
    d.length = 0;  // as long as the room: too long to be a key, dropped to its end
    d.discarding = !(byte >= 0x40 && byte <= 0x7E);
    return;
  }
  startOver(d, byte, keys);
}

int keyDecoderWaitMs(const KeyDecoder& d) {
  if (d.discarding) return sequenceWaitMs;
  if (d.length == 0) return 0;
  if (d.length == 1 || (d.length == 2 && d.pending[1] == 0x1B)) return loneEscapeWaitMs;
  return sequenceWaitMs;
}

void flushKeyDecoder(KeyDecoder& d, std::deque<uint16_t>& keys) {
  d.discarding = false;
  if (d.length == 0) return;
  uint8_t length = d.length;
  d.length = 0;
  if (length == 1) {
    keys.push_back(escKey);
  } else if (length == 2 && d.pending[1] == 0x1B) {
    keys.push_back(escKey);
    keys.push_back(escKey);
  } else if (length == 2 && d.pending[1] == 'O') {
    keys.push_back(altKey('O'));
  } else if (length == 3 && d.pending[1] == 0x1B && d.pending[2] == 'O') {
    keys.push_back(escKey);
    keys.push_back(altKey('O'));
  }
}

size_t decodeKeyBytes(const uint8_t* bytes, size_t count, uint16_t* keys, size_t capacity) {
  KeyDecoder decoder;
  std::deque<uint16_t> queue;
  for (size_t i = 0; i < count; ++i)
    feedKeyByte(decoder, bytes[i], queue);
  flushKeyDecoder(decoder, queue);
  size_t n = 0;
  for (uint16_t key : queue) {
    if (n == capacity) break;
    keys[n++] = key;
  }
  return n;
}

bool parseCursorReport(const uint8_t* bytes, uint8_t length, int& row, int& column) {
  if (length < 6 || bytes[0] != 0x1B || bytes[1] != '[' || bytes[length - 1] != 'R') return false;
  Parameters p = parseParameters(bytes + 2, uint8_t(length - 3));
  if (p.privateMarker || p.count != 2 || p.values[0] < 1 || p.values[1] < 1) return false;
  row = p.values[0];
  column = p.values[1];
  return true;
}

uint16_t keyOfCapability(const char* name, bool vt220Numbering) {
  struct Named {
    const char* name;
    CursorKey key;
  };
  if (std::strcmp(name, "kcbt") == 0) return shiftTabKey;
  if (std::strcmp(name, "kent") == 0) return enterKey;
  if (std::strcmp(name, "kel") == 0) return cursorKey(End, ctrlHeld);  // clear to the line's end
  // Shifted (kHOM to kind), a key of the cursor block is the key alone.
  static constexpr Named plain[] = {
      {"kcuu1", Up},      {"kcud1", Down},   {"kcuf1", Right},  {"kcub1", Left}, {"khome", Home},
      {"kend", End},      {"kich1", Insert}, {"kdch1", Delete}, {"kpp", PageUp}, {"knp", PageDown},
      {"kHOM", Home},     {"kEND", End},     {"kIC", Insert},   {"kDC", Delete}, {"kPRV", PageUp},
      {"kNXT", PageDown}, {"kLFT", Left},    {"kRIT", Right},   {"kri", Up},     {"kind", Down},
  };
  for (const Named& n : plain) {
    if (std::strcmp(name, n.name) == 0) return cursorKey(n.key, 0);
  }
  if (name[0] == 'k' && name[1] == 'f' && isDigit(uint8_t(name[2]))) {
    int number = 0;
    for (const char* c = name + 2; *c != 0; ++c) {
      if (!isDigit(uint8_t(*c))) return 0;
      number = number * 10 + (*c - '0');
    }
    if (number < 1 || number > 63) return 0;
    if (number <= 12) return functionKey(number, 0);
    if (vt220Numbering) {
      if (number <= 22) return functionKey(number - 10, shiftHeld);
      if (number <= 34) return functionKey(number - 22, ctrlHeld);
      if (number <= 46) return functionKey(number - 34, ctrlHeld | shiftHeld);
      return 0;
    }
    int group = (number - 1) / 12;
    int key = (number - 1) % 12 + 1;
    static constexpr int groupModifiers[] = {
        0, shiftHeld, ctrlHeld, ctrlHeld | shiftHeld, altHeld, altHeld | shiftHeld};
    return functionKey(key, groupModifiers[group]);
  }
  // The extended forms: kLFT5 is Ctrl-Left, kEND3 Alt-End, kUP2 Shift-Up.
  static constexpr struct {
    const char* base;
    CursorKey key;
  } extended[] = {{"kUP", Up},     {"kDN", Down},  {"kRIT", Right},  {"kLFT", Left},
                  {"kHOM", Home},  {"kEND", End},  {"kPRV", PageUp}, {"kNXT", PageDown},
                  {"kIC", Insert}, {"kDC", Delete}};
  size_t length = std::strlen(name);
  if (length < 2) return 0;
  uint8_t digit = uint8_t(name[length - 1]);
  if (digit < '2' || digit > '8') return 0;
  for (const auto& e : extended) {
    size_t baseLength = std::strlen(e.base);
    if (baseLength == length - 1 && std::strncmp(name, e.base, baseLength) == 0) {
      return cursorKey(e.key, (digit - '1') & 7);
    }
  }
  return 0;
}

}  // namespace platform::posix
