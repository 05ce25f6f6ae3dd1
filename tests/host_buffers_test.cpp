// The host's buffers over real files: held bytes reach the file at the end
// of the process, fatal signals included, and handles on one file by two
// names share what they see.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include "buffers/file_buffers.h"
#include "platform/posix/host_signals.h"
#include "platform/services.h"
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
  off_t sizeOf(const std::string& name) {
    struct stat st;
    return stat((root + "/" + name).c_str(), &st) == 0 ? st.st_size : -1;
  }

  // Runs end in a child that holds "held bytes" for OUT.BMP; returns the
  // child's wait status.
  template <typename End>
  int childHoldingBytes(End end) {
    make("OUT.BMP", "");
    pid_t child = fork();
    if (child == 0) {
      host::installSignalHandlers();
      uint16_t handle = open("OUT.BMP");
      buffers::writeFile(handle, reinterpret_cast<const uint8_t*>("held bytes"), 10);
      if (sizeOf("OUT.BMP") != 0) _exit(99);  // not held after all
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

TEST_F(HostBuffers, TwoNamesOfOneFileSeeTheSameBytes) {
  make("A.PET", "0123456789");
  ASSERT_EQ(link((root + "/A.PET").c_str(), (root + "/B.BMP").c_str()), 0);
  uint16_t reader = open("A.PET");
  uint16_t writer = open("B.BMP");
  uint8_t byte = 0;
  ASSERT_EQ(buffers::readFile(reader, &byte, 1).result.value, 1);  // all ten bytes are at hand now
  EXPECT_EQ(buffers::bytesAtHand(reader, 0).count, 10);
  buffers::movePointer(writer, 1);
  EXPECT_EQ(buffers::writeFile(writer, reinterpret_cast<const uint8_t*>("XY"), 2).result.value, 2);
  EXPECT_EQ(read("A.PET"), "0123456789");  // held
  EXPECT_EQ(buffers::bytesAtHand(reader, 1).count, 0);
  EXPECT_EQ(buffers::readFile(reader, &byte, 1).result.value, 1);
  EXPECT_EQ(byte, 'X');
  EXPECT_EQ(read("A.PET"), "0XY3456789");
  buffers::closeFile(reader);
  buffers::closeFile(writer);
}

}  // namespace
