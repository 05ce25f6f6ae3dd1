// The keyboard: console key events as PC keystrokes, and Ctrl-Break through
// the control handler. Waiting blocks on the console input and the break
// event; nothing spins.
#include <windows.h>

#include "platform/seam/services.h"
#include "platform/shared/keystroke_buffer/keystroke_buffer.h"
#include "platform/windows/key_events.h"
#include "platform/windows/windows_console.h"

static_assert(platform::windows::shiftPressed == SHIFT_PRESSED &&
              platform::windows::leftAltPressed == LEFT_ALT_PRESSED &&
              platform::windows::rightCtrlPressed == RIGHT_CTRL_PRESSED &&
              platform::windows::vkMenu == VK_MENU && platform::windows::vkNumLock == VK_NUMLOCK &&
              platform::windows::vkRightMenu == VK_RMENU && platform::windows::vkBack == VK_BACK &&
              platform::windows::vkTab == VK_TAB && platform::windows::vkReturn == VK_RETURN &&
              platform::windows::vkEscape == VK_ESCAPE && platform::windows::vkSpace == VK_SPACE);

namespace {

constexpr uint16_t ctrlBreakKeystroke = 0x0000;
constexpr uint16_t ctrlCKeystroke = 0x2E03;
platform::keystrokes::KeystrokeBuffer typed;

// Takes every event the console holds, without waiting, then the control
// keys the handler saw: they came after the keys typed before them.
void pump() {
  HANDLE keyboard = platform::windows::keyboardHandle();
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
    platform::windows::KeyEvent event = {key.bKeyDown != FALSE, key.wVirtualKeyCode,
                                         key.wVirtualScanCode, uint16_t(key.uChar.UnicodeChar),
                                         key.dwControlKeyState};
    uint16_t keystroke = 0;
    if (!platform::windows::keystrokeOf(event, keystroke)) continue;
    // A held key repeats as the BIOS would repeat it.
    for (WORD n = key.wRepeatCount == 0 ? 1 : key.wRepeatCount; n > 0; --n)
      platform::keystrokes::push(typed, keystroke);
  }
  platform::windows::ControlKeys control = platform::windows::takeControlKeys();
  for (; control.ctrlC > 0; --control.ctrlC)
    platform::keystrokes::push(typed, ctrlCKeystroke);
  for (; control.ctrlBreak > 0; --control.ctrlBreak)
    platform::keystrokes::push(typed, ctrlBreakKeystroke);
}

void waitForAny() {
  pump();
  while (typed.length == 0) {
    HANDLE handles[2] = {platform::windows::breakEvent(), platform::windows::keyboardHandle()};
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
  if (platform::windows::keyboardHandle() == nullptr) return 0x1C0D;  // no keyboard: Enter
  waitForAny();
  return platform::keystrokes::pop(typed);
}

void awaitKeystroke() {
  if (platform::windows::keyboardHandle() == nullptr) return;
  waitForAny();
}

void flushKeyboard() {
  if (platform::windows::keyboardHandle() != nullptr)
    FlushConsoleInputBuffer(platform::windows::keyboardHandle());
  platform::windows::takeControlKeys();
  platform::keystrokes::clear(typed);
}

void readKeyWithoutEcho() {
  readKeystroke();
}

void keyPromptPause() {
  Sleep(500);
}

}  // namespace platform
