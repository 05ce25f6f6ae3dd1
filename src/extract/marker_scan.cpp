#include "extract/marker_scan.h"

#include <cstring>

#include "base/bitmap_marker.h"
#include "extract/block_kernels.h"
#include "files/channels.h"

namespace {

uint8_t readOne(unsigned input, uint8_t& byteBuffer) {
  readBytes(input, std::span<uint8_t>(&byteBuffer, 1));
  return byteBuffer;
}

// One attempt: up to four reads, each compared once. A byte that does not
// match ends the attempt and is never compared again.
bool markerFollows(unsigned input, uint8_t& byteBuffer) {
  for (uint8_t expected : bitmapMarker) {
    if (readOne(input, byteBuffer) != expected) return false;
  }
  return true;
}

// Makes the attempts that lie wholly in the bytes at hand, as the reads
// would make them, without a read for each (see marker_blocks.h). Every
// byte taken is a read that got its byte, so the end flag stays clear
// between the attempts. An attempt that runs past the bytes at hand is left
// to the reads. The byte buffer is left holding the last byte taken.
bool markerAmongBytesAtHand(unsigned input, uint8_t& byteBuffer) {
  ChannelBytes at = channelBytesAtHand(input);
  if (at.count == 0) return false;
  MarkerBlocksEnd end = scanMarkerBlocks(at.bytes, at.count);
  if (end.taken > 0) {
    byteBuffer = at.bytes[end.taken - 1];
    takeBytesAtHand(input, uint32_t(end.taken));
  }
  return end.found;
}

}  // namespace

ScanResult findFirstMarker(unsigned input, uint8_t& byteBuffer) {
  while (!atEnd(input)) {
    if (markerAmongBytesAtHand(input, byteBuffer)) return ScanResult::Found;
    if (markerFollows(input, byteBuffer)) return ScanResult::Found;
  }
  return ScanResult::NotFound;
}

ScanResult findNextMarker(unsigned input, uint8_t& byteBuffer) {
  for (;;) {
    if (markerAmongBytesAtHand(input, byteBuffer)) return ScanResult::Found;
    if (markerFollows(input, byteBuffer)) return ScanResult::Found;
    if (atEnd(input)) return ScanResult::NotFound;
  }
}
