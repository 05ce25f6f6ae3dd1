// Putting the terminal back: keypad mode off, the whole terminal as the
// scrolling region, default colours, the cursor shown where the model has it,
// and the saved mode. The bytes are prepared ahead in plain buffers, so that
// a signal handler can write them with async-signal-safe calls alone.
#pragma once

#include <csignal>

namespace platform::posix {

// The run owns the terminal and must put it back.
extern volatile sig_atomic_t needsRestore;
// A stop put it back from a signal handler; a resume takes it again.
extern volatile sig_atomic_t restoredBySignal;

// The fixed bytes, again whenever the terminal's size changes.
void prepareRestoreBytes();

// The cursor's place after the fixed bytes, again whenever it moves.
void prepareCursorBytes();

}  // namespace platform::posix
