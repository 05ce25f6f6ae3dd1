// Drawing the model on a terminal without cursor addressing: plain lines of
// glyphs, CR LF to go down, BS to step back, never an escape sequence. Such a
// terminal cannot go up: what it showed stays, and later rows follow it.
#pragma once

namespace platform::posix {

void plainMoveTo(int row, int column);
void plainWriteCell(int row, int column);

// The model's rows from top on have moved up one.
void plainScrollUp(int top);

// The model's rows top to bottom are blank: a clear of the whole model
// starts the next text on a line of its own.
void plainClearRows(int top, int bottom);

}  // namespace platform::posix
