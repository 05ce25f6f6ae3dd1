// The monotonic clock that the terminal's waits are measured on.
#pragma once

#include <time.h>

namespace host {

// Milliseconds from start (read from CLOCK_MONOTONIC) until now.
long millisecondsSince(const timespec& start);

}  // namespace host
