/*
 * Measures elapsed monotonic time; a negative nanosecond difference is offset by the seconds term.
 */
#include "platform/posix/keys/clock.h"

namespace platform::posix {

long millisecondsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

}  // namespace platform::posix
