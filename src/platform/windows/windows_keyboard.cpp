// The keyboard: console key events as PC keystrokes, and Ctrl-Break through
// the control handler. Waiting blocks on the console input and the break
// event; nothing spins.
#include <windows.h>

#include "platform/keystrokes/keystroke_buffer.h"
#include "platform/services.h"
#include "platform/windows/key_events.h"
#include "platform/windows/windows_console.h"

static_assert(winkeys::shiftPressed == SHIFT_PRESSED &&
              winkeys::leftAltPressed == LEFT_ALT_PRESSED &&
              winkeys::rightCtrlPressed == RIGHT_CTRL_PRESSED && winkeys::vkMenu == VK_MENU &&
              winkeys::vkNumLock == VK_NUMLOCK && winkeys::vkRightMenu == VK_RMENU &&
              winkeys::vkBack == VK_BACK && winkeys::vkTab == VK_TAB &&
              winkeys::vkReturn == VK_RETURN && winkeys::vkEscape == VK_ESCAPE &&
              winkeys::vkSpace == VK_SPACE);

namespace {

constexpr uint16_t ctrlBreakKeystroke = 0x0000;
constexpr uint16_t ctrlCKeystroke = 0x2E03;
keystrokes::KeystrokeBuffer typed;

// Takes every event the console holds, without waiting, then the control
// keys the handler saw: they came after the keys typed before them.
void pump() {
  HANDLE keyboard = win::keyboardHandle();
  for (;;) {
    DWORD waiting = 0;
    if (keyboard == nullptr || !GetNumberOfConsoleInputEvents(keyboard, &waiting) || waiting == 0) {
      break;
    }
    INPUT_RECORD record;
    DWORD read = 0;
    if (!ReadConsoleInputW(keyboard, &record, 1, &read) || read == 0) break;
    if (record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    winkeys::KeyEvent event = {key.bKeyDown != FALSE, key.wVirtualKeyCode, key.wVirtualScanCode,
                               uint16_t(key.uChar.UnicodeChar), key.dwControlKeyState};
    uint16_t keystroke = 0;
    if (!winkeys::keystrokeOf(event, keystroke)) continue;
    // A held key repeats as the BIOS would repeat it.
    for (WORD n = key.wRepeatCount == 0 ? 1 : key.wRepeatCount; n > 0; --n)
      keystrokes::push(typed, keystroke);
  }
  win::ControlKeys control = win::takeControlKeys();
  for (; control.ctrlC > 0; --control.ctrlC)
    keystrokes::push(typed, ctrlCKeystroke);
  for (; control.ctrlBreak > 0; --control.ctrlBreak)
    keystrokes::push(typed, ctrlBreakKeystroke);
}

void waitForAny() {
  pump();
  while (typed.length == 0) {
    HANDLE handles[2] = {win::breakEvent(), win::keyboardHandle()};
    WaitForMultipleObjects(handles[1] != nullptr ? 2 : 1, handles, FALSE, INFINITE);
    pump();
  }
}

}  // namespace

namespace platform {

bool keystrokeWaiting() {
  pump();
  return typed.length > 0;
}

uint16_t readKeystroke() {
  if (win::keyboardHandle() == nullptr) return 0x1C0D;  // no keyboard: Enter
  waitForAny();
  return keystrokes::pop(typed);
}

void awaitKeystroke() {
  if (win::keyboardHandle() == nullptr) return;
  waitForAny();
}

void flushKeyboard() {
  if (win::keyboardHandle() != nullptr) FlushConsoleInputBuffer(win::keyboardHandle());
  win::takeControlKeys();
  keystrokes::clear(typed);
}

void readKeyWithoutEcho() {
  readKeystroke();
}

void keyPromptPause() {
  Sleep(500);
}

}  // namespace platform
