// The file buffers: a read cache and a write buffer between the channels
// and the platform's raw file calls (platform/seam/services.h: POSIX, DOS,
// Windows or the test world). The channels make their file calls here.
//
// Reads of plain disk files are served from a cache of one block, coherent
// with every write through any handle on the same file. Written bytes wait
// in one buffer, as DOS's own disk buffers let them. This layer alone
// decides when they go out: when the buffer is full or another handle is
// written, before another handle touches their file, before any read that
// the operating system must serve, when the core asks (writeHeldBytes, at
// the end of each picture and before each close), at every close, and at
// every end of the process: the frame's (writeOutHeldBytesAtEnd), and one
// the core never sees, whose handler finds them in platform::heldWrite.
// Devices and FIFOs go straight through.
//
// Static storage only, sizes per platform, the same code on every one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/seam/services.h"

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
// (or, on DOS, the disks are reset).
void writeOutHeldBytesAtEnd();

// --- The file calls, buffered: each has the meaning of the raw call of its
// name, with the bytes that wait in the buffers taken into account. ---
platform::Result openFile(const char* path, uint8_t access, platform::OpenIntent intent);
platform::Result createFile(const char* path);
// Held bytes of handle go out first; bytes that did not fit make the close
// fail with a device failure, as a close fails when the system cannot write
// a file's last bytes.
platform::Result closeFile(uint16_t handle);

// The answer of a call that may have to write out held bytes first, its own
// handle's or another's. When that write-out fails the call does nothing
// else: writeOutFailed is set, heldHandle says whose bytes they were, and
// result says how the write-out went, in the terms of writeHeldBytes.
// Otherwise result is the call's own.
struct [[nodiscard]] Answer {
  platform::Result result;
  bool writeOutFailed;
  uint16_t heldHandle;
};
Answer movePointer(uint16_t handle, int32_t offset);
Answer readFile(uint16_t handle, uint8_t* bytes, uint16_t count);
// A write of 0 bytes cuts the file at the file pointer, after every held
// byte of the handle is in it.
Answer writeFile(uint16_t handle, const uint8_t* bytes, uint16_t count);

// The bytes that reads of handle's file from position on would give, as far
// as the buffers already have them, without asking the operating system.
// Valid until the next file call. None (count 0) on the plain path, and
// never for a device.
struct [[nodiscard]] BytesAtHand {
  const uint8_t* bytes;
  uint32_t count;
};
BytesAtHand bytesAtHand(uint16_t handle, int32_t position);

// Writes out the bytes that earlier writes on handle left waiting, or tells
// the failure of a write-out of them made earlier where no caller could be
// told. value: how many of them did not fit (a short write); a refusal as
// for writeFile. Success with value 0 when nothing waits.
platform::Result writeHeldBytes(uint16_t handle);

}  // namespace buffers
