// The file operations of an abrupt end (platform/shared/abrupt_end/) on Windows: a
// control event on which the system ends the process runs them on the
// control handler's thread.
#include <windows.h>

#include "platform/shared/abrupt_end/abrupt_end.h"
#include "platform/windows/windows_handles.h"

namespace platform::abrupt_end {

size_t writeAt(uint16_t handle, const uint8_t* bytes, size_t count, int64_t offset) {
  OVERLAPPED at = {};
  at.Offset = DWORD(uint64_t(offset));
  at.OffsetHigh = DWORD(uint64_t(offset) >> 32);
  DWORD written = 0;
  if (!WriteFile(platform::windows::systemHandle(handle), bytes, DWORD(count), &written, &at))
    written = 0;
  return written;
}

bool pointerAndLength(uint16_t handle, int64_t& pointer, int64_t& length) {
  HANDLE system = platform::windows::systemHandle(handle);
  if (system == INVALID_HANDLE_VALUE || platform::windows::isDeviceHandle(system)) return false;
  LARGE_INTEGER zero = {};
  LARGE_INTEGER at = {};
  LARGE_INTEGER size = {};
  if (!SetFilePointerEx(system, zero, &at, FILE_CURRENT) || !GetFileSizeEx(system, &size)) {
    return false;
  }
  pointer = at.QuadPart;
  length = size.QuadPart;
  return true;
}

bool cutTo(uint16_t handle, int64_t length) {
  HANDLE system = platform::windows::systemHandle(handle);
  LARGE_INTEGER cut = {};
  cut.QuadPart = length;
  // The file pointer goes back where it stood: a cut before a write is made
  // where the write begins.
  LARGE_INTEGER zero = {};
  LARGE_INTEGER at = {};
  if (!SetFilePointerEx(system, zero, &at, FILE_CURRENT)) return false;
  bool done = SetFilePointerEx(system, cut, nullptr, FILE_BEGIN) && SetEndOfFile(system);
  DWORD error = GetLastError();
  SetFilePointerEx(system, at, nullptr, FILE_BEGIN);
  SetLastError(error);
  return done;
}

}  // namespace platform::abrupt_end
