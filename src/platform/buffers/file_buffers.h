// The file buffers: a read cache and a write buffer between the file
// services the core calls and the raw file operations of the platform
// beneath (raw_files.h: POSIX, DOS, Windows or the test world).
//
// Reads of plain disk files are served from a cache of one block, coherent
// with every write through any handle on the same file. Written bytes wait
// in one buffer, as DOS's own disk buffers let them. This layer alone
// decides when they go out: when the buffer is full or another handle is
// written, before another handle touches their file, before any read that
// the operating system must serve, when the core asks (writeHeldBytes, at
// the end of each picture and before each close), at every close, and at
// every end of the process. Devices and FIFOs go straight through.
//
// Freestanding: static storage only, no heap, no library beyond
// header-only facilities, so that the DOS program uses it too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace buffers {

// The room for bytes read ahead and for written bytes that wait, per
// platform: the DOS program lives in one 64 KiB segment.
// A host reads 256 KiB at a time into page-aligned room: the system copies
// whole pages, and a scan over the block pays for each read it ends. The
// first read of a file, and the first after a move elsewhere, asks for 64
// KiB only, so that a run that finds its pictures early reads and touches
// no more than it needs.
#if defined(WEXAIMGR_DOS)
inline constexpr size_t readBlockCapacity = 4 * 1024;
inline constexpr size_t firstReadBlockCapacity = readBlockCapacity;
inline constexpr size_t readBlockAlignment = 16;
inline constexpr size_t writeBufferCapacity = 2 * 1024;
#else
inline constexpr size_t readBlockCapacity = 256 * 1024;
inline constexpr size_t firstReadBlockCapacity = 64 * 1024;
inline constexpr size_t readBlockAlignment = 4096;
inline constexpr size_t writeBufferCapacity = 16 * 1024;
#endif

// DOS moves the file pointer before every raw transfer, as the program
// without the buffers does, so that a failing seek is met where it always
// was; a host moves it only where the next transfer needs it.
#if defined(WEXAIMGR_DOS)
inline constexpr bool seekBeforeEveryTransfer = true;
#else
inline constexpr bool seekBeforeEveryTransfer = false;
#endif

// A read-ahead that fails is tried again for the bytes the core asked for
// alone, so that a failure beyond them is met only where the core's own
// reads meet it. On DOS a device failure is the exception: the
// critical-error handler has already answered it for the block that holds
// the byte asked for, and the read that asked fails with it.
#if defined(WEXAIMGR_DOS)
inline constexpr bool deviceFailureEndsReadAhead = true;
#else
inline constexpr bool deviceFailureEndsReadAhead = false;
#endif

// How many bytes a read of the operating system asks for, and how many
// written bytes may wait: the whole room, unless a test asks for less so
// that small inputs cross many block boundaries.
extern uint32_t readBlockLength;
extern uint16_t writeBufferLength;

// The plain path: no cache, no write buffer, nothing at hand for the scan.
// Every file service is then exactly one raw operation. Tests set it; it
// must not change while files are open.
extern bool plainFileAccess;

// Forgets every handle and every held byte without writing (a new test world).
void resetFileBuffers();

// Writes out whatever is held, ignoring failures: the process is ending
// (or, on DOS, the error stop resets the disks).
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
