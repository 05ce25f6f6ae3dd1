// The host's buffers over real files: held bytes reach the file at the end
// of the process, fatal signals included, and handles on one file by two
// names share what they see.
#include <fcntl.h>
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

// The first write through a marked handle cuts an older, longer file to
// where it begins: at no moment does the file hold old bytes after new
// ones, not even after a kill. A file that gets no byte keeps its own.
TEST_F(HostBuffers, AMarkedFileIsCutBeforeItsFirstWrite) {
  const auto bytes = reinterpret_cast<const uint8_t*>("newer");
  for (bool marked : {true, false}) {
    SCOPED_TRACE(marked);
    make("OUT.BMP", std::string(100, 'X'));
    make("NONE.BMP", std::string(100, 'Y'));
    uint16_t handle = open("OUT.BMP");
    uint16_t none = open("NONE.BMP");
    if (marked) platform::cutAtAbruptEnd(handle);
    if (marked) platform::cutAtAbruptEnd(none);
    EXPECT_EQ(read("OUT.BMP"), std::string(100, 'X'));  // not at the mark: at the write
    ASSERT_EQ(platform::writeFile(handle, bytes, 3).value, 3);
    EXPECT_EQ(read("OUT.BMP"), marked ? "new" : "new" + std::string(97, 'X'));
    ASSERT_EQ(platform::writeFile(handle, bytes + 3, 2).value, 2);  // once only
    EXPECT_EQ(read("OUT.BMP"), marked ? "newer" : "newer" + std::string(95, 'X'));
    EXPECT_TRUE(platform::succeeded(platform::closeFile(handle)));
    EXPECT_TRUE(platform::succeeded(platform::closeFile(none)));
    EXPECT_EQ(read("NONE.BMP"), std::string(100, 'Y'));
  }
}

// The input is asked for read-write, opened read-only, and opened anew
// read-write before a write, at the same file pointer.
TEST_F(HostBuffers, TheInputIsOpenedReadOnlyUntilAWrite) {
  make("IN.PET", "0123456789");
  platform::Result opened = platform::openFile(dos("IN.PET").c_str(), platform::accessReadWrite,
                                               platform::OpenIntent::ReadExisting);
  ASSERT_TRUE(platform::succeeded(opened));
  int fd = opened.value;
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_ACCMODE, O_RDONLY);
  uint8_t got[4];
  ASSERT_EQ(platform::readFile(opened.value, got, 4).value, 4);
  ASSERT_EQ(platform::writeFile(opened.value, reinterpret_cast<const uint8_t*>("ab"), 2).value, 2);
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_ACCMODE, O_RDWR);
  EXPECT_EQ(read("IN.PET"), "0123ab6789");
  ASSERT_EQ(platform::readFile(opened.value, got, 1).value, 1);
  EXPECT_EQ(got[0], '6');
  EXPECT_TRUE(platform::succeeded(platform::closeFile(opened.value)));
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
