#include "extract/marker_scan.h"

#include <cstring>

#include "files/channels.h"

namespace {

uint8_t readOne(unsigned input, Text& byteBuffer) {
  readBytes(input, textBytes(byteBuffer));
  return byteBuffer.bytes[0];
}

// One attempt: up to four reads, each compared once. A byte that does not
// match ends the attempt and is never compared again.
bool markerFollows(unsigned input, Text& byteBuffer) {
  for (uint8_t expected : bitmapMarker) {
    if (readOne(input, byteBuffer) != expected) return false;
  }
  return true;
}

// Makes the attempts that lie wholly in the bytes at hand, as the reads
// would make them, without a read for each: a byte other than 136 is an
// attempt of one byte; an attempt that starts with 136 ends at the first
// byte that does not match, or with the whole marker. Every byte taken is a
// read that got its byte, so the end flag stays clear between the attempts.
// An attempt that runs past the bytes at hand is left to the reads. The
// byte buffer is left holding the last byte taken.
bool markerAmongBytesAtHand(unsigned input, Text& byteBuffer) {
  ChannelBytes at = channelBytesAtHand(input);
  size_t taken = 0;
  bool found = false;
  while (taken < at.count) {
    const void* hit = std::memchr(at.bytes + taken, bitmapMarker[0], at.count - taken);
    if (hit == nullptr) {
      taken = at.count;
      break;
    }
    size_t first = size_t(static_cast<const uint8_t*>(hit) - at.bytes);
    size_t matched = 1;
    while (matched < 4 && first + matched < at.count &&
           at.bytes[first + matched] == bitmapMarker[matched]) {
      ++matched;
    }
    if (matched == 4) {
      taken = first + 4;
      found = true;
      break;
    }
    if (first + matched == at.count) {
      taken = first;
      break;
    }
    taken = first + matched + 1;  // the byte that did not match ends the attempt
  }
  if (taken > 0) {
    byteBuffer.bytes[0] = at.bytes[taken - 1];
    takeBytesAtHand(input, uint16_t(taken));
  }
  return found;
}

}  // namespace

ScanResult findFirstMarker(unsigned input, Text& byteBuffer) {
  while (!atEnd(input)) {
    if (markerAmongBytesAtHand(input, byteBuffer)) return ScanResult::Found;
    if (markerFollows(input, byteBuffer)) return ScanResult::Found;
  }
  return ScanResult::NotFound;
}

ScanResult findNextMarker(unsigned input, Text& byteBuffer) {
  for (;;) {
    if (markerAmongBytesAtHand(input, byteBuffer)) return ScanResult::Found;
    if (markerFollows(input, byteBuffer)) return ScanResult::Found;
    if (atEnd(input)) return ScanResult::NotFound;
  }
}
