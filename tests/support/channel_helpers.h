// Small helpers for tests that work the channels directly.
#pragma once

#include <string>

#include "base/text.h"
#include "files/channels.h"
#include "platform/seam/services.h"

namespace testworld {

inline Text name(const std::string& text) {
  Text t;
  setText(t, text);
  return t;
}

// One byte read from the channel.
inline uint8_t readOne(unsigned channel) {
  Text buffer;
  setText(buffer, " ");
  readBytes(channel, textBytes(buffer));
  return buffer.bytes[0];
}

inline void writeText(unsigned channel, const std::string& text) {
  Text t = name(text);
  writeBytes(channel, textBytes(t));
}

// A service's refusal with a DOS error code.
inline platform::Result refusal(uint16_t error) {
  return {0, error, {}};
}

}  // namespace testworld
