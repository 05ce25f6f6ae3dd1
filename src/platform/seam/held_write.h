// The bytes that the core's buffer layer holds back from a file, described
// where an end of the process that the core never sees (a fatal signal, a
// console control event) can find them: its handler writes them with one
// call at their offset, then cuts the files marked by cutAtAbruptEnd.
//
// Data only: the buffer layer keeps it current, the platform only reads it.
// The bytes are in place before count says so, and count is 0 before the
// bytes or their handle change, so a handler that interrupts the layer at
// any point finds either nothing held or bytes that are whole. It is read
// only while the run stands still: in a signal's handler, or on Windows
// once the control handler has suspended the program's thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct HeldWrite {
  uint16_t handle;
  int64_t offset;
  const uint8_t* bytes;
  size_t count;  // 0: nothing held
};

inline HeldWrite heldWrite = {0, 0, nullptr, 0};

}  // namespace platform
