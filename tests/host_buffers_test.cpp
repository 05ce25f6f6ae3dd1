// The host's buffers over real files: held bytes reach the file at the end
// of the process, fatal signals included, and handles on one file by two
// names share what they see.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include "buffers/file_buffers.h"
#include "platform/posix/process/host_signals.h"
#include "platform/seam/services.h"
#include "process/error_stop.h"
#include "support/host_folder.h"

namespace {

class HostBuffers : public HostFolder {
 protected:
  void SetUp() override {
    HostFolder::SetUp();
    buffers::resetFileBuffers();
    buffers::plainFileAccess = false;
  }
  void TearDown() override {
    buffers::resetFileBuffers();
    buffers::plainFileAccess = true;
    HostFolder::TearDown();
  }

  uint16_t open(const std::string& name) {
    platform::Result opened = buffers::openFile(dos(name).c_str(), platform::accessReadWrite,
                                                platform::OpenIntent::MayCreate);
    EXPECT_TRUE(platform::succeeded(opened));
    return opened.value;
  }

  // Runs end in a child that holds "held bytes" for OUT.BMP, which held old
  // before, marked to be cut at an abrupt end when cut is set; returns the
  // child's wait status.
  template <typename End>
  int childHoldingBytes(End end, const std::string& old = "", bool cut = false) {
    make("OUT.BMP", old);
    pid_t child = fork();
    if (child == 0) {
      platform::posix::installSignalHandlers();
      uint16_t handle = open("OUT.BMP");
      if (cut) platform::cutAtAbruptEnd(handle);
      if (buffers::writeFile(handle, reinterpret_cast<const uint8_t*>("held bytes"), 10)
              .result.value != 10)
        _exit(97);
      if (read("OUT.BMP") != old) _exit(99);  // not held after all
      end();
      _exit(98);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  }
};

TEST_F(HostBuffers, TheEndOfTheProcessWritesHeldBytesOut) {
  int status = childHoldingBytes([] { exitWith(7); });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(read("OUT.BMP"), "held bytes");
}

TEST_F(HostBuffers, AFatalSignalWritesHeldBytesOut) {
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    int status = childHoldingBytes([signal] { raise(signal); });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(read("OUT.BMP"), "held bytes");
  }
}

// The file ends where the held bytes that went out end, beyond the file
// pointer: no tail of its older, longer bytes stays.
TEST_F(HostBuffers, AFatalSignalCutsAMarkedFileAfterItsHeldBytes) {
  int status = childHoldingBytes([] { raise(SIGTERM); }, std::string(100, 'X'), true);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(read("OUT.BMP"), "held bytes");
}

TEST_F(HostBuffers, TwoNamesOfOneFileSeeTheSameBytes) {
  make("A.PET", "0123456789");
  ASSERT_EQ(link((root + "/A.PET").c_str(), (root + "/B.BMP").c_str()), 0);
  uint16_t reader = open("A.PET");
  uint16_t writer = open("B.BMP");
  uint8_t byte = 0;
  ASSERT_EQ(buffers::readFile(reader, &byte, 1).result.value, 1);  // all ten bytes are at hand now
  EXPECT_EQ(buffers::bytesAtHand(reader, 0).count, 10);
  EXPECT_TRUE(platform::succeeded(buffers::movePointer(writer, 1).result));
  EXPECT_EQ(buffers::writeFile(writer, reinterpret_cast<const uint8_t*>("XY"), 2).result.value, 2);
  EXPECT_EQ(read("A.PET"), "0123456789");  // held
  EXPECT_EQ(buffers::bytesAtHand(reader, 1).count, 0);
  EXPECT_EQ(buffers::readFile(reader, &byte, 1).result.value, 1);
  EXPECT_EQ(byte, 'X');
  EXPECT_EQ(read("A.PET"), "0XY3456789");
  EXPECT_TRUE(platform::succeeded(buffers::closeFile(reader)));
  EXPECT_TRUE(platform::succeeded(buffers::closeFile(writer)));
}

}  // namespace
