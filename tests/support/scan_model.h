// A reference model of the extraction, byte by byte, on an input held in
// memory: the scans, the copies and what the run makes of them. Written from
// the rules of the marker and the reads alone, it shares no code with the
// program, so tests and the fuzz harness can hold the program to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace scanmodel {

using Bytes = std::vector<uint8_t>;

// One input read a byte at a time: a read past the end gives 0, sets the
// end flag and leaves the position; a read that gets a byte clears it.
struct Reader {
  const Bytes* input;
  size_t position = 0;
  bool endFlag = false;
  uint8_t byteBuffer = ' ';
};

uint8_t readByte(Reader& reader);

// The test-first and the test-after scan; true when a marker was read.
bool findFirst(Reader& reader);
bool findNext(Reader& reader);

// The copy of one picture into out: the header, then the bytes after the
// marker (253 as 170). True when the copy reached its limit, false when it
// met the end of the input.
bool copyPicture(Reader& reader, Bytes& out);

struct Extraction {
  int outcome;  // -1 no picture, 0 one, 1 two
  Bytes first;  // the first picture file (empty when none was found)
  bool secondWritten;
  Bytes second;
};

// The whole run's extraction from the start of input.
Extraction extract(const Bytes& input);

}  // namespace scanmodel
