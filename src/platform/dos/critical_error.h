// DOS's critical-error interrupt (24h) and its Ctrl-C interrupt (23h) for
// the run: a failed device becomes a recorded failure that the DOS call
// comes back with, and DOS's own question is never shown.
#pragma once

#include "platform/seam/services.h"

namespace platform::dos {

// Forgets any recorded failure; called right before each DOS call.
void clearDeviceFailure();

// The failure recorded since the last clear (happened is false if none).
platform::DeviceFailure recordedDeviceFailure();

}  // namespace platform::dos
