// The marker scan and the picture copy on in-memory files (the test
// platform), with the host's buffers (the fast path) and without them (the
// plain path, one raw call per service call and a read per byte).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>

#include "buffers/file_buffers.h"
#include "extract/block_kernels.h"
#include "extract/marker_scan.h"
#include "extract/picture_copy.h"
#include "files/channels.h"
#include "support/test_platform.h"

using namespace testworld;

namespace {

using Bytes = std::vector<uint8_t>;

// Bytes without 136, uniform random bytes, all 136, 136 53 0 repeated, and
// 136, 53 and 0 at random.
enum class Filler { NoMarkerByte, Uniform, All136, Chain, Dense };

Bytes randomBytes(size_t size, Filler filler) {
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> any(0, 255);
  Bytes bytes(size);
  const uint8_t chain[3] = {136, 53, 0};
  for (size_t i = 0; i < size; ++i) {
    uint8_t& byte = bytes[i];
    byte = uint8_t(any(rng));
    if (filler == Filler::NoMarkerByte && byte == 136) byte = 137;
    if (filler == Filler::All136) byte = 136;
    if (filler == Filler::Chain) byte = chain[i % 3];
    if (filler == Filler::Dense) byte = chain[any(rng) % 3];
  }
  // No whole marker, so that the scan runs to the end.
  for (size_t i = 0; i + 4 <= size; ++i) {
    if (bytes[i] == 136 && bytes[i + 1] == 53 && bytes[i + 2] == 0 && bytes[i + 3] == 0) {
      bytes[i + 3] = 1;
    }
  }
  return bytes;
}

Text name(const char* text) {
  Text t;
  setText(t, text);
  return t;
}

void setUpWorld(const Bytes& input, bool plain) {
  resetWorld();
  buffers::plainFileAccess = plain;
  world().recordCalls = false;
  addFile("C:\\GAME\\IN.PET", input);
}

// The first scan over an input without a marker: arguments are the size in
// KiB, whether the path is the plain one, and the filler (its number in
// Filler).
void firstScan(benchmark::State& state) {
  size_t size = size_t(state.range(0)) * 1024;
  bool plain = state.range(1) != 0;
  Bytes input = randomBytes(size, Filler(state.range(2)));
  setUpWorld(input, plain);
  for (auto _ : state) {
    runCore([&] {
      uint8_t buffer = ' ';
      openChannel(name("IN.PET"), 1, MissingFile::Refuse);
      benchmark::DoNotOptimize(findFirstMarker(1, buffer));
      closeChannel(1);
    });
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(firstScan)
    ->ArgNames({"KiB", "plain", "filler"})
    ->Args({64 * 1024, 0, 0})
    ->Args({64 * 1024, 0, 1})
    ->Args({64 * 1024, 0, 2})
    ->Args({64 * 1024, 0, 3})
    ->Args({64 * 1024, 0, 4})
    ->Args({1024, 1, 1})
    ->Unit(benchmark::kMillisecond);

// One whole picture after a marker, copied into a new file.
void pictureCopy(benchmark::State& state) {
  bool plain = state.range(0) != 0;
  Bytes input = {136, 53, 0, 0};
  Bytes after = randomBytes(9800, Filler::Uniform);
  input.insert(input.end(), after.begin(), after.end());
  setUpWorld(input, plain);
  for (auto _ : state) {
    runCore([&] {
      Text header;
      uint8_t buffer = ' ';
      makeBitmapHeader(header);
      openChannel(name("IN.PET"), 1, MissingFile::Refuse);
      openChannel(name("OUT.BMP"), 2);
      findFirstMarker(1, buffer);
      benchmark::DoNotOptimize(writePicture(1, 2, header, buffer));
      cutAtPosition(2);
      closeChannel(2);
      closeChannel(1);
    });
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 9704);
}
BENCHMARK(pictureCopy)->ArgNames({"plain"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

// --kernel=NAME: the block scan's kernel (default: the one this processor
// takes); the report names the one measured.
int main(int argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--kernel=", 9) != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    unsigned k = 0;
    while (k < blockKernelCount && std::strcmp(argv[i] + 9, blockKernels[k].name) != 0)
      ++k;
    if (k == blockKernelCount || (blockKernels[k].needs & ~processorFeatures()) != 0) {
      std::fprintf(stderr, "no kernel %s in this build and processor\n", argv[i] + 9);
      return 2;
    }
    useBlockKernel(k);
  }
  argc = kept;
  benchmark::AddCustomContext("block scan kernel", blockKernelInUse().name);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
