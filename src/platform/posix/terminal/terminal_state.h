// The state of the host terminal that its parts share: the strings it is
// drawn with, the copy of the model's cells, the output gathered for it, and
// where its cursor stands.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::posix {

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

// Where a plain terminal's cursor stands, in the model's rows and columns.
struct PlainCursor {
  int row = 0;
  int column = 1;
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
  // The model's row on the terminal's first: 1 unless the terminal has fewer
  // rows than the cursor's, when the rows that end with the cursor's show.
  int viewTop = 1;
  bool cursorVisible = true;
  std::string output;
  int outputRow = 0;  // where the terminal's cursor stands; 0 when unknown
  int outputColumn = 0;
  bool coloursSet = false;
  PlainCursor plainCursor;  // on a terminal without cursor addressing
  std::vector<uint8_t> earlyKeyBytes;
};

extern Terminal terminal;

// Writes every byte to fd, again after an interruption; async-signal-safe.
void writeAll(int fd, const char* bytes, size_t count);

inline uint8_t& cellAt(int row, int column) {
  return terminal.cells[size_t((row - 1) * terminal.columns + (column - 1))];
}

// The terminal's row where a model row shows (outside 1 to shownRows: not
// shown).
inline int shownRowOf(int modelRow) {
  return modelRow - terminal.viewTop + 1;
}

// The model's cursor, clipped to the terminal's size now.
inline int shownCursorRow() {
  int row = shownRowOf(terminal.modelRow);
  if (row < 1) return 1;
  return row < terminal.shownRows ? row : terminal.shownRows;
}

inline int shownCursorColumn() {
  return terminal.modelColumn < terminal.shownColumns ? terminal.modelColumn
                                                      : terminal.shownColumns;
}

// Adds the glyph of a character to the output.
void putGlyph(uint8_t character);

}  // namespace platform::posix
