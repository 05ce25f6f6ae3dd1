// The monotonic clock that the terminal's waits are measured on.
#pragma once

#include <time.h>

namespace platform::posix {

// Milliseconds from start (read from CLOCK_MONOTONIC) until now.
long millisecondsSince(const timespec& start);

}  // namespace platform::posix
