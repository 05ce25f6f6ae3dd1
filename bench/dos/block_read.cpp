// BLOCKRD.COM FILE: reads the file from start to end in blocks of 4 KiB,
// one DOS read a block, and nothing else: what reading the file costs.
#include "platform/dos/interrupts.h"

namespace {

uint8_t block[4096];
char path[128];

}  // namespace

extern "C" [[noreturn]] void programEntry() {
  uint16_t segment = dos::programSegment();
  uint8_t length = dos::peekByte(segment, 0x80);
  unsigned used = 0;
  for (uint16_t at = 0x81; at < 0x81 + length && used + 1 < sizeof path; ++at) {
    char c = char(dos::peekByte(segment, at));
    if (c != ' ') path[used++] = c;
  }
  path[used] = 0;
  dos::Registers open = dos::registersFor(0x3D00);
  open.dx = dos::offsetOf(path);
  dos::callInterrupt21(&open);
  uint8_t status = 1;
  if (!dos::carrySet(open)) {
    for (;;) {
      dos::Registers read = dos::registersFor(0x3F00);
      read.bx = open.ax;
      read.cx = sizeof block;
      read.dx = dos::offsetOf(block);
      dos::callInterrupt21(&read);
      if (dos::carrySet(read) || read.ax < sizeof block) break;
    }
    dos::Registers close = dos::registersFor(0x3E00);
    close.bx = open.ax;
    dos::callInterrupt21(&close);
    status = 0;
  }
  dos::dosCall(uint16_t(0x4C00 | status));
  for (;;) {
  }
}
