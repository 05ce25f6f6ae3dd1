// DOS process services and the standard handles on a POSIX host.
#include "platform/posix/process/host_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "platform/posix/terminal/terminal.h"
#include "platform/posix/text/locale_text.h"
#include "platform/seam/services.h"
#include "platform/shared/names/dos_paths.h"

namespace platform::posix {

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
  if (argc < 2) return;
  std::string arguments;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) arguments += ' ';
    arguments += cp437FromLocale(argv[i]);
  }
  commandTailBytes = ' ' + platform::names::shortenLongNames(arguments);
  if (commandTailBytes.size() > 126) commandTailBytes.resize(126);
}

}  // namespace platform::posix

namespace platform {

// The host has no critical-error vector: a failed drive comes back to the
// call as an error.
void installCriticalErrorHandler() {}
void restoreCriticalErrorHandler() {}

[[noreturn]] void endProcess(uint8_t status) {
  // No input was opened: the held text goes out.
  if (platform::posix::outputHold == platform::posix::OutputHold::Held)
    platform::posix::outputHold = platform::posix::OutputHold::Free;
  platform::posix::writeOutStandardOutput();
  platform::posix::restoreTerminal();
  _exit(status);
}

uint8_t commandTail(uint8_t* bytes, uint8_t capacity) {
  size_t count = platform::posix::commandTailBytes.size();
  if (count > capacity) count = capacity;
  for (size_t i = 0; i < count; ++i)
    bytes[i] = uint8_t(platform::posix::commandTailBytes[i]);
  return uint8_t(count);
}

void writeStandardOutput(uint8_t byte) {
  platform::posix::decideOutputHold();
  if (platform::posix::outputHold == platform::posix::OutputHold::Dropped) return;
  // Codes above 127 go out as the locale's bytes for them, ASCII as it is.
  char bytes[8];
  size_t count = platform::posix::localeBytesOf(byte, bytes);
  size_t room = platform::posix::outputHold == platform::posix::OutputHold::Held
                    ? sizeof platform::posix::gatheredLine
                    : platform::posix::lineRoom;
  if (platform::posix::gatheredCount + count > room) {
    platform::posix::outputHold = platform::posix::OutputHold::Free;  // full: it goes out
    platform::posix::writeOutStandardOutput();
  }
  for (size_t i = 0; i < count; ++i)
    platform::posix::gatheredLine[platform::posix::gatheredCount + i] = uint8_t(bytes[i]);
  platform::posix::gatheredCount = platform::posix::gatheredCount + count;
  if (byte == 10) platform::posix::writeOutStandardOutput();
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
    platform::posix::decideOutputHold();
    if (reaches) {
      platform::posix::outputHold = platform::posix::OutputHold::Dropped;
      platform::posix::gatheredCount = 0;
    } else if (platform::posix::outputHold == platform::posix::OutputHold::Held) {
      platform::posix::outputHold = platform::posix::OutputHold::Free;
      platform::posix::writeOutStandardOutput();
    }
  }
  return reaches;
}

bool readStandardInput(uint8_t& byte) {
  platform::posix::writeOutStandardOutput();
  return platform::posix::readInputCharacter(byte);
}

}  // namespace platform
