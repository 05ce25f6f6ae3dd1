// Stand-ins for the platform and the five memory functions a DOS build
// supplies, so that the core links with no library at all.
#include <cstddef>

#include "platform/services.h"

extern "C" {
// Compilers may emit calls to these memory functions even where the source names none, so they
// need C linkage and these exact signatures. This one copies upward and makes no provision for
// overlap; memmove does.
void* memcpy(void* to, const void* from, size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  auto* s = static_cast<const unsigned char*>(from);
  for (size_t i = 0; i < n; ++i)
    d[i] = s[i];
  return to;
}
void* memmove(void* to, const void* from, size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  auto* s = static_cast<const unsigned char*>(from);
  // Copying upward is right only when the target starts below the source. Otherwise the loop runs
  // from the last byte down, so overlapping source bytes are read before they are overwritten:
  // with to = from + 1 and n = 3 the order is 2, 1, 0.
  if (d < s) {
    for (size_t i = 0; i < n; ++i)
      d[i] = s[i];
  } else {
    // The test comes before the decrement, so the body sees n - 1 down to 0 and an n of 0 copies
    // nothing. A test of i >= 0 would never fail, as size_t is unsigned.
    for (size_t i = n; i-- > 0;)
      d[i] = s[i];
  }
  return to;
}
void* memset(void* to, int value, size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  for (size_t i = 0; i < n; ++i)
    d[i] = static_cast<unsigned char>(value);
  return to;
}
int memcmp(const void* a, const void* b, size_t n) {
  auto* x = static_cast<const unsigned char*>(a);
  auto* y = static_cast<const unsigned char*>(b);
  for (size_t i = 0; i < n; ++i) {
    // Bytes compare as unsigned, so 0x80 ranks above 0x7F whatever the sign of plain char.
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}
void* memchr(const void* s, int c, size_t n) {
  auto* p = static_cast<const unsigned char*>(s);
  for (size_t i = 0; i < n; ++i) {
    if (p[i] == static_cast<unsigned char>(c)) return const_cast<unsigned char*>(p + i);
  }
  return nullptr;
}
}

namespace platform {

namespace {
// Both numbers are 0, so a caller that takes the answer as a handle or a byte count gets 0.
Result none() {
  return {0, 0, {false, FailureKind::GeneralFailure, false, false}};
}
// Both ways of ending the process loop here, so control does not come back to the core after
// either call.
[[noreturn]] void halt() {
  for (;;) {
  }
}
}  // namespace

DosVersion dosVersion() {
  return {5, 0};
}
void resizeMemoryBlock() {}
uint8_t getBreakChecking() {
  return 0;
}
void setBreakChecking(uint8_t) {}
void installCriticalErrorHandler() {}
void restoreCriticalErrorHandler() {}
void diskReset() {}
void endProcess(uint8_t) {
  halt();
}
void endProcessDos1() {
  halt();
}
uint8_t commandTail(uint8_t*, uint8_t) {
  return 0;
}
uint8_t currentDrive() {
  return 2;
}
Result currentDirectory(uint8_t, char* path, uint16_t) {
  // The caller gets an empty string, not whatever its buffer held before.
  path[0] = 0;
  return none();
}
Result openFile(const char*, uint8_t, OpenIntent) {
  return none();
}
Result createFile(const char*) {
  return none();
}
Result closeFile(uint16_t) {
  return none();
}
Result movePointer(uint16_t, int32_t) {
  return none();
}
Result readFile(uint16_t, uint8_t*, uint16_t) {
  return none();
}
Result readFileBlock(uint16_t, uint8_t*, uint32_t, uint32_t& got) {
  // The count travels by reference, outside the Result, so it has to be set separately.
  got = 0;
  return none();
}
Result writeFile(uint16_t, const uint8_t*, uint16_t) {
  return none();
}
Result deviceInformation(uint16_t) {
  return none();
}
Result setRawMode(uint16_t) {
  return none();
}
uint16_t extendedError() {
  return 0;
}
bool fileIdentity(uint16_t, FileIdentity&) {
  return false;
}
bool sameFile(uint16_t, const char*) {
  return false;
}
bool sameOpenFile(uint16_t, uint16_t) {
  return false;
}
void cutAtAbruptEnd(uint16_t) {}
void ignoreDeviceFailures(bool) {}
void writeStandardOutput(uint8_t) {}
bool readStandardInput(uint8_t&) {
  return false;
}
void flushKeyboard() {}
void readKeyWithoutEcho() {}
void keyPromptPause() {}
VideoState videoState() {
  return {80, 25, 1, 1};
}
void writeCell(uint16_t, uint16_t, uint8_t, uint8_t) {}
void scrollUp(uint16_t, uint16_t, uint8_t) {}
void clearRows(uint16_t, uint16_t, uint8_t) {}
void setCursor(uint16_t, uint16_t) {}
void showCursor(bool) {}
void beep() {}
void restoreCursorShape() {}
bool keystrokeWaiting() {
  return false;
}
uint16_t readKeystroke() {
  return 0;
}
void awaitKeystroke() {}

}  // namespace platform

[[noreturn]] void startProcess();

// The linker's usual entry symbol, hence the unmangled name. It has no caller to return to, so
// startProcess must not return either.
extern "C" [[noreturn]] void _start() {
  startProcess();
}
