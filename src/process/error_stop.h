// The error stop and the end sequence that every end of the process shares.
// The stops themselves (raiseError, breakStop, normalEnd) are declared in
// base/stops.h, for every layer, and defined here.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

// Closes every channel, shows the key prompt when a person is at the console
// after a stop, restores what the start changed and ends the process.
[[noreturn]] void runEndSequence();

// Writes out whatever the buffer layer still holds and ends the process with
// status: the last step of every end the core makes.
[[noreturn]] void exitWith(uint8_t status);

// The exit status of an end with this last error code.
uint8_t exitStatusFor(RunErrorCode code);

// Makes the end sequence ready for a new process (the test platform runs many).
void resetErrorStop();
