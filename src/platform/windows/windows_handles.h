// The program's 16-bit file handles over Win32 handles: 0, 1 and 2 are the
// standard handles, files opened by the program get 5 and up, as on DOS.
#pragma once

#include <windows.h>

#include <cstdint>

namespace platform::windows {

// The Win32 handle behind handle, or INVALID_HANDLE_VALUE.
HANDLE systemHandle(uint16_t handle);
// Gives an opened Win32 handle its number; false when all are taken.
bool numberHandle(HANDLE system, uint16_t& handle);
void releaseHandle(uint16_t handle);
// The handle was opened read-only for an open that asked read-write.
void noteReadOnlyStandIn(uint16_t handle);
// Opens such a handle read-write before a write; false when refused.
bool upgradeForWriting(uint16_t handle);

// Whether the handle is a character device or a pipe: no file pointer.
bool isDeviceHandle(HANDLE system);
// Whether the handle is a console buffer (GetConsoleMode answers).
bool isConsoleHandle(HANDLE system);

}  // namespace platform::windows
