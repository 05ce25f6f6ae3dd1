// The marker scan and the picture copy.
#pragma once

#include <cstdint>

#include "base/text.h"

// The four bytes that stand right ahead of a picture's bytes.
inline constexpr uint8_t bitmapMarker[4] = {136, 53, 0, 0};

inline constexpr uint16_t bitmapHeaderLength = 14;
inline constexpr uint16_t pictureByteLimit = 9719;  // the copy counter's end value
inline constexpr uint8_t byteToRepair = 253;
inline constexpr uint8_t repairedByte = 170;

// The fixed bitmap file header written ahead of every picture.
void makeBitmapHeader(Text& header);

enum class ScanResult : uint8_t { NotFound, Found };
enum class CopyResult : uint8_t { LimitReached, InputEnded };

// Test-first scan from channel input's position.
ScanResult findFirstMarker(unsigned input, Text& byteBuffer);

// Test-after scan: always reads at least once.
ScanResult findNextMarker(unsigned input, Text& byteBuffer);

// Writes the header and the bytes after a marker, 253 written as 170.
CopyResult writePicture(unsigned input, unsigned output, const Text& header, Text& byteBuffer);
