/*
 * Makes DOS-style transfers over POSIX descriptors and shapes their outcomes into Results. The
 * loops call the system through systemCalls and hand back a plain errno, which becomes a DOS
 * answer only once refusal or deviceFailure is called. Those two also store the code that
 * extendedError reports later, so building a failure answer changes shared state.
 */
#include "platform/shared/fd_files/fd_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/shared/fd_files/system_calls.h"

namespace {

using namespace platform;

// A success does not reset it: it keeps the last failure's code until the next refusal or
// deviceFailure.
uint16_t lastExtendedError = 0;

// POSIX declares open with variable arguments, so its own address does not fit the table's
// three-parameter pointer.
int systemOpen(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}
ssize_t systemRead(int fd, void* bytes, size_t count) {
  return ::read(fd, bytes, count);
}
ssize_t systemWrite(int fd, const void* bytes, size_t count) {
  return ::write(fd, bytes, count);
}
ssize_t systemPwrite(int fd, const void* bytes, size_t count, off_t offset) {
  return ::pwrite(fd, bytes, count, offset);
}
off_t systemLseek(int fd, off_t offset, int whence) {
  return ::lseek(fd, offset, whence);
}
int systemFtruncate(int fd, off_t length) {
  return ::ftruncate(fd, length);
}
int systemFstat(int fd, struct stat* st) {
  return ::fstat(fd, st);
}
int systemStat(const char* path, struct stat* st) {
  return ::stat(path, st);
}
int systemClose(int fd) {
  return ::close(fd);
}

}  // namespace

namespace platform::fd_files {

SystemCalls systemCalls = {systemOpen,      systemRead,  systemWrite, systemPwrite, systemLseek,
                           systemFtruncate, systemFstat, systemStat,  systemClose};

Result refusalKeepingExtendedError(uint16_t error) {
  return {0, error, {false, FailureKind::GeneralFailure, false, false}};
}

Result refusal(uint16_t error, uint16_t extended) {
  lastExtendedError = extended != 0 ? extended : error;
  return refusalKeepingExtendedError(error);
}

Result deviceFailure(FailureKind kind, bool characterDevice) {
  lastExtendedError = uint16_t(0x13 + uint8_t(kind));  // DOS reports kinds from 13h up
  // error stays 0 here, so a caller must ask succeeded, which looks at the failure flag too.
  return {0, 0, {true, kind, !characterDevice, characterDevice}};
}

int readUpTo(int fd, uint8_t* bytes, uint32_t count, bool shortReadEnds, uint32_t& got) {
  got = 0;
  while (got < count) {
    ssize_t n = systemCalls.read(fd, bytes + got, count - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    got += uint32_t(n);
    if (shortReadEnds) break;
  }
  return 0;
}

int writeUpTo(int fd, const uint8_t* bytes, uint16_t count, uint16_t& written) {
  written = 0;
  while (written < count) {
    ssize_t n = systemCalls.write(fd, bytes + written, count - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Without this, a write that takes nothing would be repeated forever; the caller sees 0
    // returned and written below count.
    if (n == 0) break;
    written = uint16_t(written + n);
  }
  return 0;
}

int cutAtPointer(int fd) {
  // A move by 0 only reports the position; it fails where there is none, as on a pipe.
  off_t position = systemCalls.lseek(fd, 0, SEEK_CUR);
  if (position < 0) return errno;
  while (systemCalls.ftruncate(fd, position) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace platform::fd_files

namespace platform {

uint8_t currentDrive() {
  return platform::fd_files::driveC;
}

Result setRawMode(uint16_t) {
  return succeededWith(0);
}

uint16_t extendedError() {
  return lastExtendedError;
}

Result readFile(uint16_t handle, uint8_t* bytes, uint16_t count) {
  uint32_t got = 0;
  Result read = readFileBlock(handle, bytes, count, got);
  if (succeeded(read)) read.value = uint16_t(got);
  return read;
}

bool fileIdentity(uint16_t handle, FileIdentity& identity) {
  struct stat st;
  if (platform::fd_files::systemCalls.fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Inode numbers are unique only within one device, so both are needed.
  identity = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
  return true;
}

}  // namespace platform
