// DOS file services in the page's file system (Emscripten's: the program's
// folder in memory, holding links to the chosen files, which lie read-only
// over the page's File objects in a hidden folder), each call straight to
// the file system. A handle is the file
// system's descriptor; the transfers over it and the answers are the ones
// every host with file descriptors shares (fd_files/).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/seam/services.h"
#include "platform/shared/fd_files/fd_files.h"
#include "platform/shared/names/dos_paths.h"
#include "platform/web/page_bridge.h"
#include "platform/web/web_paths.h"

namespace {

using namespace platform;
using namespace platform::fd_files;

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
Result resolutionRefusal(platform::names::Resolution status) {
  if (status == platform::names::Resolution::NoSuchDrive) {
    return deviceFailure(FailureKind::UnknownUnit, false);
  }
  return refusal(status == platform::names::Resolution::MissingLast ? dosFileNotFound
                                                                    : dosPathNotFound);
}

int openFlags(uint8_t access) {
  if (access == accessReadWrite) return O_RDWR;
  if (access == accessWriteOnly) return O_WRONLY;
  return O_RDONLY;
}

// A chosen file opened for writing lies in a read-only folder: its handle
// reads the chosen file until the first write (or cut) through it, which
// first replaces the link in the program's folder by a file of the
// folder's own holding the same bytes, in place of the link's handle. So a
// picture may be written over a chosen file of its name as over a file on a
// disk, and the user's own file is never touched. Opening alone copies
// nothing: the program opens its input for writing too, as DOS's BASIC
// does, and never writes it.
struct PendingCopy {
  int fd;  // -1: a free slot
  std::string path;
};
PendingCopy pendingCopies[16] = {{-1, {}}, {-1, {}}, {-1, {}}, {-1, {}}, {-1, {}}, {-1, {}},
                                 {-1, {}}, {-1, {}}, {-1, {}}, {-1, {}}, {-1, {}}, {-1, {}},
                                 {-1, {}}, {-1, {}}, {-1, {}}, {-1, {}}};

bool isLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

PendingCopy* pendingCopyOf(int fd) {
  for (PendingCopy& pending : pendingCopies) {
    if (pending.fd == fd) return &pending;
  }
  return nullptr;
}

// Copies what from holds to a new file at path. 0, or the errno that
// stopped the copy.
int copyInto(int from, const std::string& path) {
  int to = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (to < 0) return errno;
  static uint8_t slice[64 * 1024];
  int error = 0;
  while (error == 0) {
    ssize_t got = read(from, slice, sizeof slice);
    if (got < 0) error = errno;
    if (got <= 0) break;
    uint16_t written = 0;
    for (ssize_t at = 0; error == 0 && at < got; at += written) {
      size_t part = size_t(got - at) < 0x8000 ? size_t(got - at) : 0x8000;
      error = writeUpTo(to, slice + at, uint16_t(part), written);
      if (error == 0 && written == 0) error = ENOSPC;
    }
  }
  if (close(to) != 0 && error == 0) error = errno;
  return error;
}

// The chosen file of handle made the folder's own, the handle now its, at
// the same position; 0 where handle is no chosen file's, or the errno
// that stopped it.
int ownCopyFor(uint16_t handle) {
  PendingCopy* pending = pendingCopyOf(handle);
  if (pending == nullptr) return 0;
  std::string path = pending->path;
  pending->fd = -1;
  off_t position = lseek(handle, 0, SEEK_CUR);
  int from = open(path.c_str(), O_RDONLY);
  if (position < 0 || from < 0) return errno;
  int error = unlink(path.c_str()) == 0 ? copyInto(from, path) : errno;
  close(from);
  if (error != 0) return error;
  int copy = open(path.c_str(), O_RDWR);
  if (copy < 0) return errno;
  if (lseek(copy, position, SEEK_SET) < 0 || dup2(copy, handle) < 0) error = errno;
  close(copy);
  return error;
}

Result openResolved(const platform::names::ResolvedPath& resolved, uint8_t access) {
  // A folder is no file, whatever access is asked.
  if (resolved.directory) return refusal(dosAccessDenied);
  bool chosen = access != accessReadOnly && isLink(resolved.path);
  int fd = open(resolved.path.c_str(), chosen ? O_RDONLY : openFlags(access));
  if (fd < 0) return openErrno(errno);
  if (chosen) {
    PendingCopy* free = pendingCopyOf(-1);
    if (free == nullptr) {
      close(fd);
      return refusal(dosTooManyOpenFiles);
    }
    *free = {fd, resolved.path};
  }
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
  if (!platform::web::dosNameOf(working + 1, directory) || directory.size() >= capacity)
    return noDirectory;
  for (char& c : directory) {
    if (c == '/') c = '\\';
  }
  std::memcpy(path, directory.c_str(), directory.size() + 1);
  return platform::succeededWith(0);
}

Result deviceInformation(uint16_t handle) {
  if (handle == 0 && platform::web::standardInputIsConsole()) {
    return platform::succeededWith(deviceIsCharacter | deviceIsConsoleInput);
  }
  if (handle == 1 && platform::web::standardOutputIsConsole()) {
    return platform::succeededWith(deviceIsCharacter | deviceIsConsoleOutput);
  }
  // Redirected standard handles are files of the page's.
  if (handle <= 2) return platform::succeededWith(driveC);
  struct stat st;
  if (fstat(handle, &st) != 0) return refusal(dosInvalidHandle);
  return platform::succeededWith(S_ISREG(st.st_mode) ? driveC : deviceIsCharacter);
}

bool sameFile(uint16_t handle, const char* path) {
  platform::names::ResolvedPath resolved = platform::names::resolveDosPath(path, false);
  if (resolved.status != platform::names::Resolution::Found || resolved.directory) return false;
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
  platform::names::ResolvedPath resolved =
      platform::names::resolveDosPath(path, intent == OpenIntent::ReadExisting);
  if (resolved.status != platform::names::Resolution::Found)
    return resolutionRefusal(resolved.status);
  return openResolved(resolved, access);
}

Result createFile(const char* path) {
  platform::names::ResolvedPath resolved = platform::names::resolveDosPath(path, false);
  // Made meanwhile: never truncated, just opened.
  if (resolved.status == platform::names::Resolution::Found)
    return openResolved(resolved, accessReadWrite);
  if (resolved.status != platform::names::Resolution::MissingLast)
    return resolutionRefusal(resolved.status);
  int fd = open(resolved.path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
  if (fd < 0 && errno == EEXIST) fd = open(resolved.path.c_str(), O_RDWR);
  if (fd < 0) return openErrno(errno);
  return platform::succeededWith(uint16_t(fd));
}

Result closeFile(uint16_t handle) {
  if (handle <= 2) return refusal(dosInvalidHandle);
  if (PendingCopy* pending = pendingCopyOf(handle)) pending->fd = -1;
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
  if (int error = ownCopyFor(handle)) return transferErrno(error, handle);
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
