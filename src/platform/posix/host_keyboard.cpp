// The keyboard: terminal bytes decoded into keystrokes, and SIGINT as the
// Ctrl-Break keystroke. Waiting blocks in poll(); nothing spins.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

#include "platform/posix/clock.h"
#include "platform/posix/host_signals.h"
#include "platform/posix/key_decoder.h"
#include "platform/posix/locale_text.h"
#include "platform/posix/terminal.h"
#include "platform/services.h"

namespace {

constexpr uint16_t ctrlBreakKeystroke = 0x0000;

std::deque<uint16_t> keys;
host::KeyDecoder decoder;
host::LocaleDecoder typedText;
timespec lastByteTime;
bool keyboardGone = false;
bool earlyBytesTaken = false;

// Typed characters come in the locale's character set: each is decoded to
// its code page 437 code before it is a key (a character without one is the
// substitute, 26). Escape sequences are ASCII and pass as they are.
void feedBytes(const uint8_t* bytes, size_t count) {
  decoder.wholeCharacters = !host::localeTextIsBytes();
  for (size_t i = 0; i < count; ++i) {
    uint8_t characters[2];
    size_t n = host::decodeLocaleByte(typedText, bytes[i], characters);
    for (size_t c = 0; c < n; ++c)
      host::feedKeyByte(decoder, characters[c], keys);
  }
  clock_gettime(CLOCK_MONOTONIC, &lastByteTime);
}

// Reads what the keyboard and the signal pipe have, waiting up to timeoutMs
// (-1: until something comes).
void pump(int timeoutMs) {
  if (!earlyBytesTaken) {
    earlyBytesTaken = true;
    host::takeEarlyKeyBytes(feedBytes);
    // Keys typed before the cursor report are keys at hand: no waiting.
    if (!keys.empty()) timeoutMs = 0;
  }
  int keyboard = keyboardGone ? -1 : host::keyboardDescriptor();
  // A begun sequence waits for its next byte: a lone ESC briefly, one that
  // has clearly begun long enough for a slow link.
  if (host::keyDecoderWaiting(decoder)) {
    host::KeyWait wait =
        host::keyWaitAfter(decoder, host::millisecondsSince(lastByteTime), timeoutMs);
    if (wait.over) host::flushKeyDecoder(decoder, keys);
    timeoutMs = wait.waitMs;
  }
  pollfd fds[2];
  nfds_t count = 0;
  if (keyboard >= 0) fds[count++] = {keyboard, POLLIN, 0};
  fds[count++] = {host::breakSignalDescriptor(), POLLIN, 0};
  int ready = poll(fds, count, timeoutMs);
  if (ready <= 0) {
    if (ready == 0 && host::keyWaitAfter(decoder, host::millisecondsSince(lastByteTime), -1).over) {
      host::flushKeyDecoder(decoder, keys);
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
      for (int k = host::takeBreakSignals(); k > 0; --k)
        keys.push_back(ctrlBreakKeystroke);
      host::serviceTerminalSignals();  // a resize or a resume redraws
    }
  }
}

void waitForAny() {
  host::flushScreen();
  while (keys.empty())
    pump(-1);
}

}  // namespace

namespace platform {

bool keystrokeWaiting() {
  host::flushScreen();
  pump(0);
  return !keys.empty();
}

uint16_t readKeystroke() {
  if (host::keyboardDescriptor() < 0) return 0x1C0D;  // no keyboard: Enter
  waitForAny();
  uint16_t key = keys.front();
  keys.pop_front();
  return key;
}

void awaitKeystroke() {
  if (host::keyboardDescriptor() < 0) return;
  waitForAny();
}

void flushKeyboard() {
  host::flushScreen();
  int keyboard = host::keyboardDescriptor();
  if (keyboard >= 0) tcflush(keyboard, TCIFLUSH);
  earlyBytesTaken = true;
  host::takeEarlyKeyBytes([](const uint8_t*, size_t) {});
  host::drainBreakSignals();
  keys.clear();
  decoder = host::KeyDecoder();
  typedText = host::LocaleDecoder();
}

void readKeyWithoutEcho() {
  readKeystroke();
}

void keyPromptPause() {
  host::flushScreen();
  timespec pause = {0, 500 * 1000 * 1000};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace platform
