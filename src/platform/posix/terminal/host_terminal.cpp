// The host terminal behind the screen and the keyboard: finding it, raw
// mode, the cursor report, the terminal's signals, and the screen services
// drawn on it. A terminal with cursor addressing is drawn in its own strings
// (sequence_renderer), one without gets plain lines (plain_renderer). The
// layer keeps its own copy of the cells it was given, so that a resize or a
// resume redraws the terminal from it, clipped to the terminal's size; the
// model's size never changes.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/posix/keys/clock.h"
#include "platform/posix/keys/key_decoder.h"
#include "platform/posix/process/host_process.h"
#include "platform/posix/process/host_signals.h"
#include "platform/posix/terminal/plain_renderer.h"
#include "platform/posix/terminal/sequence_renderer.h"
#include "platform/posix/terminal/terminal.h"
#include "platform/posix/terminal/terminal_restore.h"
#include "platform/posix/terminal/terminal_state.h"
#include "platform/posix/terminal/terminal_strings.h"
#include "platform/posix/text/locale_text.h"
#include "platform/seam/services.h"

namespace platform::posix {

namespace {

// --- Raw mode and the cursor report ---

bool sameTerminal(int a, int b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
}

void enterRawMode(int fd) {
  if (tcgetattr(fd, &terminal.savedMode) != 0) return;
  termios raw = terminal.savedMode;
  raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_oflag &= ~tcflag_t(ONLCR);  // line ends are written as they are meant
  // Ctrl-C is a plain key; Ctrl-\ keeps its SIGQUIT, the way out of an
  // input that never ends. The terminal's suspend character (stty susp,
  // normally Ctrl-Z) keeps its stop, as the terminal driver gives it at a
  // shell: the stop puts the terminal back and the resume redraws. With
  // stty susp undef Ctrl-Z is the PC's keystroke.
  raw.c_cc[VINTR] = _POSIX_VDISABLE;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &raw) == 0) {
    terminal.rawFd = fd;
    terminal.rawMode = raw;
    needsRestore = 1;
  }
}

