// DOS process services, the command tail and the standard handles on
// Windows.
#include "platform/windows/windows_process.h"

#include <windows.h>

#include <string>
#include "platform/shared/abrupt_end/abrupt_end.h"

#include "platform/seam/services.h"
#include "platform/shared/glyphs/cp437.h"
#include "platform/shared/names/dos_paths.h"
#include "platform/windows/fault_hook.h"
#include "platform/windows/windows_console.h"
#include "platform/windows/windows_handles.h"

namespace {

constexpr uint8_t tailCapacity = 126;

// The whole command line's arguments first, so that a long name past the
// 126th character is shortened before the tail is cut.
std::string arguments;
uint8_t tailBytes[tailCapacity];
uint8_t tailLength = 0;
bool tailRead = false;

void appendTail(uint8_t byte) {
  arguments += char(byte);
}

// A character code page 437 lacks is the substitute character, 26, as on
// every host; a character beyond UTF-16's first plane (a pair of
// surrogates) is one such character.
void appendTailCharacter(const wchar_t*& line) {
  uint32_t point = uint16_t(*line);
  if (point >= 0xD800 && point < 0xDC00 && uint16_t(line[1]) >= 0xDC00 &&
      uint16_t(line[1]) < 0xE000) {
    ++line;
    point = 0x10000;
  }
  uint8_t byte = 0;
  appendTail(platform::glyphs::characterOf(point, byte) ? byte : uint8_t(0x1A));
}

bool isBlank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

// The arguments as Windows' own rules split the command line (quotes and the
// backslashes before them), joined by single blanks after one leading blank
// as DOS keeps the tail: the same tail as the host's shell gives.
void splitCommandLine() {
  const wchar_t* line = GetCommandLineW();
  if (line == nullptr) return;
  // The program's name ends at the next blank, or inside its double quotes.
  bool quoted = false;
  for (; *line != 0 && (quoted || !isBlank(*line)); ++line) {
    if (*line == L'"') quoted = !quoted;
  }
  for (;;) {
    while (isBlank(*line))
      ++line;
    if (*line == 0) return;
    appendTail(' ');
    quoted = false;
    while (*line != 0 && (quoted || !isBlank(*line))) {
      unsigned backslashes = 0;
      while (*line == L'\\') {
        ++backslashes;
        ++line;
      }
      if (*line == L'"') {
        for (unsigned i = 0; i < backslashes / 2; ++i)
          appendTail('\\');
        if (backslashes % 2 == 1) {
          appendTail('"');
        } else if (quoted && line[1] == L'"') {
          appendTail('"');
          ++line;
        } else {
          quoted = !quoted;
        }
        ++line;
        continue;
      }
      for (unsigned i = 0; i < backslashes; ++i)
        appendTail('\\');
      if (*line == 0 || (!quoted && isBlank(*line))) break;
      appendTailCharacter(line);
      ++line;
    }
  }
}

// The tail, each long name of an existing file or folder in it given as its
// short form, as long-name systems gave DOS programs: a file dropped on the
// program, or named in cmd, by its long name is reached.
void readCommandTail() {
  tailRead = true;
  splitCommandLine();
  std::string tail;
  if (!arguments.empty()) tail = ' ' + platform::names::shortenLongNames(arguments.substr(1));
  for (char c : tail) {
    if (tailLength < tailCapacity) tailBytes[tailLength++] = uint8_t(c);
  }
}

UINT savedErrorMode = 0;

// Standard output that is a disk file may be the input (`>>SPOT.PET`): its
// text is held until the input is known, and dropped for good if it is
// the input. More than the room here goes out as it fills.
enum class OutputHold : uint8_t { Unknown, Held, Free, Dropped };
OutputHold outputHold = OutputHold::Unknown;
uint8_t heldOutput[64 * 1024];
DWORD heldOutputCount = 0;

void decideOutputHold() {
  if (outputHold != OutputHold::Unknown) return;
  bool disk = GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_DISK;
  outputHold = disk ? OutputHold::Held : OutputHold::Free;
}

void writeOutHeldOutput() {
  DWORD done = 0;
  while (outputHold == OutputHold::Held && done < heldOutputCount) {
    DWORD written = 0;
    if (!WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), heldOutput + done, heldOutputCount - done,
                   &written, nullptr) ||
        written == 0) {
      break;  // a failing write to standard output goes unnoticed
    }
    done += written;
  }
  heldOutputCount = 0;
  if (outputHold == OutputHold::Held) outputHold = OutputHold::Free;
}

