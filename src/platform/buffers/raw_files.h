// The file operations each platform provides beneath the file buffers
// (POSIX, DOS, Windows, the test world): each one goes straight to the
// operating system, with the meaning of the DOS service of the same name.
// The buffers implement the platform's file services (services.h) over
// them; the platform implements the rest of services.h itself.
#pragma once

#include <cstdint>

#include "platform/services.h"

namespace raw {

platform::Result openFile(const char* path, uint8_t access, platform::OpenIntent intent);
platform::Result createFile(const char* path);
platform::Result closeFile(uint16_t handle);
platform::Result movePointer(uint16_t handle, int32_t offset);
platform::Result readFile(uint16_t handle, uint8_t* bytes, uint16_t count);
// The read that fills the read cache: readFile with a count that may pass
// 16 bits (a host's cache block); got says how many bytes it gave. Each
// platform makes it one read, as readFile is, on the same terms.
platform::Result readFileBlock(uint16_t handle, uint8_t* bytes, uint32_t count, uint32_t& got);
// A write of 0 bytes sets the file's length to the file pointer.
platform::Result writeFile(uint16_t handle, const uint8_t* bytes, uint16_t count);

// Which file a handle is open on: two handles with the same identity reach
// the same bytes.
struct FileIdentity {
  uint64_t device;
  uint64_t inode;
};

// The identity of a plain disk file; false for anything else (a character
// device, a FIFO), whose bytes the buffers never hold.
bool fileIdentity(uint16_t handle, FileIdentity& identity);

}  // namespace raw
