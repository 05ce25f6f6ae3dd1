// The host's file buffers: a read cache and a write buffer between the
// file services the core calls and the raw operations of the platform
// beneath (the POSIX host or the test world).
//
// Reads of plain disk files are served from a cache of one block, coherent
// with every write through any handle on the same file. Written bytes wait
// in one buffer, as DOS's own disk buffers let them, until the core asks for
// them, their handle is closed, the buffer is full, another handle touches
// their file, another handle is written, or the process ends. Devices and
// FIFOs go straight through.
#pragma once

#include <cstddef>
#include <cstdint>

namespace buffers {

// The room for bytes read ahead (a read of the largest 16-bit count) and
// for written bytes that wait.
inline constexpr size_t readBlockCapacity = 0xFFFF;
inline constexpr size_t writeBufferCapacity = 16 * 1024;

// How many bytes a read of the operating system asks for, and how many
// written bytes may wait: the whole room, unless a test asks for less so
// that small inputs cross many block boundaries.
extern uint16_t readBlockLength;
extern uint16_t writeBufferLength;

// The plain path: no cache, no write buffer, nothing at hand for the scan.
// Every file service is then exactly one raw operation, as on DOS. Tests set
// it; it must not change while files are open.
extern bool plainFileAccess;

// Forgets every handle and every held byte without writing (a new test world).
void resetFileBuffers();

// Writes out whatever is held, ignoring failures: the process is ending.
void writeOutHeldBytesAtEnd();

// The held bytes, for a fatal signal's handler to write with one
// async-signal-safe call; false when none are held.
struct HeldWrite {
  uint16_t handle;
  int64_t offset;
  const uint8_t* bytes;
  size_t count;
};
bool heldWriteForSignal(HeldWrite& held);

}  // namespace buffers
