// The console behind the screen and the keyboard.
//
// The screen is the console buffer on standard output, else, when standard
// input is the console, the console's active buffer (CONOUT$); else there is
// none and drawing does nothing. The keyboard is standard input when it is
// the console; its mode is set for the run (no line input, no echo, Ctrl-C a
// key) and put back at every end, with the cursor's shape.
#pragma once

#include <windows.h>

namespace platform::windows {

// The console input, or nullptr when standard input is no console.
HANDLE keyboardHandle();

// Signalled when the control handler saw Ctrl-C or Ctrl-Break.
HANDLE breakEvent();
// Called by the control handler, on its own thread: a Ctrl-C that the
// console sent as a signal is still the key Ctrl-C; Ctrl-Break is always a
// signal.
void noteControlKey(bool ctrlBreak);
// How many of each came since the last call; clears the counts.
struct ControlKeys {
  long ctrlC;
  long ctrlBreak;
};
ControlKeys takeControlKeys();

// Input mode and cursor put back; safe to call twice, and from the control
// handler's thread.
void restoreConsole();

}  // namespace platform::windows
