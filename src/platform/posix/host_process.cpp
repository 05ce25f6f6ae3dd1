// DOS process services and the standard handles on a POSIX host.
#include "platform/posix/host_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "platform/posix/locale_text.h"
#include "platform/posix/terminal.h"
#include "platform/services.h"

namespace host {

namespace {

std::string commandTailBytes;  // in code page 437

// Redirected standard input's characters, decoded from the locale's bytes:
// a broken character gives its substitute and then the byte's own.
LocaleDecoder inputDecoder;
uint8_t decodedInput[2];
uint8_t decodedCount = 0;
uint8_t decodedTaken = 0;

// Reads a byte at a time, never ahead of the character being taken.
bool readInputCharacter(uint8_t& character) {
  while (decodedTaken == decodedCount) {
    decodedTaken = 0;
    decodedCount = 0;
    uint8_t byte;
    ssize_t n = read(0, &byte, 1);
    if (n == 1) {
      decodedCount = uint8_t(decodeLocaleByte(inputDecoder, byte, decodedInput));
    } else if (n == 0 || errno != EINTR) {
      // An error counts as the end of the input; a begun character ends first.
      decodedCount = uint8_t(finishLocaleText(inputDecoder, decodedInput));
      if (decodedCount == 0) return false;
    }
  }
  character = decodedInput[decodedTaken++];
  return true;
}

// Bytes for standard output gathered until their line ends: one write a
// line instead of one a byte. A fatal signal's handler may write them out
// while a byte is being added: the count grows only after the byte is in.
//
// Standard output that is a disk file may be the input (`>>SPOT.PET`):
// then its text is held, line ends and all, until the input is known, and
// dropped for good if it is the input, so that no byte of it reaches the
// input. The text before the input is a few lines; more than the room here
// (endless "Redo from start" answers) goes out as it fills.
uint8_t gatheredLine[64 * 1024];
volatile size_t gatheredCount = 0;

enum class OutputHold : uint8_t { Unknown, Held, Free, Dropped };
volatile OutputHold outputHold = OutputHold::Unknown;

void decideOutputHold() {
  if (outputHold != OutputHold::Unknown) return;
  struct stat st;
  outputHold = fstat(1, &st) == 0 && S_ISREG(st.st_mode) ? OutputHold::Held : OutputHold::Free;
}

constexpr size_t lineRoom = 512;

void writeAllToStandardOutput(const uint8_t* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = write(1, bytes + done, count - done);
    if (n > 0) {
      done += size_t(n);
    } else if (n == 0 || errno != EINTR) {
      return;  // a failing write to standard output goes unnoticed
    }
  }
}

}  // namespace

void writeOutStandardOutput() {
  if (outputHold == OutputHold::Dropped) gatheredCount = 0;
  if (outputHold == OutputHold::Held) return;
  size_t count = gatheredCount;
  if (count == 0) return;
  // A signal delivered as the write returns would find the line still
  // counted and write it a second time. So the line is written with signals
  // held back until it is counted out; first, with signals as they are, the
  // wait until it can go at once (a full pipe), which they may still end.
  pollfd out = {1, POLLOUT, 0};
  while (poll(&out, 1, -1) < 0 && errno == EINTR) {
  }
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  writeAllToStandardOutput(gatheredLine, count);
  gatheredCount = 0;
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void writeOutStandardOutputFromSignal() {
  int saved = errno;
  size_t count = gatheredCount;
  gatheredCount = 0;
  if (outputHold == OutputHold::Dropped) count = 0;
  writeAllToStandardOutput(gatheredLine, count);
  errno = saved;
}

void openMissingStandardHandles() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (opened >= 0 && opened != fd) {
        dup2(opened, fd);
        close(opened);
      }
    }
  }
}

void setCommandTail(int argc, char** argv) {
  commandTailBytes.clear();
  for (int i = 1; i < argc; ++i) {
    commandTailBytes += ' ';
    commandTailBytes += cp437FromLocale(argv[i]);
  }
  if (commandTailBytes.size() > 126) commandTailBytes.resize(126);
}

}  // namespace host

namespace platform {

// The host has no critical-error vector: a failed drive comes back to the
// call as an error.
void installCriticalErrorHandler() {}
void restoreCriticalErrorHandler() {}

[[noreturn]] void endProcess(uint8_t status) {
  // No input was opened: the held text goes out.
  if (host::outputHold == host::OutputHold::Held) host::outputHold = host::OutputHold::Free;
  host::writeOutStandardOutput();
  host::restoreTerminal();
  _exit(status);
}

uint8_t commandTail(uint8_t* bytes, uint8_t capacity) {
  size_t count = host::commandTailBytes.size();
  if (count > capacity) count = capacity;
  for (size_t i = 0; i < count; ++i)
    bytes[i] = uint8_t(host::commandTailBytes[i]);
  return uint8_t(count);
}

void writeStandardOutput(uint8_t byte) {
  host::decideOutputHold();
  if (host::outputHold == host::OutputHold::Dropped) return;
  // Codes above 127 go out as the locale's bytes for them, ASCII as it is.
  char bytes[8];
  size_t count = host::localeBytesOf(byte, bytes);
  size_t room =
      host::outputHold == host::OutputHold::Held ? sizeof host::gatheredLine : host::lineRoom;
  if (host::gatheredCount + count > room) {
    host::outputHold = host::OutputHold::Free;  // full: it goes out
    host::writeOutStandardOutput();
  }
  for (size_t i = 0; i < count; ++i)
    host::gatheredLine[host::gatheredCount + i] = uint8_t(bytes[i]);
  host::gatheredCount = host::gatheredCount + count;
  if (byte == 10) host::writeOutStandardOutput();
}

bool standardOutputReaches(uint16_t handle, bool isInput) {
  struct stat file;
  bool reaches = false;
  if (fstat(handle, &file) == 0 && (S_ISREG(file.st_mode) || S_ISFIFO(file.st_mode))) {
    for (int standard : {1, 2}) {
      struct stat st;
      if (fstat(standard, &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino)
        reaches = true;
    }
  }
  if (isInput) {
    host::decideOutputHold();
    if (reaches) {
      host::outputHold = host::OutputHold::Dropped;
      host::gatheredCount = 0;
    } else if (host::outputHold == host::OutputHold::Held) {
      host::outputHold = host::OutputHold::Free;
      host::writeOutStandardOutput();
    }
  }
  return reaches;
}

bool readStandardInput(uint8_t& byte) {
  host::writeOutStandardOutput();
  return host::readInputCharacter(byte);
}

}  // namespace platform
