// The marker scan: the search of the input for the bytes that stand right
// ahead of a picture.
#pragma once

#include <cstdint>

enum class ScanResult : uint8_t { NotFound, Found };

// Test-first scan from channel input's position. byteBuffer is the run's
// one-byte read buffer: it is left holding the last byte read.
ScanResult findFirstMarker(unsigned input, uint8_t& byteBuffer);

// Test-after scan: always reads at least once.
ScanResult findNextMarker(unsigned input, uint8_t& byteBuffer);
