// The block scan alone, on one 256 KiB buffer in memory (a host read's
// bytes at hand) scanned over and over, 256 MiB a round: the best rate of
// ROUNDS rounds (the first argument, 25 by default) for each kind of bytes.
// Built once for the kernel this processor takes and once with the AVX2
// kernel (wexaimgr_scan_alone_avx2), as a processor without AVX-512 runs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "extract/marker_blocks.h"

namespace {

const size_t bufferLength = 256 * 1024, roundLength = 256u << 20;
const char* const shapes[] = {"no byte 136",
                              "uniform random",
                              "every byte 136",
                              "88 35 00 01 repeated",
                              "88 35 00 repeated",
                              "136, 53, 0 at random",
                              "one chain of 88, 88 35, 88 35 00"};

std::vector<uint8_t> bytesOf(int shape) {
  const uint8_t links[3] = {136, 53, 0}, chain4[4] = {136, 53, 0, 1};
  std::vector<uint8_t> bytes(bufferLength);
  std::mt19937 rng(1);
  for (size_t i = 0; i < bytes.size();) {
    uint8_t byte = uint8_t(rng());
    switch (shape) {
      case 0:
        bytes[i++] = byte == 136 ? 137 : byte;
        break;
      case 1:
        bytes[i++] = byte;
        break;
      case 2:
        bytes[i++] = 136;
        break;
      case 3:
        bytes[i] = chain4[i % 4], ++i;
        break;
      case 4:
        bytes[i] = links[i % 3], ++i;
        break;
      case 5:
        bytes[i++] = links[rng() % 3];
        break;
      default:
        for (unsigned j = 0, n = rng() % 3; j <= n && i < bytes.size(); ++j)
          bytes[i++] = links[j];
    }
  }
  for (size_t i = 0; i + 4 <= bytes.size(); ++i)  // no whole marker
    if (std::memcmp(&bytes[i], "\x88\x35\x00\x00", 4) == 0) bytes[i + 3] = 53;
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 25;
  for (int shape = 0; shape < 7; ++shape) {
    std::vector<uint8_t> bytes = bytesOf(shape);
    double best = 0;
    size_t taken = 0;
    for (int round = 0; round < rounds; ++round) {
      auto start = std::chrono::steady_clock::now();
      for (size_t done = 0; done < roundLength; done += bufferLength)
        taken += scanMarkerBlocks(bytes.data(), bytes.size()).taken;
      std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
      if (roundLength / seconds.count() > best) best = roundLength / seconds.count();
    }
    std::printf("%-34s %6.1f GB/s%s\n", shapes[shape], best / 1e9, taken == 1 ? " " : "");
  }
  return 0;
}
