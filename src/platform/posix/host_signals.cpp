#include "platform/posix/host_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "platform/host/file_buffers.h"
#include "platform/posix/host_process.h"
#include "platform/posix/terminal.h"

namespace host {

namespace {

int breakPipe[2] = {-1, -1};

void onBreak(int) {
  int saved = errno;
  char byte = 'b';
  [[maybe_unused]] ssize_t n = write(breakPipe[1], &byte, 1);
  errno = saved;
}

// Bytes still held for a file reach it with pwrite alone.
void writeHeldBytesFromSignal() {
  HeldWrite held;
  if (!heldWriteForSignal(held)) return;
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
}

// Writes out held bytes and puts the terminal back, then lets the signal end
// the process as it would.
void onFatal(int signal) {
  writeOutStandardOutputFromSignal();
  writeHeldBytesFromSignal();
  restoreTerminalFromSignal();
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  raise(signal);
}

}  // namespace

void installSignalHandlers() {
  if (pipe2(breakPipe, O_CLOEXEC | O_NONBLOCK) != 0) breakPipe[0] = breakPipe[1] = -1;

  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = onBreak;
  sigaction(SIGINT, &action, nullptr);

  action.sa_flags = SA_NODEFER;
  action.sa_handler = onFatal;
  for (int fatal : {SIGTERM, SIGHUP, SIGQUIT})
    sigaction(fatal, &action, nullptr);

  action.sa_flags = 0;
  action.sa_handler = SIG_IGN;
  // A failing write to standard output goes unnoticed; a file size limit is
  // a short write.
  sigaction(SIGPIPE, &action, nullptr);
  sigaction(SIGXFSZ, &action, nullptr);
}

int breakSignalDescriptor() {
  return breakPipe[0];
}

void drainBreakSignals() {
  char bytes[64];
  while (breakPipe[0] >= 0 && read(breakPipe[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace host
