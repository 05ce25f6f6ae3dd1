// The block scan once over 256 KiB of one kind of bytes, for counting the
// instructions it takes under an emulator: run it with and without the scan
// (the second argument, 1 or 0) and take the difference, which leaves out
// making the bytes. bench/README.md says how it is counted under
// qemu-aarch64.
//
//   wexaimgr_scan_instructions SHAPE SCANS
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "extract/block_kernels.h"
#include "extract/marker_blocks.h"

namespace {

const size_t length = 256 * 1024;
const char* const shapes[] = {"uniform random", "no byte 136", "every byte 136",
                              "88 35 00 01 repeated", "136, 53, 0 at random"};

std::vector<uint8_t> bytesOf(int shape) {
  const uint8_t links[3] = {136, 53, 0}, chain4[4] = {136, 53, 0, 1};
  std::vector<uint8_t> bytes(length);
  std::mt19937 rng(1);
  for (size_t i = 0; i < length; ++i) {
    uint8_t byte = uint8_t(rng());
    switch (shape) {
      case 0:
        bytes[i] = byte;
        break;
      case 1:
        bytes[i] = byte == 136 ? 137 : byte;
        break;
      case 2:
        bytes[i] = 136;
        break;
      case 3:
        bytes[i] = chain4[i % 4];
        break;
      default:
        bytes[i] = links[rng() % 3];
    }
  }
  for (size_t i = 0; i + 4 <= length; ++i)  // no whole marker
    if (std::memcmp(&bytes[i], "\x88\x35\x00\x00", 4) == 0) bytes[i + 3] = 53;
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  int shape = argc > 1 ? std::atoi(argv[1]) : 0;
  int scans = argc > 2 ? std::atoi(argv[2]) : 1;
  if (shape < 0 || shape >= int(sizeof shapes / sizeof *shapes)) {
    std::fprintf(stderr, "shapes: 0 to %zu\n", sizeof shapes / sizeof *shapes - 1);
    return 2;
  }
  std::vector<uint8_t> bytes = bytesOf(shape);
  size_t taken = 0;
  for (int i = 0; i < scans; ++i)
    taken += scanMarkerBlocks(bytes.data(), bytes.size()).taken;
  std::printf("%s: %zu\n", shapes[shape], taken);
  return 0;
}
