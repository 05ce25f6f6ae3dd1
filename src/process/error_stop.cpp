#include "process/error_stop.h"

#include "base/message_catalog.h"
#include "base/process_values.h"
#include "base/stops.h"
#include "buffers/file_buffers.h"
#include "files/channels.h"
#include "platform/seam/services.h"
#include "process/restoring_steps.h"
#include "run/fault_location.h"
#include "run/screen.h"

namespace {

bool endSequenceUnderWay = false;
unsigned nextChannelToClose = 1;

void writeBytes(std::string_view text) {
  for (char c : text)
    writeConsoleByte(uint8_t(c));
}

void writeLineEnd() {
  writeConsoleByte(13);
  writeConsoleByte(10);
}

void writeHex4(uint16_t value) {
  constexpr char digits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) {
    writeConsoleByte(uint8_t(digits[(value >> shift) & 0xF]));
  }
}

void writeReport(RunErrorCode code, FaultLocation location) {
  writeLineEnd();
  writeBytes(messageText(code));
  if (code < RunErrorCode::RequiresDos210) {
    writeBytes(reportIn);
    writeBytes(reportModule);
    writeBytes(moduleName);
    writeBytes(reportAtAddress);
    writeHex4(location.segment);
    writeConsoleByte(':');
    writeHex4(location.offset);
  }
  writeLineEnd();
}

void showKeyPrompt() {
  writeLineEnd();
  writeBytes(hitAnyKeyText);
  platform::keyPromptPause();
  platform::flushKeyboard();
  platform::readKeyWithoutEcho();
  writeLineEnd();
}

}  // namespace

[[noreturn]] void raiseError(RunErrorCode code) {
  // A failure while a typed field is stored would go back to the line editor;
  // texts here have a fixed capacity that every field fits, so none can fail.
  FaultLocation location = faultLocationOf(currentCallSite());
  // A close that fails in the end sequence reports too, but the first stop's
  // code stays the one the process ends with.
  if (!endSequenceUnderWay || lastErrorCode == RunErrorCode::None) lastErrorCode = code;
  writeReport(code, location);
  runEndSequence();
}

[[noreturn]] void normalEnd() {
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

uint8_t exitStatusFor(RunErrorCode code) {
  switch (code) {
    case RunErrorCode::None:
      return 0;
    case RunErrorCode::BreakStop:
      return 130;
    case RunErrorCode::RequiresDos210:
      return 1;
    default:
      return uint8_t(code);
  }
}

[[noreturn]] void runEndSequence() {
  endSequenceUnderWay = true;
  enterCallSite(CallSite::EndOfRun);
  // A close that fails raises a new stop, which comes back here and goes on
  // with the next channel.
  while (nextChannelToClose <= maxChannelNumber) {
    unsigned number = nextChannelToClose++;
    closeChannel(number);
  }
  if (lastErrorCode >= RunErrorCode::RequiresDos210) exitWith(exitStatusFor(lastErrorCode));
  if (lastErrorCode != RunErrorCode::None && stdinIsConsole && stdoutIsConsole) {
    showKeyPrompt();
  }
  restoreProcessState();
  exitWith(exitStatusFor(lastErrorCode));
}

[[noreturn]] void exitWith(uint8_t status) {
  buffers::writeOutHeldBytesAtEnd();
  platform::endProcess(status);
}

void resetErrorStop() {
  endSequenceUnderWay = false;
  nextChannelToClose = 1;
  lastErrorCode = RunErrorCode::None;
}
