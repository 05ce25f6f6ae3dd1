/*
 * Resets the run-wide values, checks the DOS version, then sets up the console and break checking
 * before the run sequence, whose return becomes a normal end. Stops raised on the way leave
 * through the shared end sequence.
 */
#include "process/process.h"

#include "base/process_values.h"
#include "base/stops.h"
#include "files/channels.h"
#include "platform/seam/services.h"
#include "process/error_stop.h"
#include "process/restoring_steps.h"
#include "run/fault_location.h"
#include "run/run_sequence.h"
#include "run/screen.h"

namespace {

bool isConsoleHandle(uint16_t handle, uint16_t consoleBit) {
  platform::Result info = platform::deviceInformation(handle);
  if (!platform::succeeded(info)) return false;
  // Both bits must be set, so a handle redirected to a file does not count as the console.
  return (info.value & platform::deviceIsCharacter) != 0 && (info.value & consoleBit) != 0;
}

}  // namespace

void resetProcess() {
  resetErrorStop();
  resetChannels();
  enterCallSite(CallSite::Start);
  stdinIsConsole = false;
  stdoutIsConsole = false;
}

[[noreturn]] void startProcess() {
  resetProcess();
  runningDosVersion = platform::dosVersion();
  if (runningDosVersion.major < 2) platform::endProcessDos1();
  platform::resizeMemoryBlock();
  if (runningDosVersion.major == 2 && runningDosVersion.minor < 10) {
    // Version 2.0 stops here with status 1, before restoreProcessState could put back settings not
    // yet saved.
    raiseError(RunErrorCode::RequiresDos210);
  }
  platform::installCriticalErrorHandler();
  startConsole();
  stdoutIsConsole = isConsoleHandle(1, platform::deviceIsConsoleOutput);
  stdinIsConsole = isConsoleHandle(0, platform::deviceIsConsoleInput);
  turnOffBreakChecking();
  runSequence();
  normalEnd();
}
