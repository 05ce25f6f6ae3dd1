/*
 * Holds the break-checking setting in one static byte from start to end of the run.
 */
#include "process/restoring_steps.h"

#include <cstdint>

#include "platform/seam/services.h"

namespace {

uint8_t savedBreakChecking = 0;

}  // namespace

void turnOffBreakChecking() {
  // Read before the write below, or the restore would put back 0.
  savedBreakChecking = platform::getBreakChecking();
  platform::setBreakChecking(0);
}

void restoreProcessState() {
  platform::restoreCursorShape();
  platform::setBreakChecking(savedBreakChecking);
  platform::restoreCriticalErrorHandler();
}
