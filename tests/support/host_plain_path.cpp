// The host tests of the file services look at the files right after each
// call, so they run on the plain path, as the unit tests do; the tests of
// the host's buffers turn them on for themselves.
#include <gtest/gtest.h>

#include "buffers/file_buffers.h"

namespace {

class PlainPathByDefault : public ::testing::Environment {
 public:
  void SetUp() override { buffers::plainFileAccess = true; }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new PlainPathByDefault);

}  // namespace
