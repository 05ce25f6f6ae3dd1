// The keyboard: terminal bytes decoded into keystrokes, and SIGINT as the
// Ctrl-Break keystroke. Waiting blocks in poll(); nothing spins.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

#include "platform/posix/keys/clock.h"
#include "platform/posix/keys/key_decoder.h"
#include "platform/posix/process/host_signals.h"
#include "platform/posix/terminal/terminal.h"
#include "platform/posix/text/locale_text.h"
#include "platform/seam/services.h"

namespace {

constexpr uint16_t ctrlBreakKeystroke = 0x0000;

std::deque<uint16_t> keys;
platform::posix::KeyDecoder decoder;
platform::posix::LocaleDecoder typedText;
timespec lastByteTime;
bool keyboardGone = false;
bool earlyBytesTaken = false;

// Typed characters come in the locale's character set: each is decoded to
// its code page 437 code before it is a key (a character without one is the
// substitute, 26). Escape sequences are ASCII and pass as they are.
void feedBytes(const uint8_t* bytes, size_t count) {
  decoder.wholeCharacters = !platform::posix::localeTextIsBytes();
  for (size_t i = 0; i < count; ++i) {
    uint8_t characters[2];
    size_t n = platform::posix::decodeLocaleByte(typedText, bytes[i], characters);
    for (size_t c = 0; c < n; ++c)
      platform::posix::feedKeyByte(decoder, characters[c], keys);
  }
  clock_gettime(CLOCK_MONOTONIC, &lastByteTime);
}

// Reads what the keyboard and the signal pipe have, waiting up to timeoutMs
// (-1: until something comes).
void pump(int timeoutMs) {
  if (!earlyBytesTaken) {
    earlyBytesTaken = true;
    platform::posix::takeEarlyKeyBytes(feedBytes);
    // Keys typed before the cursor report are keys at hand: no waiting.
    if (!keys.empty()) timeoutMs = 0;
  }
  int keyboard = keyboardGone ? -1 : platform::posix::keyboardDescriptor();
  // A begun sequence waits for its next byte: a lone ESC briefly, one that
  // has clearly begun long enough for a slow link.
  if (platform::posix::keyDecoderWaiting(decoder)) {
    platform::posix::KeyWait wait = platform::posix::keyWaitAfter(
        decoder, platform::posix::millisecondsSince(lastByteTime), timeoutMs);
    if (wait.over) platform::posix::flushKeyDecoder(decoder, keys);
    timeoutMs = wait.waitMs;
  }
  pollfd fds[2];
  nfds_t count = 0;
  if (keyboard >= 0) fds[count++] = {keyboard, POLLIN, 0};
  fds[count++] = {platform::posix::breakSignalDescriptor(), POLLIN, 0};
  int ready = poll(fds, count, timeoutMs);
  if (ready <= 0) {
    if (ready == 0 &&
        platform::posix::keyWaitAfter(decoder, platform::posix::millisecondsSince(lastByteTime), -1)
            .over) {
      platform::posix::flushKeyDecoder(decoder, keys);
    }
    return;
  }
  for (nfds_t i = 0; i < count; ++i) {
    if (fds[i].revents == 0) continue;
    if (fds[i].fd == keyboard) {
      uint8_t bytes[256];
      ssize_t n = read(fds[i].fd, bytes, sizeof bytes);
      if (n > 0) {
        feedBytes(bytes, size_t(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        keyboardGone = true;  // hung up: SIGHUP ends the process
      }
    } else {
      for (int k = platform::posix::takeBreakSignals(); k > 0; --k)
        keys.push_back(ctrlBreakKeystroke);
      platform::posix::serviceTerminalSignals();  // a resize or a resume redraws
    }
  }
}

void waitForAny() {
  platform::posix::flushScreen();
  while (keys.empty())
    pump(-1);
}

}  // namespace

namespace platform {

bool keystrokeWaiting() {
  platform::posix::flushScreen();
  pump(0);
  return !keys.empty();
}

uint16_t readKeystroke() {
  if (platform::posix::keyboardDescriptor() < 0) return 0x1C0D;  // no keyboard: Enter
  waitForAny();
  uint16_t key = keys.front();
  keys.pop_front();
  return key;
}

void awaitKeystroke() {
  if (platform::posix::keyboardDescriptor() < 0) return;
  waitForAny();
}

void flushKeyboard() {
  platform::posix::flushScreen();
  int keyboard = platform::posix::keyboardDescriptor();
  if (keyboard >= 0) tcflush(keyboard, TCIFLUSH);
  earlyBytesTaken = true;
  platform::posix::takeEarlyKeyBytes([](const uint8_t*, size_t) {});
  platform::posix::drainBreakSignals();
  keys.clear();
  decoder = platform::posix::KeyDecoder();
  typedText = platform::posix::LocaleDecoder();
}

void readKeyWithoutEcho() {
  readKeystroke();
}

void keyPromptPause() {
  platform::posix::flushScreen();
  timespec pause = {0, 500 * 1000 * 1000};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace platform
