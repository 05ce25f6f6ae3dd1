// The failures the tests ask for (see fault_hook.h); built into test builds
// only.
#include "platform/windows/fault_hook.h"

#include <string_view>

namespace platform::windows {

namespace {

// In the order of FaultPoint: readFaults fills faults by the place of the name here, injectedFault
// reads it by the enum's value.
constexpr std::string_view pointNames[] = {"open", "create", "read",  "write",
                                           "seek", "cut",    "close", "list"};
constexpr unsigned pointCount = sizeof pointNames / sizeof pointNames[0];

// An error of 0 means no fault is asked for, and then calls is not counted.
struct Fault {
  DWORD error;
  unsigned fromCall;
  unsigned calls;
};

Fault faults[pointCount];
bool faultsRead = false;

// Stops at the first character that is no digit and leaves at there: "112@3" gives 112 with at on
// the @. No digits give 0.
unsigned numberAt(std::string_view text, size_t& at) {
  unsigned value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9')
    value = value * 10 + unsigned(text[at++] - '0');
  return value;
}

DWORD slowWriteMs = 0;
unsigned endAtWrite = 0;
DWORD endDelayMs = 0;
unsigned writesMade = 0;

DWORD WINAPI endLater(void*) {
  Sleep(endDelayMs);
  endAsAtConsoleClose();
  return 0;
}

// The items that time an end; true when item was one.
bool readTiming(std::string_view name, std::string_view item, size_t at) {
  if (name == "slow") {
    slowWriteMs = numberAt(item, at);
  } else if (name == "end") {
    endAtWrite = numberAt(item, at);
  } else if (name == "enddelay") {
    endDelayMs = numberAt(item, at);
  } else {
    return false;
  }
  return true;
}

void readFaults() {
  faultsRead = true;
  char buffer[512];
  DWORD length = GetEnvironmentVariableA("WEXAIMGR_FAULTS", buffer, sizeof buffer);
  // Unset, empty or too long for the buffer, the variable is ignored as a whole.
  if (length == 0 || length >= sizeof buffer) return;
  std::string_view text(buffer, length);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view item = text.substr(at, end - at);
    // Steps over the blank. A second blank in a row makes an empty item, which is skipped for
    // having no equals sign.
    at = end + 1;
    size_t equals = item.find('=');
    if (equals == std::string_view::npos) continue;
    if (readTiming(item.substr(0, equals), item, equals + 1)) continue;
    for (unsigned p = 0; p < pointCount; ++p) {
      if (item.substr(0, equals) != pointNames[p]) continue;
      size_t i = equals + 1;
      faults[p].error = numberAt(item, i);
      faults[p].fromCall = 1;
      if (i < item.size() && item[i] == '@') {
        ++i;
        faults[p].fromCall = numberAt(item, i);
      }
    }
  }
}

}  // namespace

DWORD injectedFault(FaultPoint point) {
  if (!faultsRead) readFaults();
  if (point == FaultPoint::Write) {
    // Counted before comparing, so the first write is 1. Closing the handle does not stop the
    // thread.
    if (++writesMade == endAtWrite)
      CloseHandle(CreateThread(nullptr, 0, endLater, nullptr, 0, nullptr));
    // Sleeps after the thread has started, so the end can fall inside this write: with slow=500,
    // end=2 and enddelay=100 the second write is still waiting when the end begins.
    if (slowWriteMs > 0) Sleep(slowWriteMs);
  }
  Fault& fault = faults[unsigned(point)];
  if (fault.error == 0) return 0;
  ++fault.calls;
  // With write=112@3, calls 1 and 2 give 0 and call 3 gives 112.
  return fault.calls >= fault.fromCall ? fault.error : 0;
}

}  // namespace platform::windows
