// A sudden end of the process (a control event on which the system ends it)
// still leaves each picture file holding exactly the bytes written to it.
#pragma once

#include <cstdint>

namespace win {

// The handle's file is no longer to be cut: it is being closed.
void forgetAbruptCut(uint16_t handle);

// Writes out the held bytes with one write at their offset, then cuts each
// marked file to the bytes that reached it, never making one longer. Runs on
// the control handler's thread: nothing of the buffers is changed.
void settleFilesAtAbruptEnd();

}  // namespace win
