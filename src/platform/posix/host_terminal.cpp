// Drawing the screen model on a terminal with the terminal's own strings.
//
// The strings come from the terminal's terminfo entry; a TERM without an
// entry is taken as xterm-like. A terminal without cursor addressing (dumb)
// gets plain lines: glyphs, CR LF, and BS to step back, never an escape
// sequence. The layer keeps its own copy of the cells it was given, so that
// a resize or a resume redraws the terminal from it, clipped to the
// terminal's size; the model's size never changes.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/clock.h"
#include "platform/posix/glyph_charset.h"
#include "platform/posix/host_process.h"
#include "platform/posix/host_signals.h"
#include "platform/posix/key_decoder.h"
#include "platform/posix/terminal.h"
#include "platform/posix/terminfo.h"
#include "platform/services.h"

namespace host {

namespace {

// The strings the drawing uses.
struct Strings {
  std::string cursorAddress;  // cup
  std::string scrollRegion;   // csr
  std::string index;          // ind: scrolls up at the region's bottom
  std::string eraseLine;      // el
  std::string eraseBelow;     // ed
  std::string hideCursor;     // civis
  std::string showCursor;     // cnorm
  std::string resetColours;   // sgr0
  std::string runColours;     // light grey on black, or empty
  std::string keypadOn;       // smkx
  std::string keypadOff;      // rmkx
  std::string bell;
  bool backgroundErase = false;  // bce
  bool lastCellScrolls = false;  // am without xenl
  bool autoMargins = false;      // am: the last column wraps by itself
  bool plain = false;            // no cursor addressing
};

struct Terminal {
  int screenFd = -1;
  int keyboardFd = -1;
  int rawFd = -1;  // the terminal in raw mode, whose mode is put back
  termios savedMode{};
  termios rawMode{};
  bool started = false;
  Strings strings;
  // The model's size, and the terminal's now.
  int columns = 80;
  int rows = 25;
  int shownColumns = 80;
  int shownRows = 25;
  std::vector<uint8_t> cells;  // the model's characters, row by row
  int modelRow = 1;
  int modelColumn = 1;
  bool cursorVisible = true;
  std::string output;
  int outputRow = 0;  // where the terminal's cursor stands; 0 when unknown
  int outputColumn = 0;
  bool coloursSet = false;
  std::vector<uint8_t> earlyKeyBytes;
};

Terminal terminal;

// What a signal handler writes to put the terminal back: fixed bytes and the
// cursor's place, both prepared ahead in plain buffers.
char restoreBytes[256];
volatile sig_atomic_t restoreLength = 0;
char cursorBytes[2][64];
volatile sig_atomic_t cursorLength[2] = {0, 0};
volatile sig_atomic_t cursorBuffer = 0;
volatile sig_atomic_t needsRestore = 0;
volatile sig_atomic_t restoredBySignal = 0;  // a stop put the terminal back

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

// --- The terminal's strings ---

Strings xtermStrings() {
  return {.cursorAddress = "\x1b[%i%p1%d;%p2%dH",
          .scrollRegion = "\x1b[%i%p1%d;%p2%dr",
          .index = "\n",
          .eraseLine = "\x1b[K",
          .eraseBelow = "\x1b[J",
          .hideCursor = "\x1b[?25l",
          .showCursor = "\x1b[?25h",
          .resetColours = "\x1b[m",
          .runColours = "\x1b[37m\x1b[40m",
          .keypadOn = "\x1b[?1h\x1b=",
          .keypadOff = "\x1b[?1l\x1b>",
          .bell = "\a",
          .backgroundErase = true};
}

bool noColourWanted() {
  const char* noColour = std::getenv("NO_COLOR");
  return noColour != nullptr && noColour[0] != 0;
}

// The key capabilities, the keys alone first: where a terminal sends the
// same bytes for two keys, the first one named wins.
void addTerminfoKeys(const char* term) {
  std::string f13 = terminfoString("kf13");
  bool vt220Numbering = !f13.empty() && f13.find(';') == std::string::npos;
  auto add = [vt220Numbering](const char* name) {
    std::string bytes = terminfoString(name);
    if (!bytes.empty()) addKeySequence(bytes.c_str(), keyOfCapability(name, vt220Numbering));
  };
  static const char* const plainKeys[] = {"kcuu1", "kcud1", "kcuf1", "kcub1", "khome", "kend",
                                          "kich1", "kdch1", "kpp",   "knp",   "kcbt",  "kent"};
  for (const char* name : plainKeys)
    add(name);
  char name[8];
  for (int f = 1; f <= 12; ++f) {
    snprintf(name, sizeof name, "kf%d", f);
    add(name);
  }
  static const char* const shiftedKeys[] = {"kHOM", "kEND", "kIC", "kDC",  "kPRV", "kNXT",
                                            "kLFT", "kRIT", "kri", "kind", "kel"};
  for (const char* shifted : shiftedKeys)
    add(shifted);
  for (int f = 13; f <= 63; ++f) {
    snprintf(name, sizeof name, "kf%d", f);
    add(name);
  }
  static const char* const bases[] = {"kUP",  "kDN",  "kRIT", "kLFT", "kHOM",
                                      "kEND", "kPRV", "kNXT", "kIC",  "kDC"};
  for (int modifier = 2; modifier <= 8; ++modifier) {
    for (const char* base : bases) {
      snprintf(name, sizeof name, "%s%d", base, modifier);
      add(name);
    }
  }
  // PuTTY sends the arrows with Ctrl in the other cursor mode: in keypad
  // mode, where the arrows are ESC O A to D, ESC [ A to D.
  if (std::strncmp(term, "putty", 5) == 0 && terminfoString("kcub1") == "\x1bOD") {
    addKeySequence("\x1b[A", 0x8D00);
    addKeySequence("\x1b[B", 0x9100);
    addKeySequence("\x1b[C", 0x7400);
    addKeySequence("\x1b[D", 0x7300);
  }
}

Strings terminalStrings(int fd) {
  const char* term = std::getenv("TERM");
  Strings s;
  if (term == nullptr || term[0] == 0) {
    s.plain = true;  // nothing is known of this terminal
    s.bell = "\a";
    return s;
  }
  if (!loadTerminfo(term, fd)) {
    s = xtermStrings();
  } else {
    s.cursorAddress = terminfoString("cup");
    s.scrollRegion = terminfoString("csr");
    s.index = terminfoString("ind");
    s.eraseLine = terminfoString("el");
    s.eraseBelow = terminfoString("ed");
    s.hideCursor = terminfoString("civis");
    s.showCursor = terminfoString("cnorm");
    s.resetColours = terminfoString("sgr0");
    std::string foreground = terminfoString("setaf");
    std::string background = terminfoString("setab");
    if (!foreground.empty() && !background.empty()) {
      s.runColours = terminfoFormat(foreground, 7) + terminfoFormat(background, 0);
    }
    s.keypadOn = terminfoString("smkx");
    s.keypadOff = terminfoString("rmkx");
    s.bell = terminfoString("bel");
    s.backgroundErase = terminfoFlag("bce");
    s.autoMargins = terminfoFlag("am");
    s.lastCellScrolls = s.autoMargins && !terminfoFlag("xenl");
    s.plain = s.cursorAddress.empty();
    addTerminfoKeys(term);
  }
  if (s.plain) {
    Strings plain;
    plain.plain = true;
    plain.autoMargins = s.autoMargins;
    plain.bell = s.bell.empty() ? "\a" : s.bell;
    return plain;
  }
  if (noColourWanted()) s.runColours.clear();
  if (s.runColours.empty()) s.backgroundErase = true;  // erasing gives the default colours
  if (s.index.empty()) s.index.push_back('\n');
  return s;
}

// --- Output ---

void moveTo(int row, int column) {
  if (terminal.outputRow == row && terminal.outputColumn == column) return;
  terminal.output += terminfoFormat(terminal.strings.cursorAddress, row - 1, column - 1);
  terminal.outputRow = row;
  terminal.outputColumn = column;
}

void setColours() {
  if (terminal.coloursSet) return;
  terminal.output += terminal.strings.resetColours;
  terminal.output += terminal.strings.runColours;
  terminal.coloursSet = true;
}

void setScrollRegion(int top, int bottom) {
  if (terminal.strings.scrollRegion.empty()) return;
  terminal.output += terminfoFormat(terminal.strings.scrollRegion, top - 1, bottom - 1);
  terminal.outputRow = 0;  // setting the region homes the cursor
}

// The rows the usual scrolling region covers on the terminal as it is now.
int regionBottom() {
  int bottom = terminal.rows - 1;
  return bottom < terminal.shownRows ? bottom : terminal.shownRows;
}

int shownWidth() {
  return terminal.columns < terminal.shownColumns ? terminal.columns : terminal.shownColumns;
}

uint8_t& cellAt(int row, int column) {
  return terminal.cells[size_t((row - 1) * terminal.columns + (column - 1))];
}

void putGlyph(uint8_t character) {
  char glyph[8];
  terminal.output.append(glyph, glyphBytes(character, glyph));
}

// Draws one cell of the model where the terminal shows it.
void drawCell(int row, int column) {
  if (row > terminal.shownRows || column > terminal.shownColumns) return;
  if (terminal.strings.lastCellScrolls && row == terminal.shownRows &&
      column == terminal.shownColumns) {
    return;  // writing there would scroll the whole terminal
  }
  moveTo(row, column);
  setColours();
  putGlyph(cellAt(row, column));
  ++terminal.outputColumn;
  if (terminal.outputColumn > terminal.shownColumns) terminal.outputRow = 0;
}

// A row of the model's blanks, erased in the run's colours.
void eraseRow(int row) {
  if (row > terminal.shownRows) return;
  setColours();
  if (terminal.strings.backgroundErase && !terminal.strings.eraseLine.empty()) {
    moveTo(row, 1);
    terminal.output += terminal.strings.eraseLine;
    return;
  }
  for (int column = 1; column <= shownWidth(); ++column)
    drawCell(row, column);
}

void placeCursor() {
  int row = terminal.modelRow < terminal.shownRows ? terminal.modelRow : terminal.shownRows;
  int column =
      terminal.modelColumn < terminal.shownColumns ? terminal.modelColumn : terminal.shownColumns;
  moveTo(row, column);
}

// The whole model again, clipped to the terminal's size now.
void redraw() {
  const Strings& s = terminal.strings;
  terminal.output += s.hideCursor;
  setScrollRegion(1, regionBottom());
  terminal.output += s.resetColours;
  terminal.coloursSet = false;
  terminal.outputRow = 0;
  moveTo(1, 1);
  terminal.output += s.eraseBelow;  // also what lies beyond the model
  int lastRow = terminal.rows < terminal.shownRows ? terminal.rows : terminal.shownRows;
  for (int row = 1; row <= lastRow; ++row) {
    for (int column = 1; column <= shownWidth(); ++column)
      drawCell(row, column);
  }
  placeCursor();
  if (terminal.cursorVisible) terminal.output += s.showCursor;
}

// --- Plain lines, for a terminal without cursor addressing ---

// Where the terminal's cursor stands, in the model's rows and columns.
int plainRow = 0;
int plainColumn = 1;

// The last column was written on a terminal with automatic margins: it
// stands at the start of the next row, or goes there at the next glyph
// (xenl). A glyph takes both kinds there, where a line end would give one
// of them an empty row.
bool plainWrapPending() {
  return terminal.strings.autoMargins && plainColumn > terminal.columns;
}

void plainMoveTo(int row, int column) {
  if (row > plainRow && plainWrapPending()) {
    ++plainRow;
    putGlyph(cellAt(plainRow, 1));
    plainColumn = 2;
  }
  if (row > plainRow) {
    for (int n = row - plainRow; n > 0 && n <= terminal.rows; --n)
      terminal.output += "\r\n";
    plainRow = row;
    plainColumn = 1;
  }
  if (row < plainRow) return;  // a plain terminal cannot go up
  while (plainColumn > column) {
    terminal.output += '\b';
    --plainColumn;
  }
  while (plainColumn < column && plainColumn <= terminal.columns) {
    putGlyph(cellAt(row, plainColumn));
    ++plainColumn;
  }
}

void plainWriteCell(int row, int column) {
  if (row == plainRow + 1 && column == 1 && plainWrapPending()) {
    ++plainRow;
    plainColumn = 1;
  } else {
    plainMoveTo(row, column);
  }
  if (row != plainRow || column != plainColumn) return;
  putGlyph(cellAt(row, column));
  ++plainColumn;
}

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
  // Ctrl-C and Ctrl-Z are plain keys; Ctrl-\ keeps its SIGQUIT, the way out
  // of an input that never ends.
  raw.c_cc[VINTR] = _POSIX_VDISABLE;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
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
    long left = 100 - host::millisecondsSince(start);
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

// --- What a signal handler writes ---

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
  int row = terminal.modelRow < terminal.shownRows ? terminal.modelRow : terminal.shownRows;
  int column =
      terminal.modelColumn < terminal.shownColumns ? terminal.modelColumn : terminal.shownColumns;
  std::string bytes = terminfoFormat(terminal.strings.cursorAddress, row - 1, column - 1);
  if (bytes.size() > sizeof cursorBytes[0]) return;
  int next = 1 - cursorBuffer;
  std::memcpy(cursorBytes[next], bytes.data(), bytes.size());
  cursorLength[next] = sig_atomic_t(bytes.size());
  cursorBuffer = next;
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

