// DOS file services on a POSIX host: the raw file calls beneath the core's
// buffer layer, and the drive and directory services. What every host with
// file descriptors answers alike is in fd_files/; here are the host's own
// errno mapping, its devices (character devices and FIFOs) and its paths.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/files/path_resolution.h"
#include "platform/seam/services.h"
#include "platform/shared/abrupt_end/abrupt_end.h"
#include "platform/shared/fd_files/fd_files.h"
#include "platform/shared/fd_files/system_calls.h"
#include "platform/shared/names/dos_paths.h"

namespace {

using namespace platform;
using namespace platform::fd_files;

bool sameIdentity(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// An open that a signal interrupted (one that waits for a FIFO's other
// end) is made again.
int openAgainAfterSignals(const char* path, int flags, mode_t mode) {
  for (;;) {
    int fd = systemCalls.open(path, flags, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

// Whether each open handle is a device (character device or FIFO), noted
// once so that transfers need no extra system call.
std::vector<int8_t> deviceHandles;

bool isDeviceFd(int fd) {
  if (fd >= 0 && size_t(fd) < deviceHandles.size() && deviceHandles[fd] >= 0) {
    return deviceHandles[fd] == 1;
  }
  struct stat st;
  bool device = systemCalls.fstat(fd, &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
  if (fd >= 0) {
    if (size_t(fd) >= deviceHandles.size()) deviceHandles.resize(size_t(fd) + 1, -1);
    deviceHandles[fd] = device ? 1 : 0;
  }
  return device;
}

// The input is asked for read-write but opened read-only, so its close is
// no CLOSE_WRITE to those who watch it: the host paths of such handles,
// for a write that would come (none does) to open it read-write first.
std::vector<std::string> readOnlyStandIns;

void forgetHandle(int fd) {
  if (fd >= 0 && size_t(fd) < deviceHandles.size()) deviceHandles[fd] = -1;
  if (fd >= 0 && size_t(fd) < readOnlyStandIns.size()) readOnlyStandIns[fd].clear();
}

// A handle opened read-only for a read-write open gets its read-write
// access before a write: the same file opened again on the same number, at
// the same file pointer. False when that is refused.
bool upgradeForWriting(int fd) {
  if (fd < 0 || size_t(fd) >= readOnlyStandIns.size() || readOnlyStandIns[fd].empty()) return true;
  std::string path = readOnlyStandIns[fd];
  readOnlyStandIns[fd].clear();
  int again = openAgainAfterSignals(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY, 0);
  if (again < 0) return false;
  struct stat was;
  struct stat now;
  off_t at = systemCalls.lseek(fd, 0, SEEK_CUR);
  bool same = systemCalls.fstat(fd, &was) == 0 && systemCalls.fstat(again, &now) == 0 &&
              sameIdentity(was, now);
  bool moved =
      same && at >= 0 && dup2(again, fd) == fd && systemCalls.lseek(fd, at, SEEK_SET) == at;
  systemCalls.close(again);
  return moved;
}

// An errno from a transfer or a close: a device failure where DOS would
// have called its critical-error handler, else a plain refusal.
Result transferErrno(int error, int fd) {
  bool character = isDeviceFd(fd);
  switch (error) {
    case EIO:
      return deviceFailure(FailureKind::GeneralFailure, character);
    case EROFS:
      return deviceFailure(FailureKind::WriteProtect, character);
    case ENOMEDIUM:
      return deviceFailure(FailureKind::NotReady, character);
    case EMEDIUMTYPE:
      return deviceFailure(FailureKind::UnknownMedia, character);
    case ENXIO:
    case ENODEV:
      return deviceFailure(FailureKind::UnknownUnit, character);
    default:
      return refusal(dosAccessDenied);
  }
}

// An errno from an open.
Result openErrno(int error) {
  switch (error) {
    case ENOENT:
      return refusal(dosFileNotFound);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return refusal(dosPathNotFound);
    case EMFILE:
    case ENFILE:
      return refusal(dosTooManyOpenFiles);
    case EIO:
      return deviceFailure(FailureKind::GeneralFailure, false);
    case ENOMEDIUM:
      return deviceFailure(FailureKind::NotReady, false);
    case EMEDIUMTYPE:
      return deviceFailure(FailureKind::UnknownMedia, false);
    case ENXIO:
    case ENODEV:
      return deviceFailure(FailureKind::UnknownUnit, true);
    default:  // EACCES, EPERM, EROFS, EISDIR, ETXTBSY and the rest
      return refusal(dosAccessDenied);
  }
}

Result resolutionRefusal(platform::names::Resolution status) {
  switch (status) {
    case platform::names::Resolution::NoSuchDrive:
      return deviceFailure(FailureKind::UnknownUnit, false);
    case platform::names::Resolution::MissingDirectory:
      return refusal(dosPathNotFound);
    case platform::names::Resolution::Refused:
      return refusal(dosAccessDenied);
    case platform::names::Resolution::MissingLast:
      return refusal(dosFileNotFound);
    case platform::names::Resolution::Found:
      break;
  }
  return refusal(dosAccessDenied);
}

int openFlags(uint8_t access) {
  int flags = O_CLOEXEC | O_NOCTTY;
  if (access == accessReadWrite) return flags | O_RDWR;
  if (access == accessWriteOnly) return flags | O_WRONLY;
  return flags | O_RDONLY;
}

// How an open that finds a FIFO opens it.
enum class FifoUse : uint8_t { Read, Write, Probe };

Result openExisting(const std::string& hostPath, uint8_t access, FifoUse fifoUse) {
  struct stat st;
  if (systemCalls.stat(hostPath.c_str(), &st) != 0) return openErrno(errno);
  // A directory is no file, whatever access is asked.
  if (S_ISDIR(st.st_mode)) return refusal(dosAccessDenied);
  int flags = openFlags(access);
  if (S_ISFIFO(st.st_mode)) {
    // Never read-write: the program would be its own writer, and the FIFO
    // would never end. The input reads it; an output writes to it, waiting
    // for a reader as any writer does. A create that finds one made
    // meanwhile only closes it again, and must not wait.
    flags &= ~(O_RDWR | O_WRONLY);
    if (fifoUse == FifoUse::Write) flags |= O_WRONLY;
    if (fifoUse == FifoUse::Probe) flags |= O_NONBLOCK;
  }
  // A file that is to be read only is opened read-only even when
  // read-write is asked; a refusal to read is a refusal of read-write too.
  bool standIn = fifoUse == FifoUse::Read && access == accessReadWrite && S_ISREG(st.st_mode);
  if (standIn) flags = (flags & ~O_RDWR) | O_RDONLY;
  int fd = openAgainAfterSignals(hostPath.c_str(), flags, 0);
  if (fd < 0) return openErrno(errno);
  if (fd > 0xFFFF) {
    systemCalls.close(fd);
    return refusal(dosTooManyOpenFiles);
  }
  if (standIn) {
    if (size_t(fd) >= readOnlyStandIns.size()) readOnlyStandIns.resize(size_t(fd) + 1);
    readOnlyStandIns[fd] = hostPath;
  }
  return platform::succeededWith(uint16_t(fd));
}

}  // namespace

namespace platform {

Result currentDirectory(uint8_t drive, char* path, uint16_t capacity) {
  // Refused without touching the extended error, which only file calls set.
  Result noDirectory = refusalKeepingExtendedError(dosInvalidDrive);
  if (drive != driveC + 1) return noDirectory;
  std::string directory;
  if (!platform::posix::dosWorkingDirectory(directory) || directory.size() >= capacity)
    return noDirectory;
  std::memcpy(path, directory.c_str(), directory.size() + 1);
  return platform::succeededWith(0);
}

Result deviceInformation(uint16_t handle) {
  struct stat st;
  if (systemCalls.fstat(handle, &st) != 0) return refusal(dosInvalidHandle);
  if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
    uint16_t info = deviceIsCharacter;
    if (isatty(handle)) info |= deviceIsConsoleInput | deviceIsConsoleOutput;
    return platform::succeededWith(info);
  }
  return platform::succeededWith(driveC);
}

bool sameFile(uint16_t handle, const char* path) {
  platform::names::ResolvedPath resolved = platform::names::resolveDosPath(path, false);
  if (resolved.status != platform::names::Resolution::Found) return false;
  struct stat open;
  struct stat named;
  if (systemCalls.fstat(handle, &open) != 0 || systemCalls.stat(resolved.path.c_str(), &named) != 0)
    return false;
  return sameIdentity(open, named);
}

bool sameOpenFile(uint16_t handle, uint16_t other) {
  struct stat first;
  struct stat second;
  if (systemCalls.fstat(handle, &first) != 0 || systemCalls.fstat(other, &second) != 0)
    return false;
  return sameIdentity(first, second);
}

Result openFile(const char* path, uint8_t access, OpenIntent intent) {
  platform::names::ResolvedPath resolved =
      platform::names::resolveDosPath(path, intent == OpenIntent::ReadExisting);
  if (resolved.status != platform::names::Resolution::Found)
    return resolutionRefusal(resolved.status);
  return openExisting(resolved.path, access,
                      intent == OpenIntent::ReadExisting ? FifoUse::Read : FifoUse::Write);
}

Result createFile(const char* path) {
  platform::names::ResolvedPath resolved = platform::names::resolveDosPath(path, false);
  if (resolved.status == platform::names::Resolution::Found) {
    // Made meanwhile by someone else: never truncated, just opened.
    return openExisting(resolved.path, accessReadOnly, FifoUse::Probe);
  }
  if (resolved.status != platform::names::Resolution::MissingLast)
    return resolutionRefusal(resolved.status);
  int fd = openAgainAfterSignals(resolved.path.c_str(),
                                 O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd >= 0) return platform::succeededWith(uint16_t(fd));
  switch (errno) {
    case EEXIST:
      return openExisting(resolved.path, accessReadOnly, FifoUse::Probe);
    case EROFS:
      return deviceFailure(FailureKind::WriteProtect, false);
    case ENOSPC:
    case EDQUOT:
      return refusal(dosAccessDenied, dosCannotMakeEntry);
    case ENOENT:
      return refusal(dosPathNotFound);
    default:
      return openErrno(errno);
  }
}

Result closeFile(uint16_t handle) {
  forgetHandle(handle);
  platform::abrupt_end::forgetCut(handle);
  if (systemCalls.close(handle) != 0 && errno != EINTR) {
    int error = errno;
    if (error == EBADF) return refusal(dosInvalidHandle);
    return deviceFailure(FailureKind::GeneralFailure, false);
  }
  return platform::succeededWith(0);
}

Result movePointer(uint16_t handle, int32_t offset) {
  if (systemCalls.lseek(handle, offset, SEEK_SET) < 0) {
    if (errno == EIO) return deviceFailure(FailureKind::SeekError, false);
    return refusal(1);
  }
  return platform::succeededWith(0);
}

Result readFileBlock(uint16_t handle, uint8_t* bytes, uint32_t count, uint32_t& got) {
  // A device gives what it has; a short count is its end.
  int error = readUpTo(handle, bytes, count, isDeviceFd(handle), got);
  if (error == 0) return platform::succeededWith(0);
  if (error == EISDIR) return refusal(dosAccessDenied);
  return transferErrno(error, handle);
}

Result writeFile(uint16_t handle, const uint8_t* bytes, uint16_t count) {
  if (!upgradeForWriting(handle)) return refusal(dosAccessDenied);
  if (count == 0) {
    if (isDeviceFd(handle)) return platform::succeededWith(0);
    int error = cutAtPointer(handle);
    return error == 0 ? platform::succeededWith(0) : transferErrno(error, handle);
  }
  if (!platform::abrupt_end::cutBeforeWrite(handle)) return transferErrno(errno, handle);
  uint16_t written = 0;
  int error = writeUpTo(handle, bytes, count, written);
  // A full disk or a size limit is a short write: DOS says so by count.
  if (error == 0 || error == ENOSPC || error == EFBIG || error == EDQUOT)
    return platform::succeededWith(written);
  return transferErrno(error, handle);
}

}  // namespace platform
