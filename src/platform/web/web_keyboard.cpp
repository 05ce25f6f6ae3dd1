// The BIOS keyboard over the keys the page saw on its screen: each taken
// from the page in turn and made a PC keystroke, held in a buffer of the
// BIOS's kind. Waiting hands the page control until a key comes (Asyncify):
// nothing spins, and the page stays responsive.
#include "platform/keystrokes/keystroke_buffer.h"
#include "platform/services.h"
#include "platform/web/page_bridge.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_screen.h"

namespace {

keystrokes::KeystrokeBuffer typed;

void takeKeyPresses() {
  page::KeyPress key;
  while (page::takeKeyPress(key)) {
    uint16_t keystroke = 0;
    if (webkeys::keystrokeOf(key, keystroke)) keystrokes::push(typed, keystroke);
  }
}

void waitForKeystroke() {
  takeKeyPresses();
  if (typed.length > 0) return;
  web::showScreenNow();
  while (typed.length == 0) {
    page::waitForKeyPress();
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
  return keystrokes::pop(typed);
}

void awaitKeystroke() {
  waitForKeystroke();
}

void flushKeyboard() {
  page::dropKeyPresses();
  keystrokes::clear(typed);
}

void readKeyWithoutEcho() {
  readKeystroke();
}

void keyPromptPause() {
  web::showScreenNow();
  page::sleepMilliseconds(500);
}

}  // namespace platform