// The program's own thread, which the control handler stops before it
// writes the held bytes and cuts the files: the run stands still as at a
// signal on POSIX, so the handler sees the held bytes whole and no write of
// the run's comes after its own.
HANDLE programThread = nullptr;
SRWLOCK settling = SRWLOCK_INIT;

void stopProgramThread() {
  if (programThread == nullptr) return;
  SuspendThread(programThread);
  // The suspension takes effect before GetThreadContext returns, and with it
  // the thread's writes to memory are seen here.
  CONTEXT context = {};
  context.ContextFlags = CONTEXT_CONTROL;
  GetThreadContext(programThread, &context);
}

// Ctrl-Break is the Ctrl-Break keystroke, and a Ctrl-C that comes as a
// signal (where the console does not pass it as a key) the Ctrl-C key. With
// standard input redirected no key is ever read, and Ctrl-Break is the way
// out of an input that never ends, as Ctrl-\ is on a POSIX host. Then, and
// when the console goes away, the held bytes are written and the console put
// back, each picture file cut to what was written, and the system ends the
// process.
BOOL WINAPI controlHandler(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      platform::windows::noteControlKey(false);
      return TRUE;
    case CTRL_BREAK_EVENT:
      if (platform::windows::keyboardHandle() != nullptr) {
        platform::windows::noteControlKey(true);
        return TRUE;
      }
      [[fallthrough]];
    default:
      // One handler at a time: a second event waits for the first.
      AcquireSRWLockExclusive(&settling);
      stopProgramThread();
      writeOutHeldOutput();
      platform::abrupt_end::settleFiles();
      platform::windows::restoreConsole();
      ReleaseSRWLockExclusive(&settling);
      return FALSE;
  }
}

}  // namespace

namespace platform::windows {

#if defined(WEXAIMGR_FAULT_HOOK)
void endAsAtConsoleClose() {
  if (!controlHandler(CTRL_CLOSE_EVENT)) ExitProcess(STATUS_CONTROL_C_EXIT);
}
#endif

void prepareProcess() {
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &programThread,
                  THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, 0);
  SetFileApisToOEM();
  breakEvent();
  SetConsoleCtrlHandler(controlHandler, TRUE);
}

void settleHeldOutput(bool outputIsInput) {
  decideOutputHold();
  if (outputIsInput) {
    outputHold = OutputHold::Dropped;
    heldOutputCount = 0;
  } else {
    writeOutHeldOutput();
  }
}

}  // namespace platform::windows

namespace platform {

// The system's own error boxes for a failed drive stay away: the failure
// comes back to the call as an error, as DOS's critical-error handler makes
// it.
void installCriticalErrorHandler() {
  savedErrorMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}
void restoreCriticalErrorHandler() {
  SetErrorMode(savedErrorMode);
}
[[noreturn]] void endProcess(uint8_t status) {
  // Once this thread ends the process the control handler may stop it no
  // more: the handler's thread, ended with the process's others, would
  // leave it stopped for good. A handler already at work ends the process
  // itself.
  AcquireSRWLockExclusive(&settling);
  writeOutHeldOutput();
  platform::windows::restoreConsole();
  ExitProcess(status);
}

uint8_t commandTail(uint8_t* bytes, uint8_t capacity) {
  if (!tailRead) readCommandTail();
  uint8_t count = tailLength < capacity ? tailLength : capacity;
  for (uint8_t i = 0; i < count; ++i)
    bytes[i] = tailBytes[i];
  return count;
}

void writeStandardOutput(uint8_t byte) {
  decideOutputHold();
  if (outputHold == OutputHold::Dropped) return;
  if (outputHold == OutputHold::Held) {
    if (heldOutputCount == sizeof heldOutput) writeOutHeldOutput();
  }
  if (outputHold == OutputHold::Held) {
    heldOutput[heldOutputCount++] = byte;
    return;
  }
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), &byte, 1, &written, nullptr);
}

bool readStandardInput(uint8_t& byte) {
  DWORD read = 0;
  // An error counts as the end of the input.
  return ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &read, nullptr) && read == 1;
}

}  // namespace platform
