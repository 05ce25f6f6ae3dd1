// Failures on demand for the tests, compiled into a test build only: the
// environment variable WEXAIMGR_FAULTS names raw operations and the Win32
// error each fails with, as "read=21" or "write=112@3" (from the third call
// of that operation on; the first when no @ is given). Every later call of
// the operation fails the same way, as a broken device keeps failing.
//
// Three more items make an end of the process come in the middle of a
// write: "slow=MS" makes each write wait MS milliseconds first, as a slow
// device does; "end=N" starts, at the N-th write, a thread that after
// "enddelay=MS" milliseconds ends the process as a console that is closed
// does (the control handler on a thread of its own, then the end).
#pragma once

#include <windows.h>

namespace platform::windows {

enum class FaultPoint : unsigned char { Open, Create, Read, Write, Seek, Cut, Close, List };

#if defined(WEXAIMGR_FAULT_HOOK)
// The error this call of the operation fails with, or 0 when it runs.
DWORD injectedFault(FaultPoint point);
// Ends the process from the calling thread as closing the console does:
// the control handler's work, then the system's end (windows_process.cpp).
void endAsAtConsoleClose();
#else
inline DWORD injectedFault(FaultPoint) {
  return 0;
}
#endif

}  // namespace platform::windows
