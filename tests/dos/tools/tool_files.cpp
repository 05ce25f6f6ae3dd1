#include "tool_files.h"

#include "platform/dos/interrupts.h"

extern char __bss_end[];

namespace tools {

bool tailWord(unsigned n, char* word, uint16_t capacity) {
  uint16_t segment = platform::dos::programSegment();
  uint8_t length = platform::dos::peekByte(segment, 0x80);
  uint16_t at = 0x81;
  uint16_t end = uint16_t(0x81 + length);
  for (unsigned index = 0;; ++index) {
    while (at < end && platform::dos::peekByte(segment, at) == ' ')
      ++at;
    if (at >= end) return false;
    uint16_t used = 0;
    while (at < end && platform::dos::peekByte(segment, at) != ' ') {
      uint8_t c = platform::dos::peekByte(segment, at++);
      if (index == n && used + 1 < capacity) word[used++] = char(c);
    }
    if (index == n) {
      word[used] = 0;
      return true;
    }
  }
}

int32_t readWholeFile(const char* path, uint8_t* bytes, uint16_t capacity) {
  platform::dos::Registers open = platform::dos::registersFor(0x3D00);
  open.dx = platform::dos::offsetOf(path);
  platform::dos::callInterrupt21(&open);
  if (platform::dos::carrySet(open)) return -1;
  platform::dos::Registers read = platform::dos::registersFor(0x3F00);
  read.bx = open.ax;
  read.cx = capacity;
  read.dx = platform::dos::offsetOf(bytes);
  platform::dos::callInterrupt21(&read);
  platform::dos::Registers close = platform::dos::registersFor(0x3E00);
  close.bx = open.ax;
  platform::dos::callInterrupt21(&close);
  return platform::dos::carrySet(read) ? -1 : int32_t(read.ax);
}

bool writeWholeFile(const char* path, const uint8_t* bytes, uint16_t count) {
  platform::dos::Registers create = platform::dos::registersFor(0x3C00);
  create.dx = platform::dos::offsetOf(path);
  platform::dos::callInterrupt21(&create);
  if (platform::dos::carrySet(create)) return false;
  platform::dos::Registers write = platform::dos::registersFor(0x4000);
  write.bx = create.ax;
  write.cx = count;
  write.dx = platform::dos::offsetOf(bytes);
  platform::dos::callInterrupt21(&write);
  platform::dos::Registers close = platform::dos::registersFor(0x3E00);
  close.bx = create.ax;
  platform::dos::callInterrupt21(&close);
  return !platform::dos::carrySet(write) && write.ax == count;
}

[[noreturn]] void hookAndStayResident(uint8_t vector, const void* handler, uint16_t* oldVector) {
  platform::dos::Registers old = platform::dos::dosCall(uint16_t(0x3500 | vector));
  oldVector[0] = old.bx;
  oldVector[1] = old.es;
  platform::dos::Registers hook = platform::dos::registersFor(uint16_t(0x2500 | vector));
  hook.dx = platform::dos::offsetOf(handler);
  platform::dos::callInterrupt21(&hook);

  platform::dos::Registers keep = platform::dos::registersFor(0x3100);
  keep.dx = uint16_t((platform::dos::offsetOf(__bss_end) + 15) / 16);
  platform::dos::callInterrupt21(&keep);
  for (;;) {
  }
}

[[noreturn]] void fail(const char* message, uint8_t status) {
  for (const char* c = message; *c != 0; ++c) {
    platform::dos::Registers out = platform::dos::registersFor(0x0200);
    out.dx = uint8_t(*c);
    platform::dos::callInterrupt21(&out);
  }
  platform::dos::dosCall(uint16_t(0x4C00 | status));
  for (;;) {
  }
}

}  // namespace tools
