#include "extract/picture_copy.h"
#include "files/channels.h"

void makeBitmapHeader(Text& header) {
  // "BM", file size field 9666, two reserved words, pixel data at 1078.
  constexpr uint8_t bytes[bitmapHeaderLength] = {0x42, 0x4D, 0xC2, 0x25, 0x00, 0x00, 0x00,
                                                 0x00, 0x00, 0x00, 0x36, 0x04, 0x00, 0x00};
  clearText(header);
  appendBytes(header, bytes, bitmapHeaderLength);
}

namespace {

// How many bytes at hand are repaired and written with one write.
constexpr uint16_t copyBlockLength = 512;

// Makes the passes of the copy whose byte is at hand and gets written, as
// the reads and writes would make them, a block of bytes at a time: each
// pass takes a byte (a read that got it, so the end flag stays clear),
// repairs it, counts it and writes it. The pass that reaches the limit, whose
// byte is dropped, is left to the reads. Returns the counter.
uint16_t copyBytesAtHand(unsigned input, unsigned output, uint8_t& byteBuffer, uint16_t counter) {
  // Static: the DOS program has 2 KiB of stack.
  static uint8_t block[copyBlockLength];
  for (;;) {
    ChannelBytes at = channelBytesAtHand(input);
    uint16_t count = uint16_t(pictureByteLimit - 1 - counter);
    if (at.count < count) count = uint16_t(at.count);
    if (count > copyBlockLength) count = copyBlockLength;
    if (count == 0) return counter;
    for (uint16_t i = 0; i < count; ++i) {
      uint8_t byte = at.bytes[i];
      block[i] = byte == byteToRepair ? repairedByte : byte;
    }
    takeBytesAtHand(input, count);
    byteBuffer = block[count - 1];
    counter = uint16_t(counter + count);
    writeBytes(output, std::span<const uint8_t>(block, count));
  }
}

CopyResult copyBytes(unsigned input, unsigned output, uint8_t& byteBuffer) {
  uint16_t counter = bitmapHeaderLength;
  for (;;) {
    if (atEnd(input)) return CopyResult::InputEnded;
    counter = copyBytesAtHand(input, output, byteBuffer, counter);
    readBytes(input, std::span<uint8_t>(&byteBuffer, 1));
    if (byteBuffer == byteToRepair) byteBuffer = repairedByte;
    ++counter;
    if (counter == pictureByteLimit) return CopyResult::LimitReached;
    writeBytes(output, std::span<const uint8_t>(&byteBuffer, 1));
  }
}

}  // namespace

CopyResult writePicture(unsigned input, unsigned output, const Text& header, uint8_t& byteBuffer) {
  writeBytes(output, textBytes(header));
  CopyResult result = copyBytes(input, output, byteBuffer);
  // Bytes the buffer layer holds back are written before the copy returns, so a
  // full disk is met inside the copy that wrote them.
  writeOutChannel(output);
  return result;
}
