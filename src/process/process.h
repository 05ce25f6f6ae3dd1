// The start and the end of the process around the run sequence.
#pragma once

#include "platform/services.h"

extern platform::DosVersion runningDosVersion;

// Runs the start steps, then the run sequence; never returns.
[[noreturn]] void startProcess();

// The normal end after the run sequence's last step.
[[noreturn]] void endProcess();

// Ctrl-C or Ctrl-Break while a line is typed.
[[noreturn]] void breakStop();

// Every run-wide value as at start, also when one process runs several
// times (the test platform does).
void resetProcess();

// Puts back what the start changed: cursor shape, break checking, the
// critical-error handler.
void restoreProcessState();
