// The picture copy: the bitmap file written from the bytes after a marker.
#pragma once

#include <cstdint>

#include "base/text.h"

inline constexpr uint16_t bitmapHeaderLength = 14;
inline constexpr uint16_t pictureByteLimit = 9719;  // the copy counter's end value
inline constexpr uint8_t byteToRepair = 253;
inline constexpr uint8_t repairedByte = 170;

// The fixed bitmap file header written ahead of every picture.
void makeBitmapHeader(Text& header);

enum class CopyResult : uint8_t { LimitReached, InputEnded };

// Writes the header and the bytes after a marker, 253 written as 170.
// byteBuffer, the run's one-byte read buffer, is left holding the last byte.
CopyResult writePicture(unsigned input, unsigned output, const Text& header, uint8_t& byteBuffer);
