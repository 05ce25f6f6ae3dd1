// TICKS.COM: writes the BIOS tick count (0040:006C, 18.2 ticks a second)
// to standard output as a decimal number and a line end, so that a batch
// file can time the programs it runs between two of them in emulated time.
#include "platform/dos/interrupts.h"

extern "C" [[noreturn]] void programEntry() {
  uint32_t ticks = platform::dos::peekWord(0x0040, 0x006C) | uint32_t(platform::dos::peekWord(0x0040, 0x006E)) << 16;
  char text[16];
  unsigned length = 0;
  char digits[12];
  unsigned count = 0;
  do {
    digits[count++] = char('0' + ticks % 10);
    ticks /= 10;
  } while (ticks != 0);
  while (count > 0)
    text[length++] = digits[--count];
  text[length++] = '\r';
  text[length++] = '\n';
  platform::dos::Registers write = platform::dos::registersFor(0x4000);
  write.bx = 1;
  write.cx = uint16_t(length);
  write.dx = platform::dos::offsetOf(text);
  platform::dos::callInterrupt21(&write);
  platform::dos::dosCall(0x4C00);
  for (;;) {
  }
}
