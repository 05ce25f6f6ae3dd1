// Fuzz harness: the whole run's scans and copies on the test platform,
// against the reference model of the byte-by-byte extraction, once with
// each block scan kernel this processor has. The first byte picks the read
// block and write buffer sizes, so that the input's bytes meet read, block
// and buffer boundaries everywhere; the rest is the input file. Any
// difference in the outcome or in a picture file's bytes aborts, naming the
// kernel.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "buffers/file_buffers.h"
#include "extract/block_kernels.h"
#include "support/scan_model.h"
#include "support/test_platform.h"

namespace {

struct Buffers {
  uint32_t readBlock;
  uint16_t writeBuffer;
};
const Buffers bufferChoices[] = {
    {uint32_t(buffers::readBlockCapacity), uint16_t(buffers::writeBufferCapacity)},
    {1, 1},
    {3, 14},
    {61, 700},
    {64, 9718},
    {4093, 16384},
    {0, 0},  // the plain path: a read per byte
};

[[noreturn]] void differs(const char* what) {
  std::fprintf(stderr, "scan and copy differ from the model (kernel %s): %s\n",
               blockKernelInUse().name, what);
  std::abort();
}

void runAgainstTheModel(const uint8_t* data, size_t size);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  for (unsigned i = 0; i < blockKernelCount; ++i) {
    if ((blockKernels[i].needs & ~processorFeatures()) != 0) continue;
    useBlockKernel(i);
    runAgainstTheModel(data, size);
  }
  useBlockKernel(chooseBlockKernel(processorFeatures()));
  return 0;
}

namespace {

void runAgainstTheModel(const uint8_t* data, size_t size) {
  const Buffers& buffers = bufferChoices[data[0] % std::size(bufferChoices)];
  std::vector<uint8_t> input(data + 1, data + size);

  testworld::resetWorld();
  buffers::plainFileAccess = buffers.readBlock == 0;
  if (!buffers::plainFileAccess) {
    buffers::readBlockLength = buffers.readBlock;
    buffers::writeBufferLength = buffers.writeBuffer;
  }
  testworld::addFile("C:\\GAME\\IN.PET", input);
  testworld::world().recordCalls = false;
  testworld::world().commandTail = " IN.PET";
  testworld::world().stdinBytes = "\r";
  int status = testworld::runProgram();
  buffers::plainFileAccess = false;

  scanmodel::Extraction model = scanmodel::extract(input);
  if (status != 0) differs("exit status");
  const char* lines[] = {"NO BITMAP FOUND!!", "One Bitmap Found & Repaired.",
                         "Two Bitmaps Found & Repaired."};
  if (testworld::world().stdoutBytes.find(lines[model.outcome + 1]) == std::string::npos) {
    differs("outcome line");
  }
  testworld::FileEntry* first = testworld::findFile("C:\\GAME\\IN.BMP");
  if (first == nullptr || first->bytes != model.first) differs("first picture");
  testworld::FileEntry* second = testworld::findFile("C:\\GAME\\I2.BMP");
  if ((second != nullptr) != model.secondWritten) differs("second picture made or not");
  if (second != nullptr && second->bytes != model.second) differs("second picture");
}

}  // namespace
