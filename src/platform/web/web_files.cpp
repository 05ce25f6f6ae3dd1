// DOS file services in the page's file system (Emscripten's: the program's
// folder in memory, the chosen files in it read-only over the page's File
// objects), each call straight to the file system. A handle is the file
// system's descriptor; the transfers over it and the answers are the ones
// every host with file descriptors shares (fd_files/).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/fd_files/fd_files.h"
#include "platform/services.h"
#include "platform/web/page_bridge.h"
#include "platform/web/web_paths.h"

namespace {

using namespace platform;
using namespace fdfiles;

bool isDeviceFd(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && !S_ISREG(st.st_mode);
}

// An errno from an open, of those the page's file system gives.
Result openErrno(int error) {
  if (error == ENOENT) return refusal(dosFileNotFound);
  if (error == ENOTDIR || error == ENAMETOOLONG) return refusal(dosPathNotFound);
  if (error == EMFILE || error == ENFILE) return refusal(dosTooManyOpenFiles);
  return refusal(dosAccessDenied);  // EACCES, EPERM, EISDIR and the rest
}

// An errno from a transfer or a close: a chosen file the browser can no
// longer read fails as a disk does (the page's worker makes it EIO).
Result transferErrno(int error, int fd) {
  if (error == EIO) return deviceFailure(FailureKind::GeneralFailure, isDeviceFd(fd));
  return refusal(dosAccessDenied);
}

// Why a path named no file: no such drive, or no such file or folder.
Result resolutionRefusal(web::Resolution status) {
  if (status == web::Resolution::NoSuchDrive) {
    return deviceFailure(FailureKind::UnknownUnit, false);
  }
  return refusal(status == web::Resolution::MissingLast ? dosFileNotFound : dosPathNotFound);
}

int openFlags(uint8_t access) {
  if (access == accessReadWrite) return O_RDWR;
  if (access == accessWriteOnly) return O_WRONLY;
  return O_RDONLY;
}

Result openResolved(const web::ResolvedPath& resolved, uint8_t access) {
  // A folder is no file, whatever access is asked.
  if (resolved.directory) return refusal(dosAccessDenied);
  int fd = open(resolved.path.c_str(), openFlags(access));
  if (fd < 0) return openErrno(errno);
  return platform::succeededWith(uint16_t(fd));
}

}  // namespace

namespace platform {

Result currentDirectory(uint8_t drive, char* path, uint16_t capacity) {
  // Refused without touching the extended error, which only file calls set.
  Result noDirectory = refusalKeepingExtendedError(dosInvalidDrive);
  char working[currentDirectoryCapacity + 2];
  if (drive != driveC + 1 || getcwd(working, sizeof working) == nullptr || working[0] != '/') {
    return noDirectory;
  }
  std::string directory;
  if (!web::dosNameOf(working + 1, directory) || directory.size() >= capacity) return noDirectory;
  for (char& c : directory) {
    if (c == '/') c = '\\';
  }
  std::memcpy(path, directory.c_str(), directory.size() + 1);
  return platform::succeededWith(0);
}

Result deviceInformation(uint16_t handle) {
  if (handle == 0 && page::standardInputIsConsole()) {
    return platform::succeededWith(deviceIsCharacter | deviceIsConsoleInput);
  }
  if (handle == 1 && page::standardOutputIsConsole()) {
    return platform::succeededWith(deviceIsCharacter | deviceIsConsoleOutput);
  }
  // Redirected standard handles are files of the page's.
  if (handle <= 2) return platform::succeededWith(driveC);
  struct stat st;
  if (fstat(handle, &st) != 0) return refusal(dosInvalidHandle);
  return platform::succeededWith(S_ISREG(st.st_mode) ? driveC : deviceIsCharacter);
}

bool sameFile(uint16_t handle, const char* path) {
  web::ResolvedPath resolved = web::resolveDosPath(path, false);
  if (resolved.status != web::Resolution::Found || resolved.directory) return false;
  FileIdentity open;
  struct stat st;
  return fileIdentity(handle, open) && stat(resolved.path.c_str(), &st) == 0 &&
         uint64_t(st.st_dev) == open.device && uint64_t(st.st_ino) == open.inode;
}

bool sameOpenFile(uint16_t handle, uint16_t other) {
  FileIdentity a;
  FileIdentity b;
  return fileIdentity(handle, a) && fileIdentity(other, b) && a.device == b.device &&
         a.inode == b.inode;
}

// A page ends only through the program's own end, or with the page itself
// and every file in it.
// The page's standard output is its screen or its host's stream, never one
// of the files the program opens.
bool standardOutputReaches(uint16_t, bool) {
  return false;
}

void cutAtAbruptEnd(uint16_t) {}

Result openFile(const char* path, uint8_t access, OpenIntent intent) {
  web::ResolvedPath resolved = web::resolveDosPath(path, intent == OpenIntent::ReadExisting);
  if (resolved.status != web::Resolution::Found) return resolutionRefusal(resolved.status);
  return openResolved(resolved, access);
}

Result createFile(const char* path) {
  web::ResolvedPath resolved = web::resolveDosPath(path, false);
  // Made meanwhile: never truncated, just opened.
  if (resolved.status == web::Resolution::Found) return openResolved(resolved, accessReadWrite);
  if (resolved.status != web::Resolution::MissingLast) return resolutionRefusal(resolved.status);
  int fd = open(resolved.path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
  if (fd < 0 && errno == EEXIST) fd = open(resolved.path.c_str(), O_RDWR);
  if (fd < 0) return openErrno(errno);
  return platform::succeededWith(uint16_t(fd));
}

Result closeFile(uint16_t handle) {
  if (handle <= 2) return refusal(dosInvalidHandle);
  if (close(handle) != 0) {
    return errno == EBADF ? refusal(dosInvalidHandle) : transferErrno(errno, handle);
  }
  return platform::succeededWith(0);
}

Result movePointer(uint16_t handle, int32_t offset) {
  if (offset < 0) return refusal(1);
  if (lseek(handle, off_t(offset), SEEK_SET) < 0) return transferErrno(errno, handle);
  return platform::succeededWith(0);
}

Result readFileBlock(uint16_t handle, uint8_t* bytes, uint32_t count, uint32_t& got) {
  int error = readUpTo(handle, bytes, count, false, got);
  return error == 0 ? platform::succeededWith(0) : transferErrno(error, handle);
}

Result writeFile(uint16_t handle, const uint8_t* bytes, uint16_t count) {
  if (count == 0) {
    int error = cutAtPointer(handle);
    return error == 0 ? platform::succeededWith(0) : transferErrno(error, handle);
  }
  uint16_t written = 0;
  int error = writeUpTo(handle, bytes, count, written);
  // A full disk is a short write: DOS says so by count.
  if (error == 0 || error == ENOSPC) return platform::succeededWith(written);
  return transferErrno(error, handle);
}

}  // namespace platform
