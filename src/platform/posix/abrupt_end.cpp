#include "platform/posix/abrupt_end.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/buffers/file_buffers.h"
#include "platform/services.h"

namespace {

// The run marks at most its two picture files; a few more cost nothing.
constexpr int markCapacity = 8;
volatile sig_atomic_t marked[markCapacity] = {-1, -1, -1, -1, -1, -1, -1, -1};

// Writes the held bytes with pwrite; returns the offset where the bytes
// that reached the file end (-1 when none were held), and their handle.
int64_t writeHeldBytes(int& handle) {
  buffers::HeldWrite held;
  handle = -1;
  if (!buffers::heldWriteForSignal(held)) return -1;
  handle = held.handle;
  size_t done = 0;
  while (done < held.count) {
    ssize_t n =
        pwrite(held.handle, held.bytes + done, held.count - done, held.offset + off_t(done));
    if (n > 0) {
      done += size_t(n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  return held.offset + int64_t(done);
}

// A picture file is written from its start, in order: what reached it ends
// where the handle's file pointer stands, or further where held bytes went
// out just now. A file that received nothing has its pointer at 0.
void cutToWritten(int fd, int64_t heldEnd) {
  off_t at = lseek(fd, 0, SEEK_CUR);
  if (at < 0) return;
  int64_t end = at > heldEnd ? int64_t(at) : heldEnd;
  struct stat st;
  if (end <= 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
  // Only ever shorter: a cut never adds bytes the run did not write.
  if (end < st.st_size) {
    while (ftruncate(fd, off_t(end)) != 0 && errno == EINTR) {
    }
  }
}

}  // namespace

namespace host {

void settleFilesFromSignal() {
  int saved = errno;
  int heldHandle = -1;
  int64_t heldEnd = writeHeldBytes(heldHandle);
  for (int i = 0; i < markCapacity; ++i) {
    int fd = marked[i];
    if (fd >= 0) cutToWritten(fd, fd == heldHandle ? heldEnd : -1);
  }
  errno = saved;
}

void forgetAbruptCut(int fd) {
  for (int i = 0; i < markCapacity; ++i) {
    if (marked[i] == fd) marked[i] = -1;
  }
}

}  // namespace host

namespace platform {

void cutAtAbruptEnd(uint16_t handle) {
  host::forgetAbruptCut(handle);
  for (int i = 0; i < markCapacity; ++i) {
    if (marked[i] < 0) {
      marked[i] = handle;
      return;
    }
  }
}

}  // namespace platform
