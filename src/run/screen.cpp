/*
 * Puts text either on the text screen or on a redirected standard output, as stdoutIsConsole tells
 * at each write. The print functions meet in printBytes, which breaks the line first if the text
 * would not fit, then passes the bytes on and ends the line if asked. On the screen the model is
 * updated byte by byte and the display's cursor follows once at the end; redirected output keeps
 * just a column count. startConsole replaces the default 80 by 25 model, so it belongs before any
 * printing.
 */
#include "run/screen.h"

#include "base/process_values.h"
#include "platform/seam/services.h"
#include "run/keyboard.h"

ScreenModel screen = {80, 25, 1, 1};

namespace {

// Characters written to a redirected standard output since its last line end.
uint16_t redirectedColumn = 0;

// Scrolling by one is enough because callers move down one row at a time. With 25 rows, reaching
// row 25 scrolls and returns to 24.
void scrollIfPastLastRow() {
  if (screen.row > lastPrintRow()) {
    platform::scrollUp(1, lastPrintRow(), textAttribute);
    screen.row = lastPrintRow();
  }
}

void screenTab() {
  // Writes at least one blank: column 1 goes to 9, and column 9 to 17.
  do {
    screenPutGlyph(' ');
  } while ((screen.column - 1) % 8 != 0);
}

// Counts the pending-wrap column as the last one, so 81 on an 80-column screen gives 80.
uint16_t boundedColumn() {
  return screen.column > screen.width ? screen.width : screen.column;
}

// A printed character on the screen: control codes act, others show as glyphs.
void screenPrintCharacter(uint8_t c) {
  switch (c) {
    case control::bell:
      platform::beep();
      break;
    case control::tab:
      screenTab();
      break;
    // Either byte is a full line end here, so a CR LF pair moves down two rows.
    case control::lineFeed:
    case control::carriageReturn:
      screenLineEnd();
      break;
    case control::cursorHome:
      screen.row = 1;
      screen.column = 1;
      break;
    case control::formFeed:
      clearScreen();
      break;
    case control::cursorRight:
      if (boundedColumn() < screen.width) screen.column = uint16_t(boundedColumn() + 1);
      break;
    case control::cursorLeft:
      if (boundedColumn() > 1) screen.column = uint16_t(boundedColumn() - 1);
      break;
    case control::cursorUp:
      if (screen.row > 1) --screen.row;
      break;
    case control::cursorDown:
      if (screen.row < lastPrintRow()) ++screen.row;
      break;
    default:
      screenPutGlyph(c);
      break;
  }
}

// Ends the line first when the text does not fit in what is left of the row.
void applyFitRule(uint16_t length) {
  if (length == 0) return;
  if (stdoutIsConsole) {
    // At column 71 of 80, ten cells are left: 10 characters stay, 11 start a new row. At column 1
    // a break would gain nothing, so long text simply wraps.
    if (screen.column != 1 && length > screen.width - (screen.column - 1)) screenLineEnd();
  } else {
    // Redirected lines are not wrapped, so the column can pass the width; the signed difference
    // then goes negative and still forces a break.
    if (redirectedColumn != 0 && int(length) > int(screen.width) - int(redirectedColumn)) {
      writeRedirectedLineEnd();
    }
  }
}

}  // namespace

void outputBytes(const uint8_t* bytes, uint16_t length) {
  for (uint16_t i = 0; i < length; ++i) {
    if (stdoutIsConsole) {
      screenPrintCharacter(bytes[i]);
    } else {
      writeRedirectedByte(bytes[i]);
    }
  }
  if (stdoutIsConsole) screenPlaceCursor();
}

void outputLineEnd() {
  if (stdoutIsConsole) {
    screenLineEnd();
    screenPlaceCursor();
  } else {
    writeRedirectedLineEnd();
  }
}

namespace {

void printBytes(const uint8_t* bytes, uint16_t length, bool endLine) {
  applyFitRule(length);
  outputBytes(bytes, length);
  if (endLine) outputLineEnd();
}

const uint8_t* bytesOf(std::string_view text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

}  // namespace

void screenLineEnd() {
  screen.column = 1;
  ++screen.row;
  scrollIfPastLastRow();
}

void screenPutGlyph(uint8_t character) {
  // Wrapping waits for the next glyph, so a full 80-character row followed by a line end uses one
  // row, not two.
  if (screen.column > screen.width) screenLineEnd();
  platform::writeCell(screen.row, screen.column, character, textAttribute);
  ++screen.column;
}

void screenPlaceCursor() {
  platform::setCursor(screen.row, boundedColumn());
}

void writeRedirectedByte(uint8_t byte) {
  if (byte == control::carriageReturn || byte == control::lineFeed) {
    writeRedirectedLineEnd();
    return;
  }
  platform::writeStandardOutput(byte);
  ++redirectedColumn;
}

void writeRedirectedLineEnd() {
  platform::writeStandardOutput(control::carriageReturn);
  platform::writeStandardOutput(control::lineFeed);
  redirectedColumn = 0;
}

void startConsole() {
  platform::VideoState video = platform::videoState();
  screen.width = video.columns == 0 ? 80 : video.columns;
  screen.rows = video.rows < 2 ? 25 : video.rows;
  screen.row = video.cursorRow;
  // The size must be set before this, as lastPrintRow reads it. A cursor on the bottom row is
  // pulled up one.
  if (screen.row < 1) screen.row = 1;
  if (screen.row > lastPrintRow()) screen.row = lastPrintRow();
  screen.column = video.cursorColumn;
  if (screen.column < 1) screen.column = 1;
  if (screen.column > screen.width) screen.column = screen.width;
  redirectedColumn = 0;
  resetKeyboard();
  platform::showCursor(false);
}

void clearScreen() {
  platform::clearRows(1, screen.rows, textAttribute);
  screen.row = 1;
  screen.column = 1;
  screenPlaceCursor();
}

void printLine(std::string_view text) {
  printBytes(bytesOf(text), uint16_t(text.size()), true);
}
void printLine(const Text& text) {
  printBytes(text.bytes, text.length, true);
}
void printText(std::string_view text) {
  printBytes(bytesOf(text), uint16_t(text.size()), false);
}
void printText(const Text& text) {
  printBytes(text.bytes, text.length, false);
}

void writeConsoleByte(uint8_t byte) {
  if (!stdoutIsConsole) {
    // CR and LF pass through singly here, whereas writeRedirectedByte turns either into a CR LF
    // pair.
    if (byte == control::carriageReturn || byte == control::lineFeed) {
      platform::writeStandardOutput(byte);
      redirectedColumn = 0;
    } else {
      platform::writeStandardOutput(byte);
      ++redirectedColumn;
    }
    return;
  }
  // As a teletype: CR to column 1, LF one row down, BEL a beep.
  switch (byte) {
    case control::bell:
      platform::beep();
      break;
    case control::carriageReturn:
      screen.column = 1;
      break;
    case control::lineFeed:
      ++screen.row;
      scrollIfPastLastRow();
      break;
    default:
      screenPutGlyph(byte);
      break;
  }
  screenPlaceCursor();
}