// Asks for the cursor position and waits about 100 ms for the answer; the
// bytes of keys typed meanwhile are kept for the keyboard.
bool askCursorPosition(int& row, int& column) {
  writeAll(terminal.screenFd, "\x1b[6n", 4);
  std::vector<uint8_t> bytes;
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    long left = 100 - platform::posix::millisecondsSince(start);
    if (left <= 0) break;
    pollfd p = {terminal.rawFd, POLLIN, 0};
    int ready = poll(&p, 1, int(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    uint8_t chunk[64];
    ssize_t n = read(terminal.rawFd, chunk, sizeof chunk);
    if (n <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
    // The report is the last ESC [ ... R in what came.
    for (size_t end = bytes.size(); end-- > 0;) {
      if (bytes[end] != 'R') continue;
      for (size_t begin = end; begin-- > 0;) {
        if (bytes[begin] != 0x1B) continue;
        if (parseCursorReport(bytes.data() + begin, uint8_t(end - begin + 1), row, column)) {
          terminal.earlyKeyBytes.assign(bytes.begin(), bytes.begin() + long(begin));
          terminal.earlyKeyBytes.insert(terminal.earlyKeyBytes.end(), bytes.begin() + long(end) + 1,
                                        bytes.end());
          return true;
        }
        break;
      }
      break;
    }
  }
  terminal.earlyKeyBytes = bytes;
  return false;
}

void readShownSize() {
  winsize ws{};
  if (ioctl(terminal.screenFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 1) {
    terminal.shownColumns = ws.ws_col;
    terminal.shownRows = ws.ws_row;
  }
}

}  // namespace

TerminalSize startTerminal() {
  TerminalSize size = {80, 25, 24, 1};
  if (terminal.started) return size;
  terminal.started = true;
  if (isatty(0)) terminal.keyboardFd = 0;
  if (isatty(1)) {
    terminal.screenFd = 1;
  } else if (terminal.keyboardFd >= 0) {
    terminal.screenFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  if (terminal.screenFd < 0) return size;

  takeLocaleText();  // the locale's set for the glyphs and keys, before terminfo's
  terminal.strings = terminalStrings(terminal.screenFd);
  readShownSize();
  terminal.columns = terminal.shownColumns;
  terminal.rows = terminal.shownRows;
  terminal.cells.assign(size_t(terminal.columns * terminal.rows), ' ');
  size.columns = terminal.columns;
  size.rows = terminal.rows;
  size.cursorRow = terminal.rows - 1;
  size.cursorColumn = 1;

  enterRawMode(terminal.keyboardFd >= 0 ? terminal.keyboardFd : terminal.screenFd);
  // Started in the background, the process stopped in there until it came to
  // the foreground: the terminal is only now taken, so nothing is redrawn.
  takeContinuedSignal();
  int row = 0, column = 0;
  if (!terminal.strings.plain && terminal.rawFd >= 0 &&
      sameTerminal(terminal.rawFd, terminal.screenFd) && askCursorPosition(row, column)) {
    size.cursorRow = row;
    size.cursorColumn = column;
  }
  terminal.modelRow = size.cursorRow;
  terminal.modelColumn = size.cursorColumn;
  terminal.plainCursor = {size.cursorRow, 1};
  prepareRestoreBytes();
  prepareCursorBytes();
  needsRestore = 1;
  if (!terminal.strings.plain) {
    terminal.output += terminal.strings.keypadOn;
    setScrollRegion(1, regionBottom());
  }
  return size;
}

int keyboardDescriptor() {
  return terminal.keyboardFd;
}

void takeEarlyKeyBytes(void (*take)(const uint8_t* bytes, size_t count)) {
  if (!terminal.earlyKeyBytes.empty()) {
    take(terminal.earlyKeyBytes.data(), terminal.earlyKeyBytes.size());
    terminal.earlyKeyBytes.clear();
  }
}

void flushScreen() {
  // Every key wait comes here first: the gathered line goes out before it.
  writeOutStandardOutput();
  if (terminal.screenFd < 0) return;
  serviceTerminalSignals();
  if (terminal.output.empty()) return;
  writeAll(terminal.screenFd, terminal.output.data(), terminal.output.size());
  terminal.output.clear();
}

namespace {

// The whole model drawn again at the terminal's size as it is now shown.
void redrawAtShownSize() {
  readShownSize();
  followCursor();
  prepareRestoreBytes();
  prepareCursorBytes();
  redraw();
  flushScreen();
}

}  // namespace

void redrawAfterResize() {
  if (terminal.screenFd < 0 || terminal.strings.plain || needsRestore == 0) return;
  redrawAtShownSize();
}

void resumeTerminal() {
  // Only a terminal the run still owns is taken back: after the end has put
  // it back, a resume changes nothing.
  if (terminal.screenFd < 0 || (needsRestore == 0 && restoredBySignal == 0)) return;
  // Still in the background: the next resume tries again.
  if (terminal.rawFd >= 0 && tcsetattr(terminal.rawFd, TCSANOW, &terminal.rawMode) != 0) return;
  restoredBySignal = 0;
  needsRestore = 1;
  if (terminal.strings.plain) return;
  terminal.output += terminal.strings.keypadOn;
  redrawAtShownSize();
}

void serviceTerminalSignals() {
  bool continued = takeContinuedSignal();
  bool resized = takeResizeSignal();
  if (continued) {
    resumeTerminal();
  } else if (resized) {
    redrawAfterResize();
  }
}

}  // namespace platform::posix

namespace platform {

VideoState videoState() {
  platform::posix::TerminalSize size = platform::posix::startTerminal();
  return {uint16_t(size.columns), uint16_t(size.rows), uint16_t(size.cursorRow),
          uint16_t(size.cursorColumn)};
}

void writeCell(uint16_t row, uint16_t column, uint8_t character, uint8_t) {
  using platform::posix::terminal;
  if (terminal.screenFd < 0 || row < 1 || row > terminal.rows || column < 1 ||
      column > terminal.columns) {
    return;
  }
  platform::posix::cellAt(row, column) = character;
  if (terminal.strings.plain) {
    platform::posix::plainWriteCell(row, column);
  } else {
    platform::posix::drawCell(row, column);
  }
  if (terminal.output.size() > 8192) platform::posix::flushScreen();
}

void scrollUp(uint16_t top, uint16_t bottom, uint8_t) {
  using platform::posix::terminal;
  if (terminal.screenFd < 0 || top < 1 || bottom > terminal.rows || top > bottom) return;
  size_t width = size_t(terminal.columns);
  uint8_t* first = &platform::posix::cellAt(top, 1);
  std::memmove(first, first + width, width * size_t(bottom - top));
  std::memset(&platform::posix::cellAt(bottom, 1), ' ', width);
  if (terminal.strings.plain) {
    platform::posix::plainScrollUp(top);
  } else {
    platform::posix::scrollRowsUp(top, bottom);
  }
}
void clearRows(uint16_t top, uint16_t bottom, uint8_t) {
  using platform::posix::terminal;
  if (terminal.screenFd < 0 || top < 1 || top > bottom) return;
  if (bottom > terminal.rows) bottom = uint16_t(terminal.rows);
  // A clear of the whole screen keeps the rows in use in the terminal's
  // scrollback: the model's written rows, and those above the cursor (the
  // shell's lines the run began below).
  if (top == 1 && bottom == terminal.rows && !terminal.strings.plain) {
    int used = terminal.modelColumn > 1 ? terminal.modelRow : terminal.modelRow - 1;
    for (int row = terminal.rows; row > used; --row) {
      bool blank = true;
      for (int column = 1; column <= terminal.columns && blank; ++column)
        blank = platform::posix::cellAt(row, column) == ' ';
      if (!blank) used = row;
    }
    platform::posix::scrollAway(used);
  }
  std::memset(&platform::posix::cellAt(top, 1), ' ',
              size_t(terminal.columns) * size_t(bottom - top + 1));
  if (terminal.strings.plain) {
    platform::posix::plainClearRows(top, bottom);
  } else {
    platform::posix::eraseRows(top, bottom);
  }
}

void setCursor(uint16_t row, uint16_t column) {
  using platform::posix::terminal;
  terminal.modelRow = row;
  terminal.modelColumn = column;
  if (terminal.screenFd < 0) return;
  bool viewMoved = !terminal.strings.plain && platform::posix::followCursor();
  platform::posix::prepareCursorBytes();
  if (terminal.strings.plain) {
    if (row >= 1 && row <= terminal.rows) platform::posix::plainMoveTo(row, column);
  } else if (viewMoved) {
    platform::posix::redraw();
  } else {
    platform::posix::placeCursor();
  }
  platform::posix::flushScreen();
}

void showCursor(bool visible) {
  using platform::posix::terminal;
  terminal.cursorVisible = visible;
  if (terminal.screenFd < 0) return;
  terminal.output += visible ? terminal.strings.showCursor : terminal.strings.hideCursor;
}

void beep() {
  if (platform::posix::terminal.screenFd < 0) return;
  platform::posix::terminal.output += platform::posix::terminal.strings.bell;
}

void restoreCursorShape() {
  platform::posix::restoreTerminal();
}

}  // namespace platform
