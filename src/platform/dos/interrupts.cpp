// The interrupt-call routines: 16-bit code that moves a register block into
// the registers, raises the interrupt and moves the registers back. Every
// 32-bit register is kept, since DOS, the BIOS and resident programs only
// promise to keep the 16-bit halves, if that.
#include "platform/dos/interrupts.h"

// Registers block offsets: ax 0, bx 2, cx 4, dx 6, si 8, di 10, ds 12,
// es 14, flags 16. The block's address comes in EAX.
asm(R"(
  .code16
  .macro INTERRUPT_CALL name, number
  .section .text.\name,"ax",@progbits
  .globl \name
\name:
  pushal
  pushw %ds
  pushw %es
  pushl %eax
  movl %eax, %esi
  pushw 12(%si)
  movw 14(%si), %es
  movw 0(%si), %ax
  movw 2(%si), %bx
  movw 4(%si), %cx
  movw 6(%si), %dx
  movw 10(%si), %di
  movw 8(%si), %si
  popw %ds
  int $\number
  cld
  pushfw
  pushw %ds
  pushw %si
  movw %ss, %si
  movw %si, %ds
  movl 6(%esp), %esi
  movw %ax, 0(%si)
  movw %bx, 2(%si)
  movw %cx, 4(%si)
  movw %dx, 6(%si)
  movw %di, 10(%si)
  movw %es, 14(%si)
  popw 8(%si)
  popw 12(%si)
  popw 16(%si)
  popl %eax
  popw %es
  popw %ds
  popal
  retl
  .endm

  INTERRUPT_CALL callInterrupt10, 0x10
  INTERRUPT_CALL callInterrupt16, 0x16
  INTERRUPT_CALL callInterrupt21, 0x21
  .code16gcc
  .text
)");

namespace platform::dos {

uint16_t programSegment() {
  uint16_t segment;
  asm("movw %%ds, %0" : "=r"(segment));
  return segment;
}

Registers registersFor(uint16_t ax) {
  uint16_t segment = programSegment();
  return {ax, 0, 0, 0, 0, 0, segment, segment, 0};
}

Registers dosCall(uint16_t ax) {
  Registers registers = registersFor(ax);
  callInterrupt21(&registers);
  return registers;
}

uint8_t peekByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0"
               : "=q"(value)
               : "r"(segment), "r"(uint32_t(offset)));
  return value;
}

uint16_t peekWord(uint16_t segment, uint16_t offset) {
  uint16_t value;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%k2), %0"
               : "=r"(value)
               : "r"(segment), "r"(uint32_t(offset)));
  return value;
}

void pokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  asm volatile("movw %w0, %%fs\n\tmovw %w1, %%fs:(%k2)"
               :
               : "r"(segment), "r"(value), "r"(uint32_t(offset))
               : "memory");
}

}  // namespace platform::dos
