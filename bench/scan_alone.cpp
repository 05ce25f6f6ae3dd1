// The block scan alone, on one 256 KiB buffer in memory (a host read's
// bytes at hand) scanned over and over, 256 MiB a round: the best rate of
// ROUNDS rounds (the first argument, 25 by default) for each kind of bytes,
// with each kernel named after it (default: those this processor has, the
// one it chooses first), the kernels side by side in the rounds.
//
//     wexaimgr_scan_alone [ROUNDS [KERNEL...]]      e.g. 10 avx2 avx512
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "extract/block_kernels.h"

namespace {

const size_t bufferLength = 256 * 1024, roundLength = 256u << 20;
const char* const shapes[] = {"no byte 136",
                              "uniform random",
                              "every byte 136",
                              "88 35 00 01 repeated",
                              "88 35 00 repeated",
                              "136, 53, 0 at random",
                              "one chain of 88, 88 35, 88 35 00",
                              "a 16-value palette with 136 and 53"};

std::vector<uint8_t> bytesOf(int shape) {
  const uint8_t links[3] = {136, 53, 0}, chain4[4] = {136, 53, 0, 1};
  // 4-bit pixels as bytes: 0x00, 0x11, ... 0xFF, with 0x35 for 0x33.
  const uint8_t palette[16] = {0,   17,  34,  53,  68,  85,  102, 119,
                               136, 153, 170, 187, 204, 221, 238, 255};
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
      case 6:
        for (unsigned j = 0, n = rng() % 3; j <= n && i < bytes.size(); ++j)
          bytes[i++] = links[j];
        break;
      case 7:
        bytes[i++] = palette[rng() % 16];
        break;
    }
  }
  for (size_t i = 0; i + 4 <= bytes.size(); ++i)  // no whole marker
    if (std::memcmp(&bytes[i], "\x88\x35\x00\x00", 4) == 0) bytes[i + 3] = 53;
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 25;
  std::vector<unsigned> kernels;
  for (int arg = 2; arg < argc; ++arg) {
    unsigned k = 0;
    while (k < blockKernelCount && std::string(argv[arg]) != blockKernels[k].name)
      ++k;
    if (k == blockKernelCount || (blockKernels[k].needs & ~processorFeatures()) != 0) {
      std::fprintf(stderr, "no kernel %s here (this build and processor: see the default)\n",
                   argv[arg]);
      return 2;
    }
    kernels.push_back(k);
  }
  unsigned chosen = chooseBlockKernel(processorFeatures());
  for (unsigned k = chosen; argc <= 2 && k < blockKernelCount; ++k)
    if ((blockKernels[k].needs & ~processorFeatures()) == 0) kernels.push_back(k);
  std::printf("kernels (this processor's choice: %s)\n%-34s", blockKernels[chosen].name, "");
  for (unsigned k : kernels)
    std::printf(" %11s", blockKernels[k].name);
  std::printf("\n");
  for (int shape = 0; shape < 8; ++shape) {
    std::vector<uint8_t> bytes = bytesOf(shape);
    std::vector<double> best(kernels.size());
    size_t taken = 0;
    for (int round = 0; round < rounds; ++round) {
      for (size_t i = 0; i < kernels.size(); ++i) {
        MarkerBlocksEnd (*scan)(const uint8_t*, size_t) = blockKernels[kernels[i]].scan;
        auto start = std::chrono::steady_clock::now();
        for (size_t done = 0; done < roundLength; done += bufferLength)
          taken += scan(bytes.data(), bytes.size()).taken;
        std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        if (roundLength / seconds.count() > best[i]) best[i] = roundLength / seconds.count();
      }
    }
    std::printf("%-34s", shapes[shape]);
    for (double rate : best)
      std::printf(" %6.1f GB/s", rate / 1e9);
    std::printf("%s\n", taken == 1 ? " " : "");
  }
  return 0;
}
