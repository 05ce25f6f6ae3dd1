// The files of a run at an end of the process that the core never sees: a
// fatal signal on POSIX, a console control event on Windows. The bytes the
// buffer layer holds are written (platform/seam/held_write.h), then each file
// marked by cutAtAbruptEnd is cut to the bytes written through its handle,
// so no tail of an older, longer file stays behind.
//
// One table and one procedure for every host; each host supplies the three
// file operations at the end, bound at link time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::abrupt_end {

// The handle is being closed: its mark goes with it.
void forgetCut(uint16_t handle);

// Called by the host's write before it writes bytes through handle: the
// first write through a marked handle first cuts an existing, longer file
// to where the write begins, so the file never holds old bytes after new.
// False when the file cannot be cut (the host's error says why): the write
// must not be made.
bool cutBeforeWrite(uint16_t handle);

// Writes the held bytes with one write at their offset, then cuts each
// marked file to the bytes that reached it, never making one longer.
// Async-signal-safe, and it changes nothing of the buffer layer. It runs
// while the run stands still: in a signal's handler on POSIX, and on
// Windows in the control handler's thread once the program's thread is
// suspended.
void settleFiles();

// --- Supplied by each host ---

// Writes count bytes at offset through handle, as far as the system takes
// them in one go; returns how many reached the file.
size_t writeAt(uint16_t handle, const uint8_t* bytes, size_t count, int64_t offset);

// Where handle's file pointer stands and how long its file is; false for
// anything but a regular disk file.
bool pointerAndLength(uint16_t handle, int64_t& pointer, int64_t& length);

// Cuts handle's file to length bytes; false when that fails.
bool cutTo(uint16_t handle, int64_t length);

}  // namespace platform::abrupt_end
