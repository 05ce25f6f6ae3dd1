// Drawing the model on a terminal with cursor addressing, in the terminal's
// own strings: cells where the terminal shows them, clipped to its size now,
// scrolling by its scrolling region where it has one. A terminal with fewer
// rows than the model shows its top rows, or, when the cursor's row is below
// them, the rows that end with it.
#pragma once

namespace platform::posix {

void drawCell(int row, int column);
void placeCursor();

// The usual scrolling region: every row but the last, as far as shown.
int regionBottom();
void setScrollRegion(int top, int bottom);

// Moves the view to keep the cursor's row shown on a terminal with fewer
// rows than the model, back to the top rows when it has enough; true when
// the view moved and the terminal must be drawn again.
bool followCursor();

// The whole model again, clipped to the terminal's size now.
void redraw();

// The model's rows top to bottom have moved up one (the model's cells are
// already moved); the terminal follows.
void scrollRowsUp(int top, int bottom);

// The model's rows top to bottom are blank; the terminal follows.
void eraseRows(int top, int bottom);

// The whole screen is about to be cleared: its rows down to usedRows (the
// model's, as shown) are scrolled up off the whole terminal first, so they
// go into its scrollback instead of being erased.
void scrollAway(int usedRows);

// At the end, a blank model leaves the terminal cleared in its own colours
// (sgr0, then the erase), not in the run's: what the shell writes after the
// run shows as it would without it.
void eraseBlankEndInDefaultColours();

}  // namespace platform::posix
