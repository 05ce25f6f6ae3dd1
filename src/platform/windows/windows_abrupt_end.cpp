#include "platform/windows/windows_abrupt_end.h"

#include <windows.h>

#include "platform/buffers/file_buffers.h"
#include "platform/services.h"
#include "platform/windows/windows_handles.h"

namespace {

// The run marks at most its two picture files.
constexpr int markCapacity = 8;
volatile LONG marked[markCapacity] = {-1, -1, -1, -1, -1, -1, -1, -1};

// Writes the held bytes; returns where those that reached the file end (-1
// when none were held), and their handle.
int64_t writeHeldBytes(LONG& handle) {
  buffers::HeldWrite held;
  handle = -1;
  if (!buffers::heldWriteForSignal(held)) return -1;
  handle = held.handle;
  OVERLAPPED at = {};
  at.Offset = DWORD(uint64_t(held.offset));
  at.OffsetHigh = DWORD(uint64_t(held.offset) >> 32);
  DWORD written = 0;
  if (!WriteFile(win::systemHandle(held.handle), held.bytes, DWORD(held.count), &written, &at)) {
    written = 0;
  }
  return held.offset + int64_t(written);
}

// A picture file is written from its start, in order: what reached it ends
// where the handle's file pointer stands, or further where held bytes went
// out just now. A file that received nothing has its pointer at 0.
void cutToWritten(uint16_t handle, int64_t heldEnd) {
  HANDLE system = win::systemHandle(handle);
  if (system == INVALID_HANDLE_VALUE || win::isDeviceHandle(system)) return;
  LARGE_INTEGER zero = {};
  LARGE_INTEGER at = {};
  LARGE_INTEGER size = {};
  if (!SetFilePointerEx(system, zero, &at, FILE_CURRENT) || !GetFileSizeEx(system, &size)) return;
  int64_t end = at.QuadPart > heldEnd ? at.QuadPart : heldEnd;
  if (end <= 0 || end >= size.QuadPart) return;
  LARGE_INTEGER cut = {};
  cut.QuadPart = end;
  if (SetFilePointerEx(system, cut, nullptr, FILE_BEGIN)) SetEndOfFile(system);
}

}  // namespace

namespace win {

void forgetAbruptCut(uint16_t handle) {
  for (volatile LONG& mark : marked) {
    InterlockedCompareExchange(&mark, -1, LONG(handle));
  }
}

void settleFilesAtAbruptEnd() {
  LONG heldHandle = -1;
  int64_t heldEnd = writeHeldBytes(heldHandle);
  for (volatile LONG& mark : marked) {
    LONG handle = mark;
    if (handle >= 0) cutToWritten(uint16_t(handle), handle == heldHandle ? heldEnd : -1);
  }
}

}  // namespace win

namespace platform {

void cutAtAbruptEnd(uint16_t handle) {
  win::forgetAbruptCut(handle);
  for (volatile LONG& mark : marked) {
    if (InterlockedCompareExchange(&mark, LONG(handle), -1) == -1) return;
  }
}

}  // namespace platform
