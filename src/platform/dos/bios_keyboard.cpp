// The keyboard through INT 16h. Where the BIOS knows the enhanced keyboard,
// its functions 10h and 11h are used, which also report F11, F12 and the
// grey cursor keys.
#include "platform/dos/interrupts.h"
#include "platform/seam/services.h"

namespace {

constexpr uint16_t biosKeyboardFlags3 = 0x0096;
constexpr uint8_t enhancedKeyboard = 0x10;
constexpr uint16_t zeroFlag = 0x0040;

uint16_t functionBase() {
  return (platform::dos::peekByte(platform::dos::biosDataSegment, biosKeyboardFlags3) &
          enhancedKeyboard) != 0
             ? 0x1000
             : 0x0000;
}

}  // namespace

namespace platform {

bool keystrokeWaiting() {
  platform::dos::Registers registers =
      platform::dos::registersFor(uint16_t(functionBase() | 0x0100));
  platform::dos::callInterrupt16(&registers);
  return (registers.flags & zeroFlag) == 0;
}

uint16_t readKeystroke() {
  platform::dos::Registers registers = platform::dos::registersFor(functionBase());
  platform::dos::callInterrupt16(&registers);
  uint16_t key = registers.ax;
  // The enhanced functions mark the grey keys with E0h where the others give
  // 0; the character E0h itself comes with scan code 0.
  if ((key & 0xFF) == 0xE0 && (key >> 8) != 0) key &= 0xFF00;
  return key;
}

void awaitKeystroke() {
  while (!keystrokeWaiting()) {
  }
}

}  // namespace platform
