/*
 * Works out from an input in memory which pictures it yields and the bytes of each output. One
 * Reader passes through the marker search, the copy and the second search, and its position and
 * end flag carry over, so the steps must run in this order. A read past the end gives 0 and sets
 * the flag, which steers both the searches and the copy.
 */
#include "support/scan_model.h"

namespace scanmodel {

namespace {

const uint8_t markerBytes[4] = {0x88, 0x35, 0x00, 0x00};
const uint8_t headerBytes[14] = {'B', 'M', 0xC2, 0x25, 0, 0, 0, 0, 0, 0, 0x36, 0x04, 0, 0};

// Four reads, each compared once; a byte that does not match ends the
// attempt there.
bool attempt(Reader& reader) {
  for (uint8_t expected : markerBytes) {
    // The byte that fails is used up and is not tried again as the start of a marker.
    if (readByte(reader) != expected) return false;
  }
  return true;
}

}  // namespace

uint8_t readByte(Reader& reader) {
  if (reader.position < reader.input->size()) {
    reader.byteBuffer = (*reader.input)[reader.position++];
    reader.endFlag = false;
  } else {
    reader.byteBuffer = 0;
    reader.endFlag = true;
  }
  return reader.byteBuffer;
}

bool findFirst(Reader& reader) {
  while (!reader.endFlag) {
    if (attempt(reader)) return true;
  }
  return false;
}

// Unlike findFirst, this makes one attempt even if the end flag is already set, and looks at the
// flag only after an attempt fails.
bool findNext(Reader& reader) {
  for (;;) {
    if (attempt(reader)) return true;
    if (reader.endFlag) return false;
  }
}

// The counter starts at the header's 14 and reaches 9719 on the 9705th byte, which is read but not
// stored. True means that count was reached; an input that ends sooner returns false, after the 0
// from the read past its end has been stored.
bool copyPicture(Reader& reader, Bytes& out) {
  out.insert(out.end(), headerBytes, headerBytes + 14);
  for (int counter = 14;;) {
    if (reader.endFlag) return false;
    uint8_t byte = readByte(reader);
    if (byte == 253) byte = 170;
    if (++counter == 9719) return true;
    out.push_back(byte);
  }
}

Extraction extract(const Bytes& input) {
  Extraction result{-1, {}, false, {}};
  Reader reader{&input};
  if (!findFirst(reader)) return result;
  result.outcome = 0;
  // A picture cut short by the end of the input leaves nothing to search, so the outcome stays at
  // 0 for one picture.
  if (!copyPicture(reader, result.first)) return result;
  if (!findNext(reader)) return result;
  result.outcome = 1;
  result.secondWritten = true;
  copyPicture(reader, result.second);
  return result;
}

}  // namespace scanmodel
