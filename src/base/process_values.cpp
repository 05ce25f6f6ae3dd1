/*
 * Defines the run's shared values; major version 0 keeps sharingViolationReported from asking DOS.
 */
#include "base/process_values.h"

RunErrorCode lastErrorCode = RunErrorCode::None;
bool stdinIsConsole = false;
bool stdoutIsConsole = false;
platform::DosVersion runningDosVersion = {0, 0};
