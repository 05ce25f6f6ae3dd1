// BLOCKRD.COM FILE: reads the file from start to end in blocks of 4 KiB,
// one DOS read a block, and nothing else: what reading the file costs.
#include "platform/dos/interrupts.h"

namespace {

uint8_t block[4096];
char path[128];

}  // namespace

extern "C" [[noreturn]] void programEntry() {
  uint16_t segment = platform::dos::programSegment();
  uint8_t length = platform::dos::peekByte(segment, 0x80);
  unsigned used = 0;
  for (uint16_t at = 0x81; at < 0x81 + length && used + 1 < sizeof path; ++at) {
    char c = char(platform::dos::peekByte(segment, at));
    if (c != ' ') path[used++] = c;
  }
  path[used] = 0;
  platform::dos::Registers open = platform::dos::registersFor(0x3D00);
  open.dx = platform::dos::offsetOf(path);
  platform::dos::callInterrupt21(&open);
  uint8_t status = 1;
  if (!platform::dos::carrySet(open)) {
    for (;;) {
      platform::dos::Registers read = platform::dos::registersFor(0x3F00);
      read.bx = open.ax;
      read.cx = sizeof block;
      read.dx = platform::dos::offsetOf(block);
      platform::dos::callInterrupt21(&read);
      if (platform::dos::carrySet(read) || read.ax < sizeof block) break;
    }
    platform::dos::Registers close = platform::dos::registersFor(0x3E00);
    close.bx = open.ax;
    platform::dos::callInterrupt21(&close);
    status = 0;
  }
  platform::dos::dosCall(uint16_t(0x4C00 | status));
  for (;;) {
  }
}
