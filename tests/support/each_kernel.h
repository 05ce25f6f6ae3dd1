// The block scan's kernels in the tests: a suite of TEST_Ps runs once for
// each kernel of the build, by name (SUITE/avx2, SUITE/portable, ...), the
// scan over bytes at hand set to it; a kernel this processor lacks is
// skipped, and says so.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "extract/block_kernels.h"

namespace kerneltests {

inline bool processorRuns(const BlockKernel& kernel) {
  return (kernel.needs & ~processorFeatures()) == 0;
}

class EachKernel : public ::testing::TestWithParam<unsigned> {
 protected:
  const BlockKernel& kernel() const { return blockKernels[GetParam()]; }
  void SetUp() override {
    if (!processorRuns(kernel())) GTEST_SKIP() << "this processor lacks " << kernel().name;
    useBlockKernel(GetParam());
  }
  void TearDown() override { useBlockKernel(chooseBlockKernel(processorFeatures())); }
};

inline std::string kernelName(const ::testing::TestParamInfo<unsigned>& info) {
  return blockKernels[info.param].name;
}

}  // namespace kerneltests

#define WEXAIMGR_FOR_EACH_KERNEL(Suite)                                           \
  INSTANTIATE_TEST_SUITE_P(Kernel, Suite, ::testing::Range(0u, blockKernelCount), \
                           kerneltests::kernelName)
