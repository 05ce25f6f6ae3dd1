#include "run/line_editor.h"

#include <cstring>

#include "base/process_values.h"
#include "base/stops.h"
#include "platform/seam/services.h"
#include "run/field_rules.h"
#include "run/keyboard.h"
#include "run/screen.h"

namespace {

constexpr std::string_view redoFromStartText = "Redo from start";

struct TypedLine {
  Text text;
  uint16_t cursor;
  bool insert;
  // Whether the line shows on the screen: not when both standard input and
  // output are redirected.
  bool shown;
  // The screen cell of the line's first character; the row moves up when
  // the line scrolls the screen.
  int startRow;
  uint16_t startColumn;
};

TypedLine line;

void cellOf(uint16_t index, int& row, uint16_t& column) {
  uint32_t linear = uint32_t(line.startColumn - 1) + index;
  row = line.startRow + int(linear / screen.width);
  column = uint16_t(linear % screen.width + 1);
}

// Scrolls the screen until the cell of index is on a printing row.
void keepVisible(uint16_t index) {
  int row;
  uint16_t column;
  cellOf(index, row, column);
  while (row > lastPrintRow()) {
    if (line.shown) platform::scrollUp(1, lastPrintRow(), textAttribute);
    --line.startRow;
    --row;
  }
}

// Redraws the line from index on, blanking up to the old length.
void redrawFrom(uint16_t from, uint16_t oldLength) {
  if (!line.shown) return;
  uint16_t end = line.text.length > oldLength ? line.text.length : oldLength;
  if (end > 0) keepVisible(uint16_t(end - 1));
  for (uint16_t i = from; i < end; ++i) {
    int row;
    uint16_t column;
    cellOf(i, row, column);
    if (row < 1) continue;
    uint8_t c = i < line.text.length ? line.text.bytes[i] : uint8_t(' ');
    platform::writeCell(uint16_t(row), column, c, textAttribute);
  }
}

void placeCursor() {
  if (!line.shown) return;
  keepVisible(line.cursor);
  int row;
  uint16_t column;
  cellOf(line.cursor, row, column);
  platform::setCursor(uint16_t(row < 1 ? 1 : row), column);
}

// Enters a character at the cursor; false (with a beep) when the line is full.
bool typeCharacter(uint8_t c) {
  Text& text = line.text;
  if (line.insert || line.cursor == text.length) {
    if (text.length >= textCapacity) {
      platform::beep();
      return false;
    }
    std::memmove(text.bytes + line.cursor + 1, text.bytes + line.cursor, text.length - line.cursor);
    ++text.length;
  }
  text.bytes[line.cursor] = c;
  redrawFrom(line.cursor, text.length);
  ++line.cursor;
  return true;
}

void deleteAt(uint16_t index) {
  Text& text = line.text;
  uint16_t oldLength = text.length;
  std::memmove(text.bytes + index, text.bytes + index + 1, text.length - index - 1);
  --text.length;
  redrawFrom(index, oldLength);
}

void cutFrom(uint16_t index) {
  uint16_t oldLength = line.text.length;
  line.text.length = index;
  redrawFrom(index, oldLength);
  line.cursor = index;
}

bool isWordCharacter(uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void wordLeft() {
  uint16_t i = line.cursor;
  while (i > 0 && !isWordCharacter(line.text.bytes[i - 1]))
    --i;
  while (i > 0 && isWordCharacter(line.text.bytes[i - 1]))
    --i;
  line.cursor = i;
}

void wordRight() {
  uint16_t i = line.cursor;
  while (i < line.text.length && isWordCharacter(line.text.bytes[i]))
    ++i;
  while (i < line.text.length && !isWordCharacter(line.text.bytes[i]))
    ++i;
  line.cursor = i;
}

void tabToStop() {
  do {
    if (!typeCharacter(' ')) return;
  } while (line.cursor % 8 != 0);
}

// Leaves the screen model's cursor behind the typed text.
void cursorAfterText() {
  uint16_t length = line.text.length;
  int row;
  uint16_t column;
  if (length > 0 && (line.startColumn - 1 + length) % screen.width == 0) {
    cellOf(uint16_t(length - 1), row, column);
    column = uint16_t(screen.width + 1);
  } else {
    cellOf(length, row, column);
  }
  screen.row = uint16_t(row < 1 ? 1 : row);
  screen.column = column;
}

[[noreturn]] void breakWhileTyping() {
  platform::showCursor(false);
  cursorAfterText();
  // A line that is not shown has no cursor on the screen to place.
  if (line.shown) screenPlaceCursor();
  breakStop();
}

void extendedKey(uint8_t scanCode) {
  switch (scanCode) {
    case scan::left:
      if (line.cursor > 0) --line.cursor;
      break;
    case scan::right:
      if (line.cursor < line.text.length) {
        ++line.cursor;
      } else {
        typeCharacter(' ');
      }
      break;
    case scan::home:
      line.cursor = 0;
      break;
    case scan::end:
      line.cursor = line.text.length;
      break;
    case scan::insert:
      line.insert = !line.insert;
      break;
    case scan::del:
      if (line.cursor < line.text.length) deleteAt(line.cursor);
      break;
    case scan::ctrlLeft:
      wordLeft();
      break;
    case scan::ctrlRight:
      wordRight();
      break;
    case scan::ctrlEnd:
      cutFrom(line.cursor);
      break;
    default:
      platform::beep();
      break;
  }
}

// One keystroke; true when it ends the line.
bool editKey(const Keystroke& key) {
  switch (classifyKey(key)) {
    case KeyClass::FunctionKey:
      return false;
    case KeyClass::ExtendedKey:
      extendedKey(key.scan);
      return false;
    case KeyClass::Other:
      if (isCtrlBreak(key)) breakWhileTyping();
      return false;
    case KeyClass::Character:
      break;
  }
  switch (key.character) {
    case control::carriageReturn:
      return true;
    case control::ctrlC:
      breakWhileTyping();
    case control::backspace:
      if (line.cursor > 0) {
        --line.cursor;
        deleteAt(line.cursor);
      }
      return false;
    case control::escape:
      cutFrom(0);
      return false;
    case control::tab:
      tabToStop();
      return false;
    default:
      typeCharacter(key.character);
      return false;
  }
}

// Lets the user type one line, starting at the screen model's cursor.
void editLine() {
  clearText(line.text);
  line.cursor = 0;
  line.insert = false;
  line.shown = stdinIsConsole || stdoutIsConsole;
  if (line.shown && screen.column > screen.width) screenLineEnd();
  line.startRow = screen.row;
  line.startColumn = screen.column;
  if (line.shown) platform::showCursor(true);
  for (;;) {
    placeCursor();
    Keystroke key;
    if (!readLineKey(key)) {
      platform::showCursor(false);
      cursorAfterText();
      raiseError(RunErrorCode::InputPastEndOfFile);
    }
    if (editKey(key)) break;
  }
  platform::showCursor(false);
  cursorAfterText();
  if (!stdoutIsConsole) {
    // The typed line goes to standard output too; the screen ends its row.
    for (uint16_t i = 0; i < line.text.length; ++i)
      writeRedirectedByte(line.text.bytes[i]);
    if (line.shown) screenLineEnd();
  }
  if (line.shown) screenPlaceCursor();
}

void printUnchanged(std::string_view text) {
  outputBytes(reinterpret_cast<const uint8_t*>(text.data()), uint16_t(text.size()));
}

}  // namespace

void askText(std::string_view prompt, Text& field) {
  for (;;) {
    printUnchanged(prompt);
    editLine();
    outputLineEnd();
    if (takeField(line.text, field) == FieldResult::Taken) return;
    outputLineEnd();
    printUnchanged(redoFromStartText);
    outputLineEnd();
  }
}
