// Drawing the screen model on a terminal with ECMA-48 sequences.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "platform/posix/cp437.h"
#include "platform/posix/key_decoder.h"
#include "platform/posix/host_process.h"
#include "platform/posix/terminal.h"
#include "platform/services.h"

namespace host {

namespace {

struct Terminal {
  int screenFd = -1;
  int keyboardFd = -1;
  int rawFd = -1;  // the terminal in raw mode, whose mode is put back
  termios savedMode{};
  bool started = false;
  int columns = 80;
  int rows = 25;
  std::string output;
  int outputRow = 0;  // where the terminal's cursor stands; 0 when unknown
  int outputColumn = 0;
  bool coloursSet = false;
  std::vector<uint8_t> earlyKeyBytes;
};

Terminal terminal;

// The model's cursor, read by the signal handler.
volatile sig_atomic_t cursorRow = 1;
volatile sig_atomic_t cursorColumn = 1;
volatile sig_atomic_t needsRestore = 0;

void writeAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = write(fd, bytes, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += n;
    count -= size_t(n);
  }
}

// Digits of a positive number, without the C library (signal-safe).
size_t formatNumber(int value, char* out) {
  char digits[12];
  size_t n = 0;
  do {
    digits[n++] = char('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < sizeof digits);
  for (size_t i = 0; i < n; ++i)
    out[i] = digits[n - 1 - i];
  return n;
}

size_t formatCursorPosition(int row, int column, char* out) {
  size_t n = 0;
  out[n++] = '\x1b';
  out[n++] = '[';
  n += formatNumber(row, out + n);
  out[n++] = ';';
  n += formatNumber(column, out + n);
  out[n++] = 'H';
  return n;
}

constexpr char restoreSequence[] = "\x1b[r\x1b[0m\x1b[?25h";

void moveTo(int row, int column) {
  if (terminal.outputRow == row && terminal.outputColumn == column) return;
  char sequence[32];
  terminal.output.append(sequence, formatCursorPosition(row, column, sequence));
  terminal.outputRow = row;
  terminal.outputColumn = column;
}

void setColours() {
  if (terminal.coloursSet) return;
  terminal.output += "\x1b[0;37;40m";
  terminal.coloursSet = true;
}

void setScrollRegion(int top, int bottom) {
  char sequence[32];
  size_t n = 0;
  sequence[n++] = '\x1b';
  sequence[n++] = '[';
  n += formatNumber(top, sequence + n);
  sequence[n++] = ';';
  n += formatNumber(bottom, sequence + n);
  sequence[n++] = 'r';
  terminal.output.append(sequence, n);
  terminal.outputRow = 0;  // setting the region homes the cursor
}

bool sameTerminal(int a, int b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
}

void enterRawMode(int fd) {
  if (tcgetattr(fd, &terminal.savedMode) != 0) return;
  termios raw = terminal.savedMode;
  raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | IEXTEN);
  // Ctrl-C and Ctrl-Z are plain keys; Ctrl-\ keeps its SIGQUIT, the way out
  // of an input that never ends.
  raw.c_cc[VINTR] = _POSIX_VDISABLE;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &raw) == 0) {
    terminal.rawFd = fd;
    needsRestore = 1;
  }
}

long millisecondsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// Asks for the cursor position and waits about 100 ms for the answer; the
// bytes of keys typed meanwhile are kept for the keyboard.
bool askCursorPosition(int& row, int& column) {
  writeAll(terminal.screenFd, "\x1b[6n", 4);
  std::vector<uint8_t> bytes;
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    long left = 100 - millisecondsSince(start);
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

  winsize ws{};
  if (ioctl(terminal.screenFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 1) {
    terminal.columns = ws.ws_col;
    terminal.rows = ws.ws_row;
  }
  size.columns = terminal.columns;
  size.rows = terminal.rows;
  size.cursorRow = terminal.rows - 1;
  size.cursorColumn = 1;

  enterRawMode(terminal.keyboardFd >= 0 ? terminal.keyboardFd : terminal.screenFd);
  int row = 0, column = 0;
  if (terminal.rawFd >= 0 && sameTerminal(terminal.rawFd, terminal.screenFd) &&
      askCursorPosition(row, column)) {
    size.cursorRow = row;
    size.cursorColumn = column;
  }
  cursorRow = size.cursorRow;
  cursorColumn = size.cursorColumn;
  needsRestore = 1;
  setScrollRegion(1, terminal.rows - 1);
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
  if (terminal.screenFd < 0 || terminal.output.empty()) return;
  writeAll(terminal.screenFd, terminal.output.data(), terminal.output.size());
  terminal.output.clear();
}

void restoreTerminal() {
  if (!needsRestore) return;
  if (terminal.screenFd >= 0) {
    terminal.output += restoreSequence;
    terminal.outputRow = 0;
    moveTo(cursorRow, cursorColumn);
    flushScreen();
  }
  if (terminal.rawFd >= 0) tcsetattr(terminal.rawFd, TCSADRAIN, &terminal.savedMode);
  needsRestore = 0;
}

void restoreTerminalFromSignal() {
  if (!needsRestore) return;
  needsRestore = 0;
  if (terminal.screenFd >= 0) {
    char sequence[64];
    size_t n = sizeof restoreSequence - 1;
    for (size_t i = 0; i < n; ++i)
      sequence[i] = restoreSequence[i];
    n += formatCursorPosition(cursorRow, cursorColumn, sequence + n);
    writeAll(terminal.screenFd, sequence, n);
  }
  if (terminal.rawFd >= 0) tcsetattr(terminal.rawFd, TCSANOW, &terminal.savedMode);
}

}  // namespace host

namespace platform {

VideoState videoState() {
  host::TerminalSize size = host::startTerminal();
  return {uint16_t(size.columns), uint16_t(size.rows), uint16_t(size.cursorRow),
          uint16_t(size.cursorColumn)};
}

void writeCell(uint16_t row, uint16_t column, uint8_t character, uint8_t) {
  using host::terminal;
  if (terminal.screenFd < 0 || row < 1 || row > terminal.rows || column < 1 ||
      column > terminal.columns) {
    return;
  }
  host::moveTo(row, column);
  host::setColours();
  char glyph[4];
  terminal.output.append(glyph, host::glyphUtf8(character, glyph));
  ++terminal.outputColumn;
  if (terminal.outputColumn > terminal.columns) terminal.outputRow = 0;
  if (terminal.output.size() > 8192) host::flushScreen();
}

void scrollUp(uint16_t top, uint16_t bottom, uint8_t) {
  using host::terminal;
  if (terminal.screenFd < 0) return;
  host::setColours();
  bool usualRegion = top == 1 && bottom == terminal.rows - 1;
  if (!usualRegion) host::setScrollRegion(top, bottom);
  terminal.output += "\x1b[S";
  // The new row gets the run's colours, whatever the terminal fills with.
  host::moveTo(bottom, 1);
  terminal.output += "\x1b[2K";
  if (!usualRegion) host::setScrollRegion(1, terminal.rows - 1);
}

void clearRows(uint16_t top, uint16_t bottom, uint8_t) {
  using host::terminal;
  if (terminal.screenFd < 0) return;
  host::setColours();
  if (top == 1 && bottom >= terminal.rows) {
    host::moveTo(1, 1);
    terminal.output += "\x1b[2J";
    return;
  }
  for (int row = top; row <= bottom && row <= terminal.rows; ++row) {
    host::moveTo(row, 1);
    terminal.output += "\x1b[2K";
  }
}

void setCursor(uint16_t row, uint16_t column) {
  host::cursorRow = row;
  host::cursorColumn = column;
  if (host::terminal.screenFd < 0) return;
  host::moveTo(row, column);
  host::flushScreen();
}

void showCursor(bool visible) {
  if (host::terminal.screenFd < 0) return;
  host::terminal.output += visible ? "\x1b[?25h" : "\x1b[?25l";
}

void beep() {
  if (host::terminal.screenFd < 0) return;
  host::terminal.output += '\a';
}

void restoreCursorShape() {
  host::restoreTerminal();
}

}  // namespace platform
