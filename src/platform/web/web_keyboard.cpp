// The BIOS keyboard over the keys the page saw on its screen: each taken
// from the page in turn and made a PC keystroke, held in a buffer of the
// BIOS's kind. Waiting hands the page control until a key comes (Asyncify):
// nothing spins, and the page stays responsive.
#include "platform/seam/services.h"
#include "platform/shared/keystroke_buffer/keystroke_buffer.h"
#include "platform/web/page_bridge.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_screen.h"

namespace {

platform::keystrokes::KeystrokeBuffer typed;

void takeKeyPresses() {
  platform::web::KeyPress key;
  while (platform::web::takeKeyPress(key)) {
    uint16_t keystroke = 0;
    if (platform::web::keystrokeOf(key, keystroke)) platform::keystrokes::push(typed, keystroke);
  }
}

void waitForKeystroke() {
  takeKeyPresses();
  if (typed.length > 0) return;
  platform::web::showScreenNow();
  while (typed.length == 0) {
    platform::web::waitForKeyPress();
    takeKeyPresses();
  }
}

}  // namespace

namespace platform {

bool keystrokeWaiting() {
  takeKeyPresses();
  return typed.length > 0;
}

uint16_t readKeystroke() {
  waitForKeystroke();
  return platform::keystrokes::pop(typed);
}

void awaitKeystroke() {
  waitForKeystroke();
}

void flushKeyboard() {
  platform::web::dropKeyPresses();
  platform::keystrokes::clear(typed);
}

void readKeyWithoutEcho() {
  readKeystroke();
}

void keyPromptPause() {
  platform::web::showScreenNow();
  platform::web::sleepMilliseconds(500);
}

}  // namespace platform
