// The host terminal behind the screen and the keyboard.
//
// The screen is the terminal on standard output, else the one on standard
// input (opened as /dev/tty), else there is none and drawing does nothing.
// The keyboard is standard input when it is a terminal. The terminal used
// is put in raw mode and keypad mode for the run and put back at every end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::posix {

struct TerminalSize {
  int columns;
  int rows;
  int cursorRow;
  int cursorColumn;
};

// Finds the screen and keyboard, reads the terminal's description, sets raw
// and keypad mode, reads size and cursor.
TerminalSize startTerminal();

// The keyboard terminal's descriptor, or -1.
int keyboardDescriptor();

// Bytes that arrived while waiting for the cursor report belong to keys.
void takeEarlyKeyBytes(void (*take)(const uint8_t* bytes, size_t count));

// Sends what is drawn so far to the terminal, after a resize or a resume
// has redrawn it.
void flushScreen();

// A resize redraws the terminal from the model, clipped to its new size; a
// resume after a stop puts raw and keypad mode back and redraws.
void serviceTerminalSignals();
void redrawAfterResize();
void resumeTerminal();

// Mode, keypad, scrolling region, colours and cursor put back; safe to call
// twice.
void restoreTerminal();

// The same from a signal handler: only async-signal-safe calls.
void restoreTerminalFromSignal();

}  // namespace platform::posix
