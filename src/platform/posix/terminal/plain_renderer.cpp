#include "platform/posix/terminal/plain_renderer.h"

#include "platform/posix/terminal/terminal_state.h"

namespace platform::posix {

namespace {

PlainCursor& cursor = terminal.plainCursor;

// The last column was written on a terminal with automatic margins: it
// stands at the start of the next row, or goes there at the next glyph
// (xenl). A glyph takes both kinds there, where a line end would give one
// of them an empty row.
bool plainWrapPending() {
  return terminal.strings.autoMargins && cursor.column > terminal.columns;
}

}  // namespace

void plainMoveTo(int row, int column) {
  if (row > cursor.row && plainWrapPending()) {
    ++cursor.row;
    putGlyph(cellAt(cursor.row, 1));
    cursor.column = 2;
  }
  if (row > cursor.row) {
    for (int n = row - cursor.row; n > 0 && n <= terminal.rows; --n)
      terminal.output += "\r\n";
    cursor.row = row;
    cursor.column = 1;
  }
  if (row < cursor.row) return;  // a plain terminal cannot go up
  while (cursor.column > column) {
    terminal.output += '\b';
    --cursor.column;
  }
  while (cursor.column < column && cursor.column <= terminal.columns) {
    putGlyph(cellAt(row, cursor.column));
    ++cursor.column;
  }
}

void plainWriteCell(int row, int column) {
  if (row == cursor.row + 1 && column == 1 && plainWrapPending()) {
    ++cursor.row;
    cursor.column = 1;
  } else {
    plainMoveTo(row, column);
  }
  if (row != cursor.row || column != cursor.column) return;
  putGlyph(cellAt(row, column));
  ++cursor.column;
}

void plainScrollUp(int top) {
  if (cursor.row > top) --cursor.row;
}

void plainClearRows(int top, int bottom) {
  if (top != 1 || bottom != terminal.rows) return;
  if (plainWrapPending()) {
    terminal.output += " \r";
  } else if (cursor.column != 1) {
    terminal.output += "\r\n";
  }
  cursor.row = 1;
  cursor.column = 1;
}

}  // namespace platform::posix
