// Texts: byte strings of fixed capacity, kept in place (no heap).
//
// Every text of a run fits in 255 bytes (the typed line's limit; the output
// names are as long as the input name), so `Text` holds 255. Full paths may
// carry a long host working directory and use a larger capacity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

template <uint16_t Capacity>
struct FixedText {
  static constexpr uint16_t capacity = Capacity;
  uint16_t length;
  uint8_t bytes[Capacity];
};

inline constexpr uint16_t textCapacity = 255;
using Text = FixedText<textCapacity>;

template <uint16_t N>
inline void clearText(FixedText<N>& text) {
  text.length = 0;
}

// Appends one byte; returns false (and changes nothing) when the text is full.
template <uint16_t N>
inline bool appendByte(FixedText<N>& text, uint8_t byte) {
  if (text.length >= N) return false;
  text.bytes[text.length++] = byte;
  return true;
}

// Appends as many bytes as fit; returns false when some were left out.
template <uint16_t N>
inline bool appendBytes(FixedText<N>& text, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (!appendByte(text, bytes[i])) return false;
  }
  return true;
}

template <uint16_t N>
inline bool appendView(FixedText<N>& text, std::string_view view) {
  return appendBytes(text, reinterpret_cast<const uint8_t*>(view.data()), view.size());
}

template <uint16_t N, uint16_t M>
inline bool appendText(FixedText<N>& text, const FixedText<M>& more) {
  return appendBytes(text, more.bytes, more.length);
}

template <uint16_t N>
inline void setText(FixedText<N>& text, std::string_view view) {
  text.length = 0;
  appendView(text, view);
}

template <uint16_t N>
inline std::span<const uint8_t> textBytes(const FixedText<N>& text) {
  return {text.bytes, text.length};
}

template <uint16_t N>
inline std::span<uint8_t> textBytes(FixedText<N>& text) {
  return {text.bytes, text.length};
}

template <uint16_t N>
inline std::string_view textView(const FixedText<N>& text) {
  return {reinterpret_cast<const char*>(text.bytes), text.length};
}

// Byte-by-byte equality, case counting.
template <uint16_t N, uint16_t M>
inline bool sameBytes(const FixedText<N>& a, const FixedText<M>& b) {
  if (a.length != b.length) return false;
  for (uint16_t i = 0; i < a.length; ++i) {
    if (a.bytes[i] != b.bytes[i]) return false;
  }
  return true;
}

inline uint8_t upperAscii(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? uint8_t(c - 32) : c;
}
inline uint8_t lowerAscii(uint8_t c) {
  return (c >= 'A' && c <= 'Z') ? uint8_t(c + 32) : c;
}
