/*
 * Wraps INT 21h for the small test programs. Pointers go to DOS as bare offsets, so strings and
 * buffers must lie in the segment the interrupt calls work with. Failures come back from DOS in
 * the carry flag and leave the helpers as plain return values.
 */
#include "tool_files.h"

#include "platform/dos/interrupts.h"

extern char __bss_end[];

namespace tools {

bool tailWord(unsigned n, char* word, uint16_t capacity) {
  uint16_t segment = dos::programSegment();
  uint8_t length = dos::peekByte(segment, 0x80);
  uint16_t at = 0x81;
  // One past the tail's last character: a length byte of 4 gives 85h, so 81h to 84h are read.
  uint16_t end = uint16_t(0x81 + length);
  for (unsigned index = 0;; ++index) {
    while (at < end && dos::peekByte(segment, at) == ' ')
      ++at;
    if (at >= end) return false;
    uint16_t used = 0;
    while (at < end && dos::peekByte(segment, at) != ' ') {
      uint8_t c = dos::peekByte(segment, at++);
      // Words before the n-th are walked over but not stored. A long word is cut to leave room for
      // the zero: capacity 4 keeps three characters.
      if (index == n && used + 1 < capacity) word[used++] = char(c);
    }
    if (index == n) {
      word[used] = 0;
      return true;
    }
  }
}

int32_t readWholeFile(const char* path, uint8_t* bytes, uint16_t capacity) {
  dos::Registers open = dos::registersFor(0x3D00);
  open.dx = dos::offsetOf(path);
  dos::callInterrupt21(&open);
  if (dos::carrySet(open)) return -1;
  dos::Registers read = dos::registersFor(0x3F00);
  read.bx = open.ax;
  read.cx = capacity;
  read.dx = dos::offsetOf(bytes);
  dos::callInterrupt21(&read);
  dos::Registers close = dos::registersFor(0x3E00);
  close.bx = open.ax;
  dos::callInterrupt21(&close);
  return dos::carrySet(read) ? -1 : int32_t(read.ax);
}

bool writeWholeFile(const char* path, const uint8_t* bytes, uint16_t count) {
  dos::Registers create = dos::registersFor(0x3C00);
  create.dx = dos::offsetOf(path);
  dos::callInterrupt21(&create);
  if (dos::carrySet(create)) return false;
  dos::Registers write = dos::registersFor(0x4000);
  write.bx = create.ax;
  write.cx = count;
  write.dx = dos::offsetOf(bytes);
  dos::callInterrupt21(&write);
  dos::Registers close = dos::registersFor(0x3E00);
  close.bx = create.ax;
  dos::callInterrupt21(&close);
  // On a full disk DOS clears carry but reports fewer bytes written, so the count is compared too.
  return !dos::carrySet(write) && write.ax == count;
}

[[noreturn]] void hookAndStayResident(uint8_t vector, const void* handler, uint16_t* oldVector) {
  dos::Registers old = dos::dosCall(uint16_t(0x3500 | vector));
  oldVector[0] = old.bx;
  oldVector[1] = old.es;
  dos::Registers hook = dos::registersFor(uint16_t(0x2500 | vector));
  hook.dx = dos::offsetOf(handler);
  dos::callInterrupt21(&hook);

  dos::Registers keep = dos::registersFor(0x3100);
  // Rounds up to 16-byte paragraphs, the unit function 31h takes: 1234h bytes give 124h.
  keep.dx = uint16_t((dos::offsetOf(__bss_end) + 15) / 16);
  dos::callInterrupt21(&keep);
  for (;;) {
  }
}

[[noreturn]] void fail(const char* message, uint8_t status) {
  for (const char* c = message; *c != 0; ++c) {
    dos::Registers out = dos::registersFor(0x0200);
    out.dx = uint8_t(*c);
    dos::callInterrupt21(&out);
  }
  dos::dosCall(uint16_t(0x4C00 | status));
  for (;;) {
  }
}

}  // namespace tools
