// The BIOS keyboard over the keys the page saw on its screen: each taken
// from the page in turn and made a PC keystroke, held in a buffer of the
// BIOS's kind. Waiting hands the page control until a key comes (Asyncify):
// nothing spins, and the page stays responsive.
#include "platform/services.h"
#include "platform/web/page_bridge.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_screen.h"

namespace {

constexpr unsigned bufferCapacity = 64;

uint16_t buffer[bufferCapacity];
unsigned bufferStart = 0;
unsigned bufferLength = 0;

void push(uint16_t keystroke) {
  // A full buffer refuses the key, as the BIOS's does.
  if (bufferLength == bufferCapacity) return;
  buffer[(bufferStart + bufferLength) % bufferCapacity] = keystroke;
  ++bufferLength;
}

uint16_t pop() {
  uint16_t keystroke = buffer[bufferStart];
  bufferStart = (bufferStart + 1) % bufferCapacity;
  --bufferLength;
  return keystroke;
}

void takeKeyPresses() {
  page::KeyPress key;
  while (page::takeKeyPress(key)) {
    uint16_t keystroke = 0;
    if (webkeys::keystrokeOf(key, keystroke)) push(keystroke);
  }
}

void waitForKeystroke() {
  takeKeyPresses();
  if (bufferLength > 0) return;
  web::showScreenNow();
  while (bufferLength == 0) {
    page::waitForKeyPress();
    takeKeyPresses();
  }
}

}  // namespace

namespace platform {

bool keystrokeWaiting() {
  takeKeyPresses();
  return bufferLength > 0;
}

uint16_t readKeystroke() {
  waitForKeystroke();
  return pop();
}

void awaitKeystroke() {
  waitForKeystroke();
}

void flushKeyboard() {
  page::dropKeyPresses();
  bufferStart = 0;
  bufferLength = 0;
}

void readKeyWithoutEcho() {
  readKeystroke();
}

void keyPromptPause() {
  web::showScreenNow();
  page::sleepMilliseconds(500);
}

}  // namespace platform
