// The file services over INT 21h: the raw file calls beneath the core's
// buffer layer, and the drive and directory services. A failure that DOS
// reported through its critical-error interrupt during a call comes back in
// the result.
#include "platform/dos/critical_error.h"
#include "platform/dos/interrupts.h"
#include "platform/services.h"

namespace {

// Makes the call and turns the carry flag, AX and any recorded device
// failure into a result.
platform::Result fileCall(dos::Registers& registers) {
  dos::clearDeviceFailure();
  dos::callInterrupt21(&registers);
  platform::Result result = {0, 0, dos::recordedDeviceFailure()};
  if (dos::carrySet(registers)) {
    // A refusal always carries its code; 53h ("fail on INT 24h") stands in
    // should one ever come without.
    result.error = registers.ax == 0 ? uint16_t(0x53) : registers.ax;
  } else {
    result.value = registers.ax;
  }
  return result;
}

platform::Result pathCall(uint16_t ax, const char* path, uint16_t cx) {
  dos::Registers registers = dos::registersFor(ax);
  registers.dx = dos::offsetOf(path);
  registers.cx = cx;
  return fileCall(registers);
}

platform::Result handleCall(uint16_t ax, uint16_t handle) {
  dos::Registers registers = dos::registersFor(ax);
  registers.bx = handle;
  return fileCall(registers);
}

platform::Result transfer(uint16_t ax, uint16_t handle, const uint8_t* bytes, uint16_t count) {
  dos::Registers registers = dos::registersFor(ax);
  registers.bx = handle;
  registers.cx = count;
  registers.dx = dos::offsetOf(bytes);
  return fileCall(registers);
}

char directoryBuffer[platform::dosDirectoryLength];

// DOS knows a file only by its full path, which the channels build the same
// way for every open of the same file: each handle is noted with a hash of
// the path it was opened by, its identity for the buffers.
struct OpenedPath {
  bool inUse;
  uint16_t handle;
  platform::FileIdentity identity;
};
constexpr unsigned openedPathCount = 8;
OpenedPath openedPaths[openedPathCount];

// Two FNV-1a hashes of the path, with different offsets: 64 bits of
// identity from 32-bit arithmetic.
platform::FileIdentity identityOf(const char* path) {
  uint32_t first = 2166136261u;
  uint32_t second = 0x811C9DC5u ^ 0x5A5A5A5Au;
  for (const char* c = path; *c != 0; ++c) {
    first = (first ^ uint8_t(*c)) * 16777619u;
    second = (second ^ uint8_t(*c)) * 16777619u;
  }
  return {uint8_t(path[0]), (uint64_t(first) << 32) | second};
}

void notePath(const platform::Result& opened, const char* path) {
  if (!platform::succeeded(opened)) return;
  for (OpenedPath& entry : openedPaths) {
    if (!entry.inUse) {
      entry = {true, opened.value, identityOf(path)};
      return;
    }
  }
}

OpenedPath* openedPathOf(uint16_t handle) {
  for (OpenedPath& entry : openedPaths) {
    if (entry.inUse && entry.handle == handle) return &entry;
  }
  return nullptr;
}

}  // namespace

namespace platform {

uint8_t currentDrive() {
  return uint8_t(dos::dosCall(0x1900).ax);
}

Result currentDirectory(uint8_t drive, char* path, uint16_t capacity) {
  dos::Registers registers = dos::registersFor(0x4700);
  registers.dx = drive;
  registers.si = dos::offsetOf(directoryBuffer);
  // A device failure met while DOS reads the disk comes back in the result.
  Result result = fileCall(registers);
  if (!succeeded(result)) return result;
  if (capacity == 0) return {0, dosInvalidDrive, {}};
  uint16_t i = 0;
  for (; i + 1 < capacity && i < dosDirectoryLength && directoryBuffer[i] != 0; ++i)
    path[i] = directoryBuffer[i];
  path[i] = 0;
  return result;
}

Result openFile(const char* path, uint8_t access, platform::OpenIntent) {
  // Sharing bits 0: compatibility mode.
  Result opened = pathCall(uint16_t(0x3D00 | access), path, 0);
  notePath(opened, path);
  return opened;
}

Result createFile(const char* path) {
  Result created = pathCall(0x3C00, path, 0);
  notePath(created, path);
  return created;
}

Result closeFile(uint16_t handle) {
  OpenedPath* entry = openedPathOf(handle);
  if (entry != nullptr) entry->inUse = false;
  return handleCall(0x3E00, handle);
}

Result movePointer(uint16_t handle, int32_t offset) {
  dos::Registers registers = dos::registersFor(0x4200);
  registers.bx = handle;
  registers.cx = uint16_t(uint32_t(offset) >> 16);
  registers.dx = uint16_t(uint32_t(offset));
  return fileCall(registers);
}

Result readFile(uint16_t handle, uint8_t* bytes, uint16_t count) {
  return transfer(0x3F00, handle, bytes, count);
}

// The cache block here is 4 KiB: one DOS read.
Result readFileBlock(uint16_t handle, uint8_t* bytes, uint32_t count, uint32_t& got) {
  Result read = transfer(0x3F00, handle, bytes, uint16_t(count));
  got = succeeded(read) ? read.value : 0;
  return read;
}

Result writeFile(uint16_t handle, const uint8_t* bytes, uint16_t count) {
  return transfer(0x4000, handle, bytes, count);
}

// A disk file: the handle was noted at its open and DOS does not report it
// as a character device.
bool fileIdentity(uint16_t handle, FileIdentity& identity) {
  OpenedPath* entry = openedPathOf(handle);
  if (entry == nullptr) return false;
  Result info = deviceInformation(handle);
  if (!succeeded(info) || (info.value & deviceIsCharacter) != 0) return false;
  identity = entry->identity;
  return true;
}

Result deviceInformation(uint16_t handle) {
  dos::Registers registers = dos::registersFor(0x4400);
  registers.bx = handle;
  Result result = fileCall(registers);
  if (succeeded(result)) result.value = registers.dx;
  return result;
}

Result setRawMode(uint16_t handle) {
  Result info = deviceInformation(handle);
  if (!succeeded(info)) return info;
  dos::Registers registers = dos::registersFor(0x4401);
  registers.bx = handle;
  // DH must be 0; bit 5 of DL is raw (binary) mode.
  registers.dx = uint16_t((info.value & 0x00FF) | 0x0020);
  return fileCall(registers);
}

uint16_t extendedError() {
  dos::Registers registers = dos::registersFor(0x5900);
  registers.bx = 0;
  dos::callInterrupt21(&registers);
  return registers.ax;
}

// DOS has no file identity beyond the full path, which the channels compare
// themselves.
bool sameFile(uint16_t, const char*) {
  return false;
}
bool sameOpenFile(uint16_t, uint16_t) {
  return false;
}
// A DOS program ends only through the end sequence, which cuts the files.
void cutAtAbruptEnd(uint16_t) {}

}  // namespace platform
