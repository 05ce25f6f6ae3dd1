/* A .COM program: one segment, loaded at offset 100h behind the program
   segment prefix. The zeroed data follows the file's bytes, then the stack;
   the rest of the segment is free. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)
SECTIONS {
  . = 0x100;
  .text : { *(.text.startup*) *(.text*) }
  .rodata : { *(.rodata*) }
  .data : { *(.data*) }
  .bss (NOLOAD) : { __bss_start = .; *(.bss*) *(COMMON) __bss_end = .; }
  __stack_size = 2048;
  __stack_top = ALIGN(__bss_end, 16) + __stack_size;
  __program_paragraphs = (__stack_top + 15) / 16;
  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) }
}
/* SP must stay below 10000h: a push from 10000h would leave ESP's high word
   set, and 32-bit addressing through ESP would then leave the segment. */
ASSERT(__stack_top <= 0xFFF0, "the program does not fit its 64 KiB segment with a 2,048-byte stack")
