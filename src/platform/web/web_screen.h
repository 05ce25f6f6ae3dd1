// The text screen the page shows: 80 x 25 cells, kept here and handed to the
// page to draw.
#pragma once

namespace platform::web {

// Hands the page the screen now, before the program waits or ends.
void showScreenNow();

}  // namespace platform::web
