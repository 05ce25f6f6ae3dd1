// Process set-up on Windows, before the program's own start.
#pragma once

namespace platform::windows {

// Names in the OEM code page, no system error boxes, the control handler.
void prepareProcess();

// The input is open: standard output's text held until then (standard
// output a disk file) goes out, or, when standard output is the input,
// is dropped, now and from then on.
void settleHeldOutput(bool outputIsInput);

}  // namespace platform::windows
