// Failures on demand for the tests, compiled into a test build only: the
// environment variable WEXAIMGR_FAULTS names raw operations and the Win32
// error each fails with, as "read=21" or "write=112@3" (from the third call
// of that operation on; the first when no @ is given). Every later call of
// the operation fails the same way, as a broken device keeps failing.
#pragma once

#include <windows.h>

namespace platform::windows {

enum class FaultPoint : unsigned char { Open, Create, Read, Write, Seek, Cut, Close, List };

#if defined(WEXAIMGR_FAULT_HOOK)
// The error this call of the operation fails with, or 0 when it runs.
DWORD injectedFault(FaultPoint point);
#else
inline DWORD injectedFault(FaultPoint) {
  return 0;
}
#endif

}  // namespace platform::windows
