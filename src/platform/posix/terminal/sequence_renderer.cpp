#include "platform/posix/terminal/sequence_renderer.h"

#include "platform/posix/terminal/terminal_state.h"
#include "platform/posix/terminal/terminfo.h"

namespace platform::posix {

namespace {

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

int shownWidth() {
  return terminal.columns < terminal.shownColumns ? terminal.columns : terminal.shownColumns;
}

}  // namespace

void setScrollRegion(int top, int bottom) {
  if (terminal.strings.scrollRegion.empty()) return;
  terminal.output += terminfoFormat(terminal.strings.scrollRegion, top - 1, bottom - 1);
  terminal.outputRow = 0;  // setting the region homes the cursor
}

int regionBottom() {
  int bottom = shownRowOf(terminal.rows - 1);
  return bottom < terminal.shownRows ? bottom : terminal.shownRows;
}

bool followCursor() {
  int top = terminal.modelRow - terminal.shownRows + 1;
  if (top < 1) top = 1;
  if (top == terminal.viewTop) return false;
  terminal.viewTop = top;
  return true;
}

// Draws one cell of the model where the terminal shows it.
void drawCell(int row, int column) {
  int shown = shownRowOf(row);
  if (shown < 1 || shown > terminal.shownRows || column > terminal.shownColumns) return;
  if (terminal.strings.lastCellScrolls && shown == terminal.shownRows &&
      column == terminal.shownColumns) {
    return;  // writing there would scroll the whole terminal
  }
  moveTo(shown, column);
  setColours();
  putGlyph(cellAt(row, column));
  ++terminal.outputColumn;
  if (terminal.outputColumn > terminal.shownColumns) terminal.outputRow = 0;
}

namespace {

// A row of the model's blanks, erased in the run's colours.
void eraseRow(int row) {
  int shown = shownRowOf(row);
  if (shown < 1 || shown > terminal.shownRows) return;
  setColours();
  if (terminal.strings.backgroundErase && !terminal.strings.eraseLine.empty()) {
    moveTo(shown, 1);
    terminal.output += terminal.strings.eraseLine;
    return;
  }
  for (int column = 1; column <= shownWidth(); ++column)
    drawCell(row, column);
}

}  // namespace

void placeCursor() {
  moveTo(shownCursorRow(), shownCursorColumn());
}

void redraw() {
  const Strings& s = terminal.strings;
  terminal.output += s.hideCursor;
  setScrollRegion(1, regionBottom());
  terminal.output += s.resetColours;
  terminal.coloursSet = false;
  terminal.outputRow = 0;
  moveTo(1, 1);
  terminal.output += s.eraseBelow;  // also what lies beyond the model
  int lastRow = terminal.viewTop + terminal.shownRows - 1;
  if (lastRow > terminal.rows) lastRow = terminal.rows;
  for (int row = terminal.viewTop; row <= lastRow; ++row) {
    for (int column = 1; column <= shownWidth(); ++column)
      drawCell(row, column);
  }
  placeCursor();
  if (terminal.cursorVisible) terminal.output += s.showCursor;
}

void scrollRowsUp(int top, int bottom) {
  bool usualRegion = top == 1 && bottom == terminal.rows - 1;
  if (terminal.strings.scrollRegion.empty() || bottom > terminal.shownRows ||
      terminal.viewTop != 1) {
    // The terminal cannot scroll these rows alone, or shows them cut or
    // moved: they are drawn again.
    for (int row = top; row <= bottom; ++row) {
      for (int column = 1; column <= shownWidth(); ++column)
        drawCell(row, column);
    }
    return;
  }
  setColours();
  if (!usualRegion) setScrollRegion(top, bottom);
  moveTo(bottom, 1);
  terminal.output += terminal.strings.index;
  // The new row gets the run's colours, whatever the terminal fills with.
  terminal.outputRow = 0;
  eraseRow(bottom);
  if (!usualRegion) setScrollRegion(1, regionBottom());
}

void eraseRows(int top, int bottom) {
  setColours();
  if (top == 1 && bottom == terminal.rows && terminal.strings.backgroundErase &&
      !terminal.strings.eraseBelow.empty()) {
    moveTo(1, 1);
    terminal.output += terminal.strings.eraseBelow;
    return;
  }
  for (int row = top; row <= bottom; ++row)
    eraseRow(row);
}

void scrollAway(int usedRows) {
  const Strings& s = terminal.strings;
  int shown = shownRowOf(usedRows);
  if (shown > terminal.shownRows) shown = terminal.shownRows;
  if (shown < 1 || s.scrollRegion.empty()) return;
  // Only a scroll of the whole terminal keeps what leaves its top; the rows
  // scrolled in take the terminal's own colours until they are erased.
  setScrollRegion(1, terminal.shownRows);
  terminal.output += s.resetColours;
  terminal.coloursSet = false;
  moveTo(terminal.shownRows, 1);
  for (int i = 0; i < shown; ++i)
    terminal.output += s.index;
  setScrollRegion(1, regionBottom());
}

void eraseBlankEndInDefaultColours() {
  const Strings& s = terminal.strings;
  // Without run colours every erase already gave the terminal's own.
  if (s.runColours.empty() || s.eraseBelow.empty()) return;
  for (uint8_t cell : terminal.cells) {
    if (cell != ' ') return;
  }
  terminal.output += s.resetColours;
  terminal.coloursSet = false;
  terminal.outputRow = 0;
  moveTo(1, 1);
  terminal.output += s.eraseBelow;
}

}  // namespace platform::posix
