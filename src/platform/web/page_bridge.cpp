// The page's side of each call is a method of Module.wexa, which the page's
// worker (page/worker.js) or the node driver of the tests gives the module
// before it starts.
#include "platform/web/page_bridge.h"

#include <emscripten.h>

namespace {

// clang-format off
EM_JS(int, js_standard_input_is_console, (), { return Module.wexa.stdinIsConsole ? 1 : 0; });
EM_JS(int, js_standard_output_is_console, (), { return Module.wexa.stdoutIsConsole ? 1 : 0; });

// Array.from splits the string by code point, so a character outside the basic plane takes one
// slot, not two. The pointer is a byte address; shifting it by 2 makes it an index of 32-bit
// slots. A tail longer than capacity is cut.
EM_JS(int, js_command_tail, (uint32_t* points, int capacity), {
  var tail = Array.from(Module.wexa.tail || "");
  var count = Math.min(tail.length, capacity);
  for (var i = 0; i < count; ++i) HEAPU32[(points >> 2) + i] = tail[i].codePointAt(0);
  return count;
});

EM_JS(void, js_write_standard_output, (int byte), { Module.wexa.writeStandardOutput(byte); });
EM_JS(int, js_read_standard_input, (), { return Module.wexa.readStandardInput(); });

// The two arrays handed over are views of the program's own memory, not copies, so a page that
// draws later must copy them before it returns. The addresses are halved because HEAPU16 counts in
// 16-bit units.
EM_JS(void, js_show_screen, (const uint16_t* cells, const uint16_t* glyphs, int rows,
                             int columns, int cursorRow, int cursorColumn, int cursorVisible,
                             int urgent), {
  var count = rows * columns;
  Module.wexa.showScreen(HEAPU16.subarray(cells >> 1, (cells >> 1) + count),
                         HEAPU16.subarray(glyphs >> 1, (glyphs >> 1) + count), rows, columns,
                         cursorRow, cursorColumn, cursorVisible != 0, urgent != 0);
});
EM_JS(void, js_beep, (), { Module.wexa.beep(); });

// The key as three numbers: scan code, character, and the shift keys as bits.
EM_JS(int, js_take_key_press, (uint32_t* fields), {
  var key = Module.wexa.takeKeyPress();
  if (!key) return 0;
  var at = fields >> 2;
  HEAPU32[at] = key.scan;
  HEAPU32[at + 1] = key.character;
  HEAPU32[at + 2] = (key.shift ? 1 : 0) | (key.ctrl ? 2 : 0) | (key.alt ? 4 : 0);
  return 1;
});
EM_JS(void, js_drop_key_presses, (), { Module.wexa.dropKeyPresses(); });
// Suspends the C++ call until the promise settles, while the browser's event loop goes on; without
// that no key event could arrive to end the wait.
EM_ASYNC_JS(void, js_wait_for_key_press, (), { await Module.wexa.keyPressWaiting(); });
EM_ASYNC_JS(void, js_sleep, (int milliseconds), {
  await new Promise(function(resolve) { setTimeout(resolve, milliseconds); });
});

EM_JS(void, js_ended, (int status), { Module.wexa.ended(status); });
// clang-format on

}  // namespace

namespace platform::web {

bool standardInputIsConsole() {
  return js_standard_input_is_console() != 0;
}

bool standardOutputIsConsole() {
  return js_standard_output_is_console() != 0;
}

uint16_t commandTail(uint32_t* points, uint16_t capacity) {
  // The count never exceeds capacity, itself 16 bits, so the cast loses nothing.
  return uint16_t(js_command_tail(points, capacity));
}

void writeStandardOutput(uint8_t byte) {
  js_write_standard_output(byte);
}

bool readStandardInput(uint8_t& byte) {
  int next = js_read_standard_input();
  // A negative number marks the end, since 0 is an ordinary byte; byte then keeps its old value.
  if (next < 0) return false;
  byte = uint8_t(next);
  return true;
}

void showScreen(const uint16_t* cells, const uint16_t* glyphs, uint16_t rows, uint16_t columns,
                uint16_t cursorRow, uint16_t cursorColumn, bool cursorVisible, bool urgent) {
  js_show_screen(cells, glyphs, rows, columns, cursorRow, cursorColumn, cursorVisible, urgent);
}

void beep() {
  js_beep();
}

// The fields come in the order js_take_key_press stores them, with the shift keys as bits: Shift
// and Alt together give 1 + 4 = 5. When the page holds no key, neither fields nor key is written.
bool takeKeyPress(KeyPress& key) {
  uint32_t fields[3];
  if (js_take_key_press(fields) == 0) return false;
  key = {uint8_t(fields[0]), fields[1], (fields[2] & 1) != 0, (fields[2] & 2) != 0,
         (fields[2] & 4) != 0};
  return true;
}

void dropKeyPresses() {
  js_drop_key_presses();
}

void waitForKeyPress() {
  js_wait_for_key_press();
}

void sleepMilliseconds(uint32_t milliseconds) {
  js_sleep(int(milliseconds));
}

[[noreturn]] void end(uint8_t status) {
  // The page must be told first, because the forced exit does not come back here.
  js_ended(status);
  emscripten_force_exit(status);
  __builtin_unreachable();
}

}  // namespace platform::web
