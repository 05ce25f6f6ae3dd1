// The error stop and the end sequence that every end of the process shares.
#pragma once

#include <cstdint>

#include "platform/services.h"
#include "base/error_codes.h"

// Reports the failure, runs the end sequence and ends the process.
[[noreturn]] void raiseError(RunErrorCode code);

// Turns a device failure that DOS reported into its code and raises it.
[[noreturn]] void mapDeviceFailure(const platform::DeviceFailure& failure);

// The code that mapDeviceFailure raises for a failure (after a write-protect
// failure it also has DOS write out its disk buffers).
RunErrorCode deviceFailureCode(const platform::DeviceFailure& failure);

// Closes every channel, shows the key prompt when a person is at the console
// after a stop, restores what the start changed and ends the process.
[[noreturn]] void runEndSequence();

// The exit status of an end with this last error code.
uint8_t exitStatusFor(RunErrorCode code);

// Makes the end sequence ready for a new process (the test platform runs many).
void resetErrorStop();
