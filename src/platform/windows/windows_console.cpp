// Drawing the screen model in the console buffer: cells written with their
// code page 437 glyphs as Unicode, light grey on black, in the window that
// was visible at start.
#include "platform/windows/windows_console.h"

#include "platform/seam/services.h"
#include "platform/shared/glyphs/cp437.h"
#include "platform/windows/windows_handles.h"

namespace platform::windows {

namespace {

// A null screen or keyboard means that side is no console, and drawing then does nothing. left and
// top are the window's corner in the buffer, which the model's rows and columns, counted from 1,
// are added to. The volatile counters are changed with interlocked calls.
struct Console {
  bool started;
  HANDLE screen;
  HANDLE keyboard;
  HANDLE breaks;
  SHORT left;
  SHORT top;
  uint16_t columns;
  uint16_t rows;
  CONSOLE_CURSOR_INFO savedCursor;
  bool haveCursor;
  DWORD savedInputMode;
  bool inputModeSet;
  volatile LONG needsRestore;
  volatile LONG ctrlCCount;
  volatile LONG breakCount;
  COORD cursor;  // the model's cursor, in buffer coordinates
};

Console console = {};

// Finds the console handles and saves the settings restoreConsole puts back. It works only once,
// so after a restore the input mode is not set again.
void startConsole() {
  if (console.started) return;
  console.started = true;
  console.columns = 80;
  console.rows = 25;
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (isConsoleHandle(input)) console.keyboard = input;
  if (isConsoleHandle(output)) {
    console.screen = output;
  } else if (console.keyboard != nullptr) {
    // Standard output is redirected but the keyboard is a console: the screen is opened by name,
    // so drawing still reaches the window and not the redirected output.
    HANDLE opened =
        CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (opened != INVALID_HANDLE_VALUE) console.screen = opened;
  }
  if (console.keyboard != nullptr && GetConsoleMode(console.keyboard, &console.savedInputMode)) {
    // No line input, no echo, no processed input: Ctrl-C is the key 3.
    // Ctrl-Break still comes as a signal.
    if (SetConsoleMode(console.keyboard, 0)) console.inputModeSet = true;
  }
  if (console.screen != nullptr) {
    console.haveCursor = GetConsoleCursorInfo(console.screen, &console.savedCursor);
  }
  // Set last, once the saved values are in place for restoreConsole to use.
  console.needsRestore = 1;
}

// With the window's top at buffer row 100, model row 11 is buffer row 110.
COORD cellAt(uint16_t row, uint16_t column) {
  return {SHORT(console.left + column - 1), SHORT(console.top + row - 1)};
}

bool onScreen(uint16_t row, uint16_t column) {
  return console.screen != nullptr && row >= 1 && row <= console.rows && column >= 1 &&
         column <= console.columns;
}

CHAR_INFO blankCell(uint8_t attribute) {
  CHAR_INFO cell;
  cell.Char.UnicodeChar = L' ';
  cell.Attributes = attribute;
  return cell;
}

// The window's rows in use: down to the last that holds a character, and
// the cursor's row when the cursor stands after its first column.
uint16_t rowsInUse() {
  int used = console.cursor.Y - console.top + (console.cursor.X > console.left ? 1 : 0);
  WCHAR text[512];
  DWORD width = console.columns < 512 ? console.columns : 512;
  for (int row = console.rows; row > used; --row) {
    DWORD read = 0;
    if (!ReadConsoleOutputCharacterW(console.screen, text, width, cellAt(uint16_t(row), 1), &read))
      break;
    for (DWORD i = 0; i < read; ++i) {
      if (text[i] != L' ') {
        used = row;
        break;
      }
    }
  }
  return uint16_t(used < 0 ? 0 : used > console.rows ? console.rows : used);
}

// Before a clear of the whole window: where the console keeps rows above
// its window (a scrollback), the window moves down past the rows in use,
// so they stay to be scrolled back to; the buffer's oldest rows give way
// when it has too few rows below the window.
void keepInScrollback(uint8_t attribute) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(console.screen, &info)) return;
  int bufferRows = info.dwSize.Y;
  if (bufferRows <= console.rows) return;
  int used = rowsInUse();
  if (used == 0) return;
  int room = bufferRows - (console.top + console.rows);
  if (room < used) {
    SHORT shift = SHORT(used - room);
    SMALL_RECT whole = {0, shift, SHORT(info.dwSize.X - 1), SHORT(bufferRows - 1)};
    CHAR_INFO fill = blankCell(attribute);
    ScrollConsoleScreenBufferW(console.screen, &whole, nullptr, {0, 0}, &fill);
    console.top = SHORT(console.top - shift);
  }
  console.top = SHORT(console.top + used);
  SMALL_RECT window = {console.left, console.top, SHORT(console.left + console.columns - 1),
                       SHORT(console.top + console.rows - 1)};
  SetConsoleWindowInfo(console.screen, TRUE, &window);
}

}  // namespace

HANDLE keyboardHandle() {
  return console.keyboard;
}

// Created at first use as a manual-reset event: it stays signalled until takeControlKeys resets
// it.
HANDLE breakEvent() {
  if (console.breaks == nullptr) console.breaks = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  return console.breaks;
}

// The count goes up before the event is set, so a thread woken by the event finds the key counted.
void noteControlKey(bool ctrlBreak) {
  InterlockedIncrement(ctrlBreak ? &console.breakCount : &console.ctrlCCount);
  SetEvent(breakEvent());
}

