// The BIOS video services over a screen of cells that the page draws: code
// page 437 characters with their attributes, and the cursor. The page is a
// fresh screen: blank, the cursor at its top left.
#include "platform/web/web_screen.h"

#include <cstdint>

#include "platform/seam/services.h"
#include "platform/shared/glyphs/cp437.h"
#include "platform/web/page_bridge.h"

namespace {

constexpr uint16_t columns = 80;
constexpr uint16_t rows = 25;
constexpr uint8_t startAttribute = 0x07;

// Cells lie row after row, the attribute in the high byte and the character in the low one.
struct Screen {
  uint16_t cells[rows * columns];
  uint16_t glyphs[rows * columns];  // each cell's character as Unicode, kept by put
  uint16_t cursorRow;
  uint16_t cursorColumn;
  bool cursorVisible;
};

Screen screen = {};
// Set by the first start, so that later calls leave the drawn screen alone.
bool started = false;

uint16_t blank(uint8_t attribute) {
  return uint16_t(attribute << 8 | ' ');
}

// Rows and columns count from 1, so row 2, column 1 is index 80. Nothing is checked here; callers
// keep both in range.
uint16_t cellAt(uint16_t row, uint16_t column) {
  return screen.cells[(row - 1) * columns + (column - 1)];
}

// Cells are changed only through here, which keeps glyphs in step with cells.
void put(uint16_t row, uint16_t column, uint16_t cell) {
  unsigned i = unsigned((row - 1) * columns + (column - 1));
  screen.cells[i] = cell;
  screen.glyphs[i] = platform::glyphs::codePoint(uint8_t(cell));
}

void fillRow(uint16_t row, uint8_t attribute) {
  for (uint16_t column = 1; column <= columns; ++column)
    put(row, column, blank(attribute));
}

// Each service that touches the screen calls this first; a first start after a change would blank
// it.
void start() {
  if (started) return;
  started = true;
  for (uint16_t row = 1; row <= rows; ++row)
    fillRow(row, startAttribute);
  screen.cursorRow = 1;
  screen.cursorColumn = 1;
  screen.cursorVisible = true;
}

void show(bool urgent) {
  platform::web::showScreen(screen.cells, screen.glyphs, rows, columns, screen.cursorRow,
                            screen.cursorColumn, screen.cursorVisible, urgent);
}

}  // namespace

namespace platform::web {

void showScreenNow() {
  start();
  show(true);
}

}  // namespace platform::web

namespace platform {

VideoState videoState() {
  start();
  show(true);
  return {columns, rows, screen.cursorRow, screen.cursorColumn};
}

void writeCell(uint16_t row, uint16_t column, uint8_t character, uint8_t attribute) {
  // A cell off the screen is dropped, while setCursor moves such a position to the nearest edge.
  if (row < 1 || row > rows || column < 1 || column > columns) return;
  start();
  // An A (0x41) with attribute 0x07 is stored as 0x0741.
  put(row, column, uint16_t(attribute << 8 | character));
  show(false);
}

void scrollUp(uint16_t top, uint16_t bottom, uint8_t attribute) {
  if (top < 1 || top > bottom || bottom > rows) return;
  start();
  // Going downwards, each row is read before it is overwritten; upwards, the bottom row would be
  // copied into all of them. With top equal to bottom nothing moves and the row is only blanked.
  for (uint16_t row = top; row < bottom; ++row) {
    for (uint16_t column = 1; column <= columns; ++column)
      put(row, column, cellAt(uint16_t(row + 1), column));
  }
  fillRow(bottom, attribute);
  show(false);
}

void clearRows(uint16_t top, uint16_t bottom, uint8_t attribute) {
  start();
  // Rows outside the screen are skipped: 0 to 30 clears 1 to 25, and a top below bottom's row
  // clears nothing.
  for (uint16_t row = top < 1 ? 1 : top; row <= bottom && row <= rows; ++row)
    fillRow(row, attribute);
  show(false);
}

void setCursor(uint16_t row, uint16_t column) {
  start();
  screen.cursorRow = row < 1 ? 1 : row > rows ? rows : row;
  screen.cursorColumn = column < 1 ? 1 : column > columns ? columns : column;
  show(false);
}

void showCursor(bool visible) {
  start();
  screen.cursorVisible = visible;
  show(false);
}

void beep() {
  platform::web::beep();
}

void restoreCursorShape() {
  start();
  // The model holds no cursor shape, only whether it shows, so restoring means making it visible.
  screen.cursorVisible = true;
  show(true);
}

}  // namespace platform
