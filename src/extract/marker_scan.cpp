#include "extract/picture.h"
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

}  // namespace

ScanResult findFirstMarker(unsigned input, Text& byteBuffer) {
  while (!atEnd(input)) {
    if (markerFollows(input, byteBuffer)) return ScanResult::Found;
  }
  return ScanResult::NotFound;
}

ScanResult findNextMarker(unsigned input, Text& byteBuffer) {
  for (;;) {
    if (markerFollows(input, byteBuffer)) return ScanResult::Found;
    if (atEnd(input)) return ScanResult::NotFound;
  }
}
