// DOS file services over POSIX file descriptors, the part that every host
// with them answers alike (the POSIX host, the page's Emscripten file
// system): the answers and the extended error they leave, the transfer loops
// over a descriptor, and the services with nothing of a host's own in them
// (defined here: currentDrive, setRawMode, extendedError, readFile and
// fileIdentity). Each host keeps what differs: which errno is which DOS
// failure, which handles are devices, its paths.
#pragma once

#include <cstdint>

#include "platform/seam/services.h"

namespace platform::fd_files {

// The one drive, C:.
inline constexpr uint8_t driveC = 2;

// A refusal with DOS's error code, which the extended error reports after
// it (or extended, where that differs).
platform::Result refusal(uint16_t error, uint16_t extended = 0);

// A refusal that leaves the extended error as it is: only file calls set it.
platform::Result refusalKeepingExtendedError(uint16_t error);

// A failure DOS would have given its critical-error handler, of a character
// device or of a disk.
platform::Result deviceFailure(platform::FailureKind kind, bool characterDevice);

// Reads into bytes until count bytes are in or the file ends, again after an
// interrupted read; with shortReadEnds (a device, which gives what it has)
// the first read that gives anything ends it too. got counts the bytes read,
// failed or not. Returns 0, or the errno of the read that failed.
int readUpTo(int fd, uint8_t* bytes, uint32_t count, bool shortReadEnds, uint32_t& got);

// Writes count bytes, again after an interrupted or partial write, until all
// are written or a write takes none. written counts the bytes written,
// failed or not. Returns 0, or the errno of the write that failed.
int writeUpTo(int fd, const uint8_t* bytes, uint16_t count, uint16_t& written);

// Cuts the file at its file pointer. Returns 0, or the errno of the call
// that failed.
int cutAtPointer(int fd);

}  // namespace platform::fd_files