ControlKeys takeControlKeys() {
  // Reset before the counts are taken. A key arriving in between is either taken now or leaves the
  // event set, at worst one wake-up with nothing to take; in the other order its signal could be
  // wiped while its count remained.
  ResetEvent(breakEvent());
  return {InterlockedExchange(&console.ctrlCCount, 0), InterlockedExchange(&console.breakCount, 0)};
}

void restoreConsole() {
  // The exchange lets one caller through, even when two threads arrive together; before
  // startConsole there is nothing to restore.
  if (InterlockedExchange(&console.needsRestore, 0) == 0) return;
  if (console.inputModeSet) SetConsoleMode(console.keyboard, console.savedInputMode);
  if (console.screen != nullptr) {
    if (console.haveCursor) SetConsoleCursorInfo(console.screen, &console.savedCursor);
    SetConsoleCursorPosition(console.screen, console.cursor);
  }
}

}  // namespace platform::windows

namespace platform {

VideoState videoState() {
  platform::windows::startConsole();
  using platform::windows::console;
  VideoState state = {80, 25, 24, 1};
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (console.screen == nullptr || !GetConsoleScreenBufferInfo(console.screen, &info)) {
    return state;
  }
  int columns = info.srWindow.Right - info.srWindow.Left + 1;
  int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (columns < 1 || rows < 2) return state;
  console.left = info.srWindow.Left;
  console.top = info.srWindow.Top;
  console.columns = uint16_t(columns);
  console.rows = uint16_t(rows);
  state.columns = console.columns;
  state.rows = console.rows;
  int row = info.dwCursorPosition.Y - console.top + 1;
  int column = info.dwCursorPosition.X - console.left + 1;
  // A cursor outside the window starts on the last printing row.
  if (row < 1 || row > rows || column < 1 || column > columns) {
    row = rows - 1;
    column = 1;
  }
  state.cursorRow = uint16_t(row);
  state.cursorColumn = uint16_t(column);
  console.cursor = platform::windows::cellAt(state.cursorRow, state.cursorColumn);
  return state;
}

void writeCell(uint16_t row, uint16_t column, uint8_t character, uint8_t attribute) {
  if (!platform::windows::onScreen(row, column)) return;
  CHAR_INFO cell;
  cell.Char.UnicodeChar = WCHAR(platform::glyphs::codePoint(character));
  cell.Attributes = attribute;
  COORD at = platform::windows::cellAt(row, column);
  SMALL_RECT area = {at.X, at.Y, at.X, at.Y};
  WriteConsoleOutputW(platform::windows::console.screen, &cell, {1, 1}, {0, 0}, &area);
}

void scrollUp(uint16_t top, uint16_t bottom, uint8_t attribute) {
  using platform::windows::console;
  if (console.screen == nullptr || top > bottom || bottom > console.rows) return;
  COORD first = platform::windows::cellAt(top, 1);
  COORD last = platform::windows::cellAt(bottom, console.columns);
  SMALL_RECT area = {first.X, first.Y, last.X, last.Y};
  CHAR_INFO fill = platform::windows::blankCell(attribute);
  if (top == bottom) {
    DWORD done;
    FillConsoleOutputCharacterW(console.screen, L' ', console.columns, first, &done);
    FillConsoleOutputAttribute(console.screen, attribute, console.columns, first, &done);
    return;
  }
  // Rows top+1..bottom move up by one inside the area; the row left free is
  // filled with blanks.
  SMALL_RECT moved = {first.X, SHORT(first.Y + 1), last.X, last.Y};
  ScrollConsoleScreenBufferW(console.screen, &moved, &area, first, &fill);
}

void clearRows(uint16_t top, uint16_t bottom, uint8_t attribute) {
  using platform::windows::console;
  if (console.screen == nullptr) return;
  if (top == 1 && bottom >= console.rows) platform::windows::keepInScrollback(attribute);
  for (uint16_t row = top; row <= bottom && row <= console.rows; ++row) {
    COORD at = platform::windows::cellAt(row, 1);
    DWORD done;
    FillConsoleOutputCharacterW(console.screen, L' ', console.columns, at, &done);
    FillConsoleOutputAttribute(console.screen, attribute, console.columns, at, &done);
  }
}

void setCursor(uint16_t row, uint16_t column) {
  using platform::windows::console;
  if (console.screen == nullptr) return;
  if (row < 1) row = 1;
  if (row > console.rows) row = console.rows;
  if (column < 1) column = 1;
  if (column > console.columns) column = console.columns;
  console.cursor = platform::windows::cellAt(row, column);
  SetConsoleCursorPosition(console.screen, console.cursor);
}

void showCursor(bool visible) {
  using platform::windows::console;
  if (console.screen == nullptr) return;
  CONSOLE_CURSOR_INFO info = console.savedCursor;
  if (!console.haveCursor || info.dwSize == 0) info.dwSize = 25;
  info.bVisible = visible ? TRUE : FALSE;
  SetConsoleCursorInfo(console.screen, &info);
}

void beep() {
  using platform::windows::console;
  if (console.screen == nullptr) return;
  // The console's own bell; a BEL written there does not move the cursor.
  DWORD done;
  WriteConsoleW(console.screen, L"\a", 1, &done, nullptr);
  SetConsoleCursorPosition(console.screen, console.cursor);
}

void restoreCursorShape() {
  platform::windows::restoreConsole();
}

}  // namespace platform
