// The first instructions of a .COM program: DOS enters at offset 100h with
// CS = DS = ES = SS on the program segment prefix.
//
// Until the processor is known to be a 386 or later, only 8086 instructions
// are used, so that an older PC gets a message instead of a crash. Then the
// memory DOS gave is checked against what the program needs, the zeroed
// data is cleared (DOS loads only the file's bytes), the stack is put right
// above it with the high word of ESP zero, and programEntry takes over.

asm(R"(
  .code16
  .section .text.startup,"ax",@progbits
  .globl _start
_start:
  cld
  # An 8086 keeps flag bits 12-15 set, a 286 in real mode keeps them clear;
  # a 386 lets bits 12-14 change. The flags DOS gave (interrupts enabled)
  # are put back after the test.
  pushfw
  pushfw
  popw %ax
  andw $0x0FFF, %ax
  pushw %ax
  popfw
  pushfw
  popw %ax
  andw $0xF000, %ax
  cmpw $0xF000, %ax
  je 1f
  pushfw
  popw %ax
  orw $0x7000, %ax
  pushw %ax
  popfw
  pushfw
  popw %ax
  popfw
  testw $0x7000, %ax
  jz 1f

  # Offset 2 of the program segment prefix: the first segment past the
  # memory DOS gave the program.
  movw 2, %ax
  movw %cs, %bx
  subw %bx, %ax
  cmpw $__program_paragraphs, %ax
  jb 2f

  movw $__bss_start, %di
  movw $__bss_end, %cx
  subw %di, %cx
  xorb %al, %al
  rep stosb
  movl $__stack_top, %esp
  calll programEntry
3:
  jmp 3b

1:
  movw $needs386, %dx
  jmp 4f
2:
  movw $needsMemory, %dx
4:
  movb $0x09, %ah
  int $0x21
  int $0x20

needs386:
  .ascii "Requires a 386 or later\r\n$"
needsMemory:
  .ascii "Out of memory\r\n$"
  .code16gcc
  .text
)");
