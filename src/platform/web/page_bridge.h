// The calls between the program and the page that runs it (page/worker.js,
// or the test driver under node): each one is a small JavaScript function
// of the page's, reached through Emscripten. Nothing here calls the core.
#pragma once

#include <cstdint>

namespace platform::web {

// How the page gives the standard handles: the console (the screen and the
// keys typed to it), or bytes handed in and collected.
bool standardInputIsConsole();
bool standardOutputIsConsole();

// The command tail as the page holds it, one Unicode code point a slot;
// their number (at most capacity).
uint16_t commandTail(uint32_t* points, uint16_t capacity);

void writeStandardOutput(uint8_t byte);
// The next byte of a redirected standard input; false at its end.
bool readStandardInput(uint8_t& byte);

// The screen: rows x columns cells (character in the low byte, attribute in
// the high) and the Unicode glyph of each, the cursor from 1 and whether it
// shows. The page draws it when it has time; urgent: now, before the
// program waits.
void showScreen(const uint16_t* cells, const uint16_t* glyphs, uint16_t rows, uint16_t columns,
                uint16_t cursorRow, uint16_t cursorColumn, bool cursorVisible, bool urgent);
void beep();

// A key pressed on the screen, as the page saw it: the PC scan code of its
// place on the keyboard, the character it types (0 for none) and the shift
// keys held.
struct KeyPress {
  uint8_t scan;
  uint32_t character;
  bool shift;
  bool ctrl;
  bool alt;
};
// The oldest key the page holds, taken; false when it holds none.
bool takeKeyPress(KeyPress& key);
// Forgets every key the page holds.
void dropKeyPresses();
// Waits, letting the page run on, until it holds a key.
void waitForKeyPress();
void sleepMilliseconds(uint32_t milliseconds);

// Tells the page the program has ended with status, then ends it.
[[noreturn]] void end(uint8_t status);

}  // namespace platform::web
