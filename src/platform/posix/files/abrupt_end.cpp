// The file operations of an abrupt end (platform/shared/abrupt_end/) on a POSIX
// host: async-signal-safe calls only, since a fatal signal's handler makes
// them.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/shared/abrupt_end/abrupt_end.h"
#include "platform/shared/fd_files/system_calls.h"

namespace platform::abrupt_end {

size_t writeAt(uint16_t handle, const uint8_t* bytes, size_t count, int64_t offset) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = platform::fd_files::systemCalls.pwrite(handle, bytes + done, count - done,
                                                       off_t(offset) + off_t(done));
    if (n > 0) {
      done += size_t(n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  return done;
}

bool pointerAndLength(uint16_t handle, int64_t& pointer, int64_t& length) {
  off_t at = platform::fd_files::systemCalls.lseek(handle, 0, SEEK_CUR);
  struct stat st;
  if (at < 0 || platform::fd_files::systemCalls.fstat(handle, &st) != 0 || !S_ISREG(st.st_mode))
    return false;
  pointer = at;
  length = st.st_size;
  return true;
}

bool cutTo(uint16_t handle, int64_t length) {
  while (platform::fd_files::systemCalls.ftruncate(handle, off_t(length)) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace platform::abrupt_end
