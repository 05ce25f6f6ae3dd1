#include "extract/picture.h"
#include "files/channels.h"

void makeBitmapHeader(Text& header) {
  // "BM", file size field 9666, two reserved words, pixel data at 1078.
  constexpr uint8_t bytes[bitmapHeaderLength] = {0x42, 0x4D, 0xC2, 0x25, 0x00, 0x00, 0x00,
                                                 0x00, 0x00, 0x00, 0x36, 0x04, 0x00, 0x00};
  clearText(header);
  appendBytes(header, bytes, bitmapHeaderLength);
}

CopyResult writePicture(unsigned input, unsigned output, const Text& header, Text& byteBuffer) {
  writeBytes(output, textBytes(header));
  uint16_t counter = bitmapHeaderLength;
  for (;;) {
    if (atEnd(input)) return CopyResult::InputEnded;
    readBytes(input, textBytes(byteBuffer));
    if (byteBuffer.bytes[0] == byteToRepair) byteBuffer.bytes[0] = repairedByte;
    ++counter;
    if (counter == pictureByteLimit) return CopyResult::LimitReached;
    writeBytes(output, textBytes(byteBuffer));
  }
}
