// The DOS services that a host system (POSIX or Windows) has no counterpart
// for: it answers as a current DOS does, keeps the break-checking setting it
// is given, and has no memory block to resize, no disk buffers to write out
// and no critical-error interrupt to answer.
#include "platform/seam/services.h"

namespace platform {

namespace {

uint8_t breakChecking = 0;

}  // namespace

DosVersion dosVersion() {
  return {5, 0};
}
void resizeMemoryBlock() {}
uint8_t getBreakChecking() {
  return breakChecking;
}
void setBreakChecking(uint8_t setting) {
  breakChecking = setting;
}
void diskReset() {}
void ignoreDeviceFailures(bool) {}

[[noreturn]] void endProcessDos1() {
  endProcess(1);
}

}  // namespace platform
