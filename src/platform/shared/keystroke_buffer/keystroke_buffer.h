// The BIOS's keystroke buffer, for the platforms that fill one themselves:
// keystrokes in the order typed, up to 64; a full buffer refuses the key,
// as the BIOS's does.
#pragma once

#include <cstdint>

namespace platform::keystrokes {

struct KeystrokeBuffer {
  static constexpr unsigned capacity = 64;
  uint16_t keys[capacity];
  unsigned start = 0;
  unsigned length = 0;
};

inline void push(KeystrokeBuffer& buffer, uint16_t keystroke) {
  if (buffer.length == buffer.capacity) return;
  buffer.keys[(buffer.start + buffer.length) % buffer.capacity] = keystroke;
  ++buffer.length;
}

// The oldest keystroke; the buffer holds one.
inline uint16_t pop(KeystrokeBuffer& buffer) {
  uint16_t keystroke = buffer.keys[buffer.start];
  buffer.start = (buffer.start + 1) % buffer.capacity;
  --buffer.length;
  return keystroke;
}

inline void clear(KeystrokeBuffer& buffer) {
  buffer.start = 0;
  buffer.length = 0;
}

}  // namespace platform::keystrokes
