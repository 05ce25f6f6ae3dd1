// The ways a run ends before its last step, open to every layer.
//
// The process frame on top defines them; the link binds them, as it binds
// the platform's services, so every file includes only what lies below it.
#pragma once

#include "base/error_codes.h"

// Reports the failure, runs the end sequence and ends the process.
[[noreturn]] void raiseError(RunErrorCode code);

// Ctrl-C or Ctrl-Break while a line is typed.
[[noreturn]] void breakStop();

// The normal end: after the run sequence's last step, or when redirected
// standard input ends during the key wait.
[[noreturn]] void normalEnd();
