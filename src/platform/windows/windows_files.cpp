// DOS file services over the Win32 API: the raw file calls beneath the
// core's buffer layer, and the drive and directory services. Names go to the file system
// in the OEM code page, as typed; every file is opened to be shared for
// reading and writing, since one file may be open on several channels.
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/seam/services.h"
#include "platform/shared/abrupt_end/abrupt_end.h"
#include "platform/shared/names/dos_paths.h"
#include "platform/shared/names/short_names.h"
#include "platform/windows/fault_hook.h"
#include "platform/windows/windows_errors.h"
#include "platform/windows/windows_handles.h"
#include "platform/windows/windows_paths.h"
#include "platform/windows/windows_process.h"

namespace platform::windows {

namespace {

// File numbers run from 5 to 255, so at most 251 files are open at once.
constexpr uint16_t handleCapacity = 256;
constexpr uint16_t firstFileHandle = 5;

// Static storage starts as null, which numberHandle would take for a slot in use, so readyHandles
// must fill the table before its first use.
HANDLE fileHandles[handleCapacity];
bool handlesReady = false;
// Handles opened read-only for an open that asked read-write: the input,
// which the run only reads. A write would open it read-write first.
bool readOnlyStandIns[handleCapacity];

void readyHandles() {
  if (handlesReady) return;
  for (HANDLE& h : fileHandles)
    h = INVALID_HANDLE_VALUE;
  handlesReady = true;
}

}  // namespace

// The standard handles are asked for at each call and may come back null, so callers check for
// null as well as INVALID_HANDLE_VALUE. Numbers 3 and 4 have slots that are never filled and so
// give INVALID_HANDLE_VALUE.
HANDLE systemHandle(uint16_t handle) {
  switch (handle) {
    case 0:
      return GetStdHandle(STD_INPUT_HANDLE);
    case 1:
      return GetStdHandle(STD_OUTPUT_HANDLE);
    case 2:
      return GetStdHandle(STD_ERROR_HANDLE);
    default:
      break;
  }
  readyHandles();
  return handle < handleCapacity ? fileHandles[handle] : INVALID_HANDLE_VALUE;
}

// Gives out the lowest free number, so a closed file's number is soon used again. On false the
// table is unchanged and the caller still owns the Win32 handle.
bool numberHandle(HANDLE system, uint16_t& handle) {
  readyHandles();
  for (uint16_t i = firstFileHandle; i < handleCapacity; ++i) {
    if (fileHandles[i] == INVALID_HANDLE_VALUE) {
      fileHandles[i] = system;
      handle = i;
      return true;
    }
  }
  return false;
}

void releaseHandle(uint16_t handle) {
  if (handle >= firstFileHandle && handle < handleCapacity) {
    fileHandles[handle] = INVALID_HANDLE_VALUE;
    readOnlyStandIns[handle] = false;
  }
}

void noteReadOnlyStandIn(uint16_t handle) {
  if (handle < handleCapacity) readOnlyStandIns[handle] = true;
}

// Handles without the mark pass at once, so a write may call this every time. After a success the
// number stands for a different Win32 handle, and one fetched earlier is closed.
bool upgradeForWriting(uint16_t handle) {
  if (handle >= handleCapacity || !readOnlyStandIns[handle]) return true;
  readOnlyStandIns[handle] = false;
  // The same file, opened again read-write; a new handle has its own file
  // pointer, so it takes the old one's.
  HANDLE old = fileHandles[handle];
  HANDLE again = ReOpenFile(old, GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  // The old handle is still in the table, so reading can go on after a refusal.
  if (again == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER zero = {};
  LARGE_INTEGER at = {};
  // Moving by zero from the current position only reports it. If the old pointer sat at 1000, the
  // new handle is set to 1000, and the write lands where the program expects.
  if (!SetFilePointerEx(old, zero, &at, FILE_CURRENT) ||
      !SetFilePointerEx(again, at, nullptr, FILE_BEGIN)) {
    CloseHandle(again);
    return false;
  }
  // The table changes only once the new handle is in position, and the old one is closed last.
  fileHandles[handle] = again;
  CloseHandle(old);
  return true;
}

// An invalid handle has an unknown type and so counts as no device.
bool isDeviceHandle(HANDLE system) {
  DWORD type = GetFileType(system);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

// The mode is thrown away; only whether the call succeeds matters, since it fails for files, pipes
// and other devices.
bool isConsoleHandle(HANDLE system) {
  DWORD mode;
  return system != nullptr && system != INVALID_HANDLE_VALUE && GetConsoleMode(system, &mode);
}

}  // namespace platform::windows

namespace {

using platform::Result;

// Any access value other than the two tested opens for reading.
DWORD desiredAccess(uint8_t access) {
  if (access == platform::accessReadWrite) return GENERIC_READ | GENERIC_WRITE;
  if (access == platform::accessWriteOnly) return GENERIC_WRITE;
  return GENERIC_READ;
}

// Takes ownership of the opened handle: it gets a number, or is closed here when none is free, so
// that it does not leak.
Result numbered(HANDLE opened) {
  uint16_t handle = 0;
  if (!platform::windows::numberHandle(opened, handle)) {
    CloseHandle(opened);
    return platform::windows::refusal(platform::dosTooManyOpenFiles);
  }
  return platform::succeededWith(handle);
}

// Callers come here only when the path was not found as asked. A missing drive goes through the
// error table and so becomes a device failure, while a missing folder or file is a plain refusal.
Result resolutionRefusal(const platform::names::ResolvedPath& resolved) {
  switch (resolved.status) {
    case platform::names::Resolution::MissingDirectory:
      return platform::windows::refusal(platform::dosPathNotFound);
    case platform::names::Resolution::MissingLast:
      return platform::windows::refusal(platform::dosFileNotFound);
    case platform::names::Resolution::NoSuchDrive:
      return platform::windows::openFailure(ERROR_INVALID_DRIVE);
    case platform::names::Resolution::Refused:
      return platform::windows::openFailure(resolved.error);
    case platform::names::Resolution::Found:
      break;
  }
  return platform::windows::refusal(platform::dosAccessDenied);
}

Result openExisting(const platform::names::ResolvedPath& resolved, uint8_t access,
                    bool toRead = false) {
  // A folder is no file, whatever access is asked.
  if (resolved.directory) return platform::windows::refusal(platform::dosAccessDenied);
  // Asked before the real open, so an injected fault leaves no handle behind to close.
  DWORD fault = platform::windows::injectedFault(platform::windows::FaultPoint::Open);
  if (fault != 0) return platform::windows::openFailure(fault);
  // A file to be read is opened for reading only, whatever access is asked,
  // and shared so that the game and other readers and writers keep it open.
  bool standIn = toRead && access == platform::accessReadWrite;
  // Sharing for deletion lets others delete or rename the file while it is being read.
  DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | (toRead ? FILE_SHARE_DELETE : 0);
  HANDLE opened = CreateFileA(resolved.path.c_str(), standIn ? GENERIC_READ : desiredAccess(access),
                              sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return platform::windows::openFailure(GetLastError());
  Result numberedHandle = numbered(opened);
  // The mark belongs to the number, so it can only be set once one was given.
  if (standIn && platform::succeeded(numberedHandle))
    platform::windows::noteReadOnlyStandIn(numberedHandle.value);
  return numberedHandle;
}

// Finds out from the handle whether a device or a disk failed. Callers pass GetLastError() as an
// argument, so the error is read before the handle calls in here can change it.
Result transferFailure(DWORD error, uint16_t handle) {
  return platform::windows::transferFailure(
      error, platform::windows::isDeviceHandle(platform::windows::systemHandle(handle)));
}

// The id of the disk file behind a handle, which a write-only handle (a
// redirected standard output) gives too.
bool fileIdOf(HANDLE system, FILE_ID_INFO& id) {
  return system != nullptr && system != INVALID_HANDLE_VALUE &&
         GetFileType(system) == FILE_TYPE_DISK &&
         GetFileInformationByHandleEx(system, FileIdInfo, &id, sizeof id);
}

// The identity of the file behind a handle: its volume and its index there.
bool identityOf(HANDLE system, platform::FileIdentity& identity) {
  // Pipes and devices have no file index, so they never have an identity and never compare as the
  // same file.
  BY_HANDLE_FILE_INFORMATION info;
  if (system == INVALID_HANDLE_VALUE || GetFileType(system) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(system, &info)) {
    return false;
  }
  // The index comes in two 32-bit halves: high 1 and low 2 make 100000002h.
  identity = {uint64_t(info.dwVolumeSerialNumber),
              uint64_t(info.nFileIndexHigh) << 32 | uint64_t(info.nFileIndexLow)};
  return true;
}

// Both parts must agree, since an index is unique only within its volume.
bool sameIdentity(const platform::FileIdentity& a, const platform::FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode;
}

// Scratch space shared by currentPath and currentDirectory; each copies the text out before the
// other can write over it.
char workingDirectory[platform::currentDirectoryCapacity + 4];

// The current directory in full ("C:\GAME"); false when it is no drive's.
bool currentPath(std::string& path) {
  // When the buffer is too small, the call returns the size it needs instead of a length, so a
  // result at or above the buffer's size is a failure too.
  DWORD length = GetCurrentDirectoryA(sizeof workingDirectory, workingDirectory);
  if (length == 0 || length >= sizeof workingDirectory) return false;
  path.assign(workingDirectory, length);
  return path.size() >= 3 && path[1] == ':' && path[2] == '\\';
}

}  // namespace

namespace platform {

// Counts from 0 for A, so "C:\GAME" gives 2. The same 2, drive C, is the answer when the current
// directory is on no lettered drive, such as a network path.
uint8_t currentDrive() {
  std::string path;
  if (!currentPath(path)) return 2;
  char letter = platform::names::upperAscii(path[0]);
  return letter >= 'A' && letter <= 'Z' ? uint8_t(letter - 'A') : 2;
}

// Here drives count from 1, so 3 is C; 0 is refused. The path is written without drive, leading
// backslash or trailing backslash, and is empty for a root.
Result currentDirectory(uint8_t drive, char* path, uint16_t capacity) {
  // Refused without touching the extended error, which only file calls set.
  Result noDirectory = {0, dosInvalidDrive, {false, FailureKind::GeneralFailure, false, false}};
  if (drive < 1 || drive > 26) return noDirectory;
  char root[4] = {char('A' + drive - 1), ':', '\\', 0};
  if (GetDriveTypeA(root) == DRIVE_NO_ROOT_DIR) return noDirectory;
  std::string full;
  // currentDrive counts from 0, hence the one added.
  if (drive == currentDrive() + 1) {
    if (!currentPath(full)) return noDirectory;
  } else {
    // Another drive's current directory, as the command prompt keeps it.
    char relative[3] = {root[0], ':', 0};
    DWORD length = GetFullPathNameA(relative, sizeof workingDirectory, workingDirectory, nullptr);
    if (length == 0 || length >= sizeof workingDirectory) return noDirectory;
    full.assign(workingDirectory, length);
    // The answer must be a full path on the drive that was asked for, or cutting off its first
    // three characters would be wrong.
    if (full.size() < 3 || platform::names::upperAscii(full[0]) != root[0] || full[1] != ':' ||
        full[2] != '\\') {
      return noDirectory;
    }
  }
  // "C:\GAME" becomes "GAME", and "C:\" becomes an empty string.
  std::string directory = full.substr(3);
  while (!directory.empty() && directory.back() == '\\')
    directory.pop_back();
  // The terminating zero needs room too: a directory of 63 characters fits a capacity of 64, one
  // of 64 does not.
  if (directory.size() >= capacity) return noDirectory;
  std::memcpy(path, directory.c_str(), directory.size() + 1);
  return platform::succeededWith(0);
}

Result deviceInformation(uint16_t handle) {
  HANDLE system = platform::windows::systemHandle(handle);
  if (system == nullptr || system == INVALID_HANDLE_VALUE)
    return platform::windows::refusal(dosInvalidHandle);
  DWORD type = GetFileType(system);
  // An unknown type is by itself a valid answer; only the last error tells it from a failed call.
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) {
    return platform::windows::refusal(dosInvalidHandle);
  }
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
    uint16_t info = deviceIsCharacter;
    // A console gets both bits, whichever direction the handle serves.
    if (platform::windows::isConsoleHandle(system))
      info |= deviceIsConsoleInput | deviceIsConsoleOutput;
    return platform::succeededWith(info);
  }
  return platform::succeededWith(currentDrive());
}

Result setRawMode(uint16_t) {
  return platform::succeededWith(0);
}

uint16_t extendedError() {
  return platform::windows::lastExtendedError();
}

// Compares identities, not names, so two spellings of one file match. Whatever cannot be resolved,
// opened or identified counts as a different file.
bool sameFile(uint16_t handle, const char* path) {
  platform::names::ResolvedPath resolved = platform::names::resolveDosPath(path, false);
  if (resolved.status != platform::names::Resolution::Found || resolved.directory) return false;
  platform::FileIdentity open;
  if (!identityOf(platform::windows::systemHandle(handle), open)) return false;
  // Asks for no access, which is enough to read the file's identity and does not clash with how
  // others have it open. The handle stays open until the comparison is done.
  HANDLE named =
      CreateFileA(resolved.path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  platform::FileIdentity other;
  bool same = identityOf(named, other) && sameIdentity(open, other);
  CloseHandle(named);
  return same;
}

bool sameOpenFile(uint16_t handle, uint16_t other) {
  platform::FileIdentity a;
  platform::FileIdentity b;
  return identityOf(platform::windows::systemHandle(handle), a) &&
         identityOf(platform::windows::systemHandle(other), b) && sameIdentity(a, b);
}

// The intent to read an existing file changes both how the name is resolved and how the file is
// opened; see openExisting.
Result openFile(const char* path, uint8_t access, platform::OpenIntent intent) {
  platform::names::ResolvedPath resolved =
      platform::names::resolveDosPath(path, intent == platform::OpenIntent::ReadExisting);
  if (resolved.status != platform::names::Resolution::Found) return resolutionRefusal(resolved);
  return openExisting(resolved, access, intent == platform::OpenIntent::ReadExisting);
}

// Never empties a file that is already there. Creation is tried only when the last part of the
// path alone is missing.
Result createFile(const char* path) {
  platform::names::ResolvedPath resolved = platform::names::resolveDosPath(path, false);
  // Made meanwhile by someone else: never truncated, just opened.
  if (resolved.status == platform::names::Resolution::Found) return openExisting(resolved, 0);
  if (resolved.status != platform::names::Resolution::MissingLast)
    return resolutionRefusal(resolved);
  DWORD fault = platform::windows::injectedFault(platform::windows::FaultPoint::Create);
  if (fault != 0) return platform::windows::openFailure(fault);
  HANDLE created = CreateFileA(resolved.path.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (created != INVALID_HANDLE_VALUE) return numbered(created);
  DWORD error = GetLastError();
  // The file appeared between the lookup and the creation. CREATE_NEW fails in that case instead
  // of truncating, and the file is opened as an existing one.
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
    resolved.directory = false;
    return openExisting(resolved, 0);
  }
  // A missing folder on the way is "path not found", as DOS says.
  if (error == ERROR_FILE_NOT_FOUND) return platform::windows::refusal(platform::dosPathNotFound);
  return platform::windows::openFailure(error);
}

// Tells whether writing to standard output or standard error would land in the file behind the
// handle, as when output is redirected into it. Handles that are no disk file never match.
bool standardOutputReaches(uint16_t handle, bool isInput) {
  FILE_ID_INFO file;
  bool reaches = false;
  if (fileIdOf(platform::windows::systemHandle(handle), file)) {
    for (DWORD standard : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
      FILE_ID_INFO other;
      if (!fileIdOf(GetStdHandle(standard), other)) continue;
      // A redirected handle's volume may have no serial (Wine gives none):
      // the file's id then decides alone.
      bool sameVolume = file.VolumeSerialNumber == other.VolumeSerialNumber ||
                        file.VolumeSerialNumber == 0 || other.VolumeSerialNumber == 0;
      // The file id is an array of bytes, so it is compared as memory.
      if (sameVolume && std::memcmp(&file.FileId, &other.FileId, sizeof file.FileId) == 0)
        reaches = true;
    }
  }
  // For the input file, the held output is settled with the answer either way, so this call does
  // more than ask.
  if (isInput) platform::windows::settleHeldOutput(reaches);
  return reaches;
}

// Numbers below 5 are refused, so the standard handles cannot be closed through here.
Result closeFile(uint16_t handle) {
  HANDLE system = platform::windows::systemHandle(handle);
  if (handle < 5 || system == INVALID_HANDLE_VALUE)
    return platform::windows::refusal(platform::dosInvalidHandle);
  // The type must be read while the handle is still open, since a failure is reported after
  // closing.
  bool character = platform::windows::isDeviceHandle(system);
  platform::abrupt_end::forgetCut(handle);
  // The number is freed before the close, whatever the close then answers; a failed close does not
  // leave it taken.
  platform::windows::releaseHandle(handle);
  DWORD fault = platform::windows::injectedFault(platform::windows::FaultPoint::Close);
  // CloseHandle comes first in the test, so the Win32 handle is closed even when a fault is
  // injected.
  if (!CloseHandle(system) || fault != 0) {
    return platform::windows::transferFailure(fault != 0 ? fault : GetLastError(), character);
  }
  return platform::succeededWith(0);
}

// Sets the position counted from the start of the file; success returns 0, not the new position.
Result movePointer(uint16_t handle, int32_t offset) {
  DWORD fault = platform::windows::injectedFault(platform::windows::FaultPoint::Seek);
  if (fault != 0) return transferFailure(fault, handle);
  if (offset < 0) return platform::windows::refusal(1);
  LONG high = 0;
  DWORD moved =
      SetFilePointer(platform::windows::systemHandle(handle), LONG(offset), &high, FILE_BEGIN);
  // This value can also be the low half of a valid position, so the last error decides.
  if (moved == INVALID_SET_FILE_POINTER) {
    DWORD error = GetLastError();
    if (error != NO_ERROR) return transferFailure(error, handle);
  }
  return platform::succeededWith(0);
}

// Reads until count bytes are in or the data ends; reaching the end is a success with a smaller
// got. On a failure, got still tells how many bytes arrived before it.
Result readFileBlock(uint16_t handle, uint8_t* bytes, uint32_t count, uint32_t& got) {
  HANDLE system = platform::windows::systemHandle(handle);
  bool device = platform::windows::isDeviceHandle(system);
  got = 0;
  while (got < count) {
    DWORD fault = platform::windows::injectedFault(platform::windows::FaultPoint::Read);
    if (fault != 0) return transferFailure(fault, handle);
    DWORD n = 0;
    if (!ReadFile(system, bytes + got, DWORD(count - got), &n, nullptr)) {
      DWORD error = GetLastError();
      // The writer of a pipe has gone: its end.
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) break;
      return transferFailure(error, handle);
    }
    // A successful read of no bytes is the end of a disk file; without this the loop would never
    // finish there.
    if (n == 0) break;
    got += uint32_t(n);
    // A device gives what it has; a short count is its end.
    if (device) break;
  }
  return platform::succeededWith(0);
}

// The count is 16 bits wide, so the number read fits the result's value. A failure passes through
// without a count.
Result readFile(uint16_t handle, uint8_t* bytes, uint16_t count) {
  uint32_t got = 0;
  Result read = readFileBlock(handle, bytes, count, got);
  if (platform::succeeded(read)) read.value = uint16_t(got);
  return read;
}

// A count of 0 writes nothing but ends the file at its current position, as DOS does: with the
// pointer at 100, the file becomes 100 bytes long.
Result writeFile(uint16_t handle, const uint8_t* bytes, uint16_t count) {
  if (!platform::windows::upgradeForWriting(handle))
    return platform::windows::refusal(platform::dosAccessDenied);
  // Fetched only after the upgrade, which may have replaced and closed the earlier handle.
  HANDLE system = platform::windows::systemHandle(handle);
  if (count == 0) {
    // A device has no length to set, so there is nothing to do.
    if (platform::windows::isDeviceHandle(system)) return platform::succeededWith(0);
    DWORD fault = platform::windows::injectedFault(platform::windows::FaultPoint::Cut);
    if (fault != 0) return transferFailure(fault, handle);
    if (!SetEndOfFile(system)) return transferFailure(GetLastError(), handle);
    return platform::succeededWith(0);
  }
  // Comes after the zero-count case, so only a write that carries bytes gets here.
  if (!platform::abrupt_end::cutBeforeWrite(handle)) return transferFailure(GetLastError(), handle);
  uint16_t written = 0;
  while (written < count) {
    DWORD fault = platform::windows::injectedFault(platform::windows::FaultPoint::Write);
    DWORD n = 0;
    if (fault != 0 || !WriteFile(system, bytes + written, DWORD(count - written), &n, nullptr)) {
      DWORD error = fault != 0 ? fault : GetLastError();
      // A full disk is a short write: DOS says so by count.
      if (platform::windows::meansDiskFull(error)) break;
      return transferFailure(error, handle);
    }
    // Without progress the loop would run forever, so this too ends as a short write.
    if (n == 0) break;
    written = uint16_t(written + n);
  }
  return platform::succeededWith(written);
}

// Gives false for devices, pipes and handles that are not open, and then leaves identity unset.
bool fileIdentity(uint16_t handle, FileIdentity& identity) {
  return identityOf(platform::windows::systemHandle(handle), identity);
}

}  // namespace platform