  std::setlocale(LC_CTYPE, "");
  setGlyphCharacterSet(nl_langinfo(CODESET));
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
  plainRow = size.cursorRow;
  plainColumn = 1;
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

void redrawAfterResize() {
  if (terminal.screenFd < 0 || terminal.strings.plain || needsRestore == 0) return;
  readShownSize();
  prepareRestoreBytes();
  prepareCursorBytes();
  redraw();
  flushScreen();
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
  readShownSize();
  prepareRestoreBytes();
  prepareCursorBytes();
  redraw();
  flushScreen();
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

void restoreTerminal() {
  restoredBySignal = 0;
  if (!needsRestore) return;
  if (terminal.screenFd >= 0 && !terminal.strings.plain) {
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
  host::cellAt(row, column) = character;
  if (terminal.strings.plain) {
    host::plainWriteCell(row, column);
  } else {
    host::drawCell(row, column);
  }
  if (terminal.output.size() > 8192) host::flushScreen();
}

void scrollUp(uint16_t top, uint16_t bottom, uint8_t) {
  using host::terminal;
  if (terminal.screenFd < 0 || top < 1 || bottom > terminal.rows || top > bottom) return;
  size_t width = size_t(terminal.columns);
  uint8_t* first = &host::cellAt(top, 1);
  std::memmove(first, first + width, width * size_t(bottom - top));
  std::memset(&host::cellAt(bottom, 1), ' ', width);
  if (terminal.strings.plain) {
    if (host::plainRow > top) --host::plainRow;
    return;
  }
  bool usualRegion = top == 1 && bottom == terminal.rows - 1;
  if (terminal.strings.scrollRegion.empty() || bottom > terminal.shownRows) {
    // The terminal cannot scroll these rows alone, or shows them cut: they
    // are drawn again.
    for (int row = top; row <= bottom; ++row) {
      for (int column = 1; column <= host::shownWidth(); ++column)
        host::drawCell(row, column);
    }
    return;
  }
  host::setColours();
  if (!usualRegion) host::setScrollRegion(top, bottom);
  host::moveTo(bottom, 1);
  terminal.output += terminal.strings.index;
  // The new row gets the run's colours, whatever the terminal fills with.
  terminal.outputRow = 0;
  host::eraseRow(bottom);
  if (!usualRegion) host::setScrollRegion(1, host::regionBottom());
}

void clearRows(uint16_t top, uint16_t bottom, uint8_t) {
  using host::terminal;
  if (terminal.screenFd < 0 || top < 1 || top > bottom) return;
  if (bottom > terminal.rows) bottom = uint16_t(terminal.rows);
  std::memset(&host::cellAt(top, 1), ' ', size_t(terminal.columns) * size_t(bottom - top + 1));
  if (terminal.strings.plain) {
    // A plain terminal keeps what it showed; the next text starts a line.
    if (top == 1 && bottom == terminal.rows) {
      if (host::plainWrapPending()) {
        terminal.output += " \r";
      } else if (host::plainColumn != 1) {
        terminal.output += "\r\n";
      }
      host::plainRow = 1;
      host::plainColumn = 1;
    }
    return;
  }
  host::setColours();
  if (top == 1 && bottom == terminal.rows && terminal.strings.backgroundErase &&
      !terminal.strings.eraseBelow.empty()) {
    host::moveTo(1, 1);
    terminal.output += terminal.strings.eraseBelow;
    return;
  }
  for (int row = top; row <= bottom; ++row)
    host::eraseRow(row);
}

void setCursor(uint16_t row, uint16_t column) {
  using host::terminal;
  terminal.modelRow = row;
  terminal.modelColumn = column;
  if (terminal.screenFd < 0) return;
  host::prepareCursorBytes();
  if (terminal.strings.plain) {
    if (row >= 1 && row <= terminal.rows) host::plainMoveTo(row, column);
  } else {
    host::placeCursor();
  }
  host::flushScreen();
}

void showCursor(bool visible) {
  using host::terminal;
  terminal.cursorVisible = visible;
  if (terminal.screenFd < 0) return;
  terminal.output += visible ? terminal.strings.showCursor : terminal.strings.hideCursor;
}

void beep() {
  if (host::terminal.screenFd < 0) return;
  host::terminal.output += host::terminal.strings.bell;
}

void restoreCursorShape() {
  host::restoreTerminal();
}

}  // namespace platform
