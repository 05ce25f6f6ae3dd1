// The host program with its file services' system calls failing on demand,
// for the real-file fault sweep (tests/e2e/test_system_call_faults.py):
//
//   WEXAIMGR_CALLS=FILE      each call through the table named in FILE, one a line
//   WEXAIMGR_FAIL="read 3 5" the third read fails with errno 5 (EIO); the
//                            calls before and after it are the system's own
//   WEXAIMGR_FAIL="read 3 5 on"  the third and every later read fail, as a
//                            failing disk or a full one goes on failing
//
// Only the table's entries are replaced: the program is the host program.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix/process/host_process.h"
#include "platform/posix/process/host_signals.h"
#include "platform/posix/text/locale_text.h"
#include "platform/shared/fd_files/system_calls.h"
#include "process/process.h"

namespace {

platform::fd_files::SystemCalls real = platform::fd_files::systemCalls;
int callLog = -1;
char failedCall[16] = "";
long failedNumber = 0;
int failedErrno = 0;
bool failingOn = false;

// Counts a call of name; true when it is the one to fail (errno set).
bool fails(const char* name) {
  static struct {
    const char* name;
    long count;
  } counts[16];
  long number = 0;
  for (auto& c : counts) {
    if (c.name == nullptr) c.name = name;
    if (std::strcmp(c.name, name) == 0) {
      number = ++c.count;
      break;
    }
  }
  if (callLog >= 0) {
    char line[32];
    int length = std::snprintf(line, sizeof line, "%s\n", name);
    if (write(callLog, line, size_t(length)) < 0) callLog = -1;
  }
  if (std::strcmp(name, failedCall) != 0) return false;
  if (failingOn ? number < failedNumber : number != failedNumber) return false;
  errno = failedErrno;
  return true;
}

int failingOpen(const char* path, int flags, mode_t mode) {
  return fails("open") ? -1 : real.open(path, flags, mode);
}
ssize_t failingRead(int fd, void* bytes, size_t count) {
  return fails("read") ? -1 : real.read(fd, bytes, count);
}
ssize_t failingWrite(int fd, const void* bytes, size_t count) {
  return fails("write") ? -1 : real.write(fd, bytes, count);
}
ssize_t failingPwrite(int fd, const void* bytes, size_t count, off_t offset) {
  return fails("pwrite") ? -1 : real.pwrite(fd, bytes, count, offset);
}
off_t failingLseek(int fd, off_t offset, int whence) {
  return fails("lseek") ? -1 : real.lseek(fd, offset, whence);
}
int failingFtruncate(int fd, off_t length) {
  return fails("ftruncate") ? -1 : real.ftruncate(fd, length);
}
int failingFstat(int fd, struct stat* st) {
  return fails("fstat") ? -1 : real.fstat(fd, st);
}
int failingStat(const char* path, struct stat* st) {
  return fails("stat") ? -1 : real.stat(path, st);
}
int failingClose(int fd) {
  if (!fails("close")) return real.close(fd);
  // As Linux does: the descriptor is gone whatever close reports.
  int error = errno;
  real.close(fd);
  errno = error;
  return -1;
}

void readyFaults() {
  if (const char* log = std::getenv("WEXAIMGR_CALLS")) {
    callLog = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // Far above the program's own handles, so that none is taken from it.
    if (callLog >= 0) {
      int moved = fcntl(callLog, F_DUPFD_CLOEXEC, 900);
      close(callLog);
      callLog = moved;
    }
  }
  if (const char* fail = std::getenv("WEXAIMGR_FAIL")) {
    char on[4] = "";
    int fields = std::sscanf(fail, "%15s %ld %d %3s", failedCall, &failedNumber, &failedErrno, on);
    if (fields < 3) {
      std::fprintf(stderr, "WEXAIMGR_FAIL: NAME NUMBER ERRNO [on]\n");
      std::exit(2);
    }
    failingOn = std::strcmp(on, "on") == 0;
  }
  platform::fd_files::systemCalls = {failingOpen,   failingRead,  failingWrite,
                                     failingPwrite, failingLseek, failingFtruncate,
                                     failingFstat,  failingStat,  failingClose};
}

}  // namespace

int main(int argc, char** argv) {
  readyFaults();
  platform::posix::openMissingStandardHandles();
  platform::posix::startLocaleText();
  platform::posix::setCommandTail(argc, argv);
  platform::posix::installSignalHandlers();
  startProcess();
}
