#include "platform/shared/fd_files/fd_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

using namespace platform;

uint16_t lastExtendedError = 0;

}  // namespace

namespace platform::fd_files {

Result refusalKeepingExtendedError(uint16_t error) {
  return {0, error, {false, FailureKind::GeneralFailure, false, false}};
}

Result refusal(uint16_t error, uint16_t extended) {
  lastExtendedError = extended != 0 ? extended : error;
  return refusalKeepingExtendedError(error);
}

Result deviceFailure(FailureKind kind, bool characterDevice) {
  lastExtendedError = uint16_t(0x13 + uint8_t(kind));  // DOS reports kinds from 13h up
  return {0, 0, {true, kind, !characterDevice, characterDevice}};
}

int readUpTo(int fd, uint8_t* bytes, uint32_t count, bool shortReadEnds, uint32_t& got) {
  got = 0;
  while (got < count) {
    ssize_t n = read(fd, bytes + got, count - got);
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
    ssize_t n = write(fd, bytes + written, count - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    written = uint16_t(written + n);
  }
  return 0;
}

int cutAtPointer(int fd) {
  off_t position = lseek(fd, 0, SEEK_CUR);
  if (position < 0 || ftruncate(fd, position) != 0) return errno;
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
  if (fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  identity = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
  return true;
}

}  // namespace platform
