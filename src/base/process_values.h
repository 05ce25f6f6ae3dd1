// Process-wide values, set at start and read by the end sequence.
#pragma once

#include "base/error_codes.h"
#include "platform/seam/services.h"

extern RunErrorCode lastErrorCode;
extern bool stdinIsConsole;
extern bool stdoutIsConsole;
extern platform::DosVersion runningDosVersion;
