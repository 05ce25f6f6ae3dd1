// The file services over INT 21h. A failure that DOS reported through its
// critical-error interrupt during a call comes back in the result.
#include "platform/dos/critical_error.h"
#include "platform/dos/interrupts.h"
#include "platform/services.h"
#include "process/error_stop.h"

namespace {

// DOS keeps a current directory of at most 63 characters and its NUL.
constexpr uint16_t dosDirectoryBuffer = 64;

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

char directoryBuffer[dosDirectoryBuffer];

}  // namespace

namespace platform {

uint8_t currentDrive() {
  return uint8_t(dos::dosCall(0x1900).ax);
}

bool currentDirectory(uint8_t drive, char* path, uint16_t capacity) {
  dos::Registers registers = dos::registersFor(0x4700);
  registers.dx = drive;
  registers.si = dos::offsetOf(directoryBuffer);
  Result result = fileCall(registers);
  // A DOS that reads the disk to find the directory can meet a failed
  // device there; it ends the run as at any other file service.
  if (result.failure.happened) mapDeviceFailure(result.failure);
  if (!succeeded(result) || capacity == 0) return false;
  uint16_t i = 0;
  for (; i + 1 < capacity && i < dosDirectoryBuffer && directoryBuffer[i] != 0; ++i)
    path[i] = directoryBuffer[i];
  path[i] = 0;
  return true;
}

Result openFile(const char* path, uint8_t access, OpenIntent) {
  // Sharing bits 0: compatibility mode.
  return pathCall(uint16_t(0x3D00 | access), path, 0);
}

Result createFile(const char* path) {
  return pathCall(0x3C00, path, 0);
}

Result closeFile(uint16_t handle) {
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

Result writeFile(uint16_t handle, const uint8_t* bytes, uint16_t count) {
  return transfer(0x4000, handle, bytes, count);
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

// Reads and writes go straight to DOS: no bytes are held between them.
BytesAtHand bytesAtHand(uint16_t, int32_t) {
  return {nullptr, 0};
}

Result writeHeldBytes(uint16_t) {
  return {0, 0, {false, FailureKind::GeneralFailure, false, false}};
}

}  // namespace platform
