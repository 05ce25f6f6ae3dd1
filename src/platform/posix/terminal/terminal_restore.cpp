#include "platform/posix/terminal/terminal_restore.h"

#include <termios.h>

#include <cstring>
#include <string>

#include "platform/posix/terminal/sequence_renderer.h"
#include "platform/posix/terminal/terminal.h"
#include "platform/posix/terminal/terminal_state.h"
#include "platform/posix/terminal/terminfo.h"

namespace platform::posix {

volatile sig_atomic_t needsRestore = 0;
volatile sig_atomic_t restoredBySignal = 0;

namespace {

// What a signal handler writes: the fixed bytes and the cursor's place, in
// two buffers, one written while the other is being prepared.
char restoreBytes[256];
volatile sig_atomic_t restoreLength = 0;
char cursorBytes[2][64];
volatile sig_atomic_t cursorLength[2] = {0, 0};
volatile sig_atomic_t cursorBuffer = 0;

}  // namespace

// The fixed part: keypad mode off, the whole terminal as scrolling region,
// default colours, the cursor shown.
void prepareRestoreBytes() {
  const Strings& s = terminal.strings;
  std::string bytes;
  if (!s.plain) {
    bytes = s.keypadOff;
    if (!s.scrollRegion.empty()) {
      bytes += terminfoFormat(s.scrollRegion, 0, terminal.shownRows - 1);
    }
    bytes += s.resetColours;
    bytes += s.showCursor;
  }
  if (bytes.size() > sizeof restoreBytes) bytes.clear();
  restoreLength = 0;
  std::memcpy(restoreBytes, bytes.data(), bytes.size());
  restoreLength = sig_atomic_t(bytes.size());
}

// The cursor's place after the fixed part, in the buffer not in use.
void prepareCursorBytes() {
  if (terminal.strings.plain) return;
  std::string bytes =
      terminfoFormat(terminal.strings.cursorAddress, shownCursorRow() - 1, shownCursorColumn() - 1);
  if (bytes.size() > sizeof cursorBytes[0]) return;
  int next = 1 - cursorBuffer;
  std::memcpy(cursorBytes[next], bytes.data(), bytes.size());
  cursorLength[next] = sig_atomic_t(bytes.size());
  cursorBuffer = next;
}

void restoreTerminal() {
  restoredBySignal = 0;
  if (!needsRestore) return;
  if (terminal.screenFd >= 0 && !terminal.strings.plain) {
    eraseBlankEndInDefaultColours();
    terminal.output.append(restoreBytes, size_t(restoreLength));
    terminal.outputRow = 0;
    terminal.coloursSet = false;
    placeCursor();
  }
  flushScreen();
  if (terminal.rawFd >= 0) tcsetattr(terminal.rawFd, TCSADRAIN, &terminal.savedMode);
  needsRestore = 0;
}

void restoreTerminalFromSignal() {
  if (!needsRestore) return;
  needsRestore = 0;
  restoredBySignal = 1;
  if (terminal.screenFd >= 0 && restoreLength > 0) {
    writeAll(terminal.screenFd, restoreBytes, size_t(restoreLength));
    int buffer = cursorBuffer;
    writeAll(terminal.screenFd, cursorBytes[buffer], size_t(cursorLength[buffer]));
  }
  if (terminal.rawFd >= 0) tcsetattr(terminal.rawFd, TCSANOW, &terminal.savedMode);
  // What was drawn when the signal came is drawn again at a resume.
  terminal.outputRow = 0;
  terminal.coloursSet = false;
}

}  // namespace platform::posix
