// The system calls of the file services over file descriptors, all made
// through this one table: a test build replaces an entry to fail a chosen
// call as a failing disk would (EIO, ENOSPC, EINTR), and every service,
// the abrupt end's included, meets it. The table starts out as the system's
// own calls.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace platform::fd_files {

struct SystemCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*read)(int fd, void* bytes, size_t count);
  ssize_t (*write)(int fd, const void* bytes, size_t count);
  ssize_t (*pwrite)(int fd, const void* bytes, size_t count, off_t offset);
  off_t (*lseek)(int fd, off_t offset, int whence);
  int (*ftruncate)(int fd, off_t length);
  int (*fstat)(int fd, struct stat* st);
  int (*stat)(const char* path, struct stat* st);
  int (*close)(int fd);
};

extern SystemCalls systemCalls;

}  // namespace platform::fd_files
