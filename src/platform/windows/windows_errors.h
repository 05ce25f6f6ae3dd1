// Win32 errors as DOS reports them: a refusal with DOS's error code, or a
// device failure where DOS would have called its critical-error handler.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/seam/services.h"

namespace platform::windows {

platform::Result refusal(uint16_t error, uint16_t extended = 0);

// The error of an open or a create (or of a folder listed on its way).
platform::Result openFailure(DWORD error);
// The error of a read, write, seek or close on a disk file or a device.
platform::Result transferFailure(DWORD error, bool characterDevice);
// A full disk or an exhausted quota: DOS says so by a short write.
bool meansDiskFull(DWORD error);

// The extended error of the last refusal (function 59h).
uint16_t lastExtendedError();

}  // namespace platform::windows
