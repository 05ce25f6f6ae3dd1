// The marker scan: the search of the input for the bytes that stand right
// ahead of a picture.
#pragma once

#include <cstdint>

#include "base/text.h"

enum class ScanResult : uint8_t { NotFound, Found };

// Test-first scan from channel input's position.
ScanResult findFirstMarker(unsigned input, Text& byteBuffer);

// Test-after scan: always reads at least once.
ScanResult findNextMarker(unsigned input, Text& byteBuffer);
