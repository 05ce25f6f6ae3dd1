#include "process/process.h"

#include "files/channels.h"
#include "process/error_stop.h"
#include "run/fault_location.h"
#include "base/process_values.h"
#include "run/console.h"
#include "run/run_sequence.h"

platform::DosVersion runningDosVersion = {0, 0};

namespace {

uint8_t savedBreakChecking = 0;

bool isConsoleHandle(uint16_t handle, uint16_t consoleBit) {
  platform::Result info = platform::deviceInformation(handle);
  if (!platform::succeeded(info)) return false;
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
    raiseError(RunErrorCode::RequiresDos210);
  }
  platform::installCriticalErrorHandler();
  startConsole();
  stdoutIsConsole = isConsoleHandle(1, platform::deviceIsConsoleOutput);
  stdinIsConsole = isConsoleHandle(0, platform::deviceIsConsoleInput);
  savedBreakChecking = platform::getBreakChecking();
  platform::setBreakChecking(0);
  runSequence();
  endProcess();
}

[[noreturn]] void endProcess() {
  lastErrorCode = RunErrorCode::None;
  runEndSequence();
}

[[noreturn]] void breakStop() {
  platform::flushKeyboard();
  for (char c : breakText)
    writeConsoleByte(uint8_t(c));
  lastErrorCode = RunErrorCode::BreakStop;
  runEndSequence();
}

void restoreProcessState() {
  platform::restoreCursorShape();
  platform::setBreakChecking(savedBreakChecking);
  platform::restoreCriticalErrorHandler();
}
