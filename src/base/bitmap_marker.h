// The marker that stands right ahead of each picture's bytes: 88 35 00 00,
// that is 136, 53, 0, 0, matched a byte at a time.
#pragma once

#include <cstdint>

inline constexpr uint8_t bitmapMarker[4] = {0x88, 0x35, 0x00, 0x00};
// Its bytes by what they are: the one that starts an attempt, the second,
// and the third and fourth.
inline constexpr uint8_t markerLead = bitmapMarker[0], markerSecond = bitmapMarker[1],
                         markerZero = bitmapMarker[2];
