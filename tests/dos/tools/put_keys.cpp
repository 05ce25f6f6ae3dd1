// KEYS.COM FILE: types keystrokes for the DOSBox tests.
//
// FILE holds 16-bit keystrokes (scan code high, character low). Those before
// the word FFFFh are put into the BIOS keyboard buffer at once (INT 16h
// function 05h), as keys typed ahead of the program. Those after it are
// typed one at a time, each when a program asks INT 16h for a key while the
// buffer is empty: KEYS then stays resident on INT 16h. The word FFFEh among
// them takes a snapshot instead: the screen on display is copied into the
// next text page (1 to 7) with the cursor, for SCREEN.COM to save later.
#include "platform/dos/interrupts.h"
#include "screen_layout.h"
#include "tool_files.h"

extern "C" {
uint16_t feederNext = 0;
uint16_t feederEnd = 0;
uint16_t feederPage = 1;
uint16_t feederDelivered = 0;
uint16_t feederTotal = 0;
uint16_t feederOldVector[2] = {0, 0};
void keyFeederHook();
}

asm(R"(
  .code16
  .section .text.keyFeederHook,"ax",@progbits
  .globl keyFeederHook
keyFeederHook:
  cmpb $0x00, %ah
  je 1f
  cmpb $0x01, %ah
  je 1f
  cmpb $0x10, %ah
  je 1f
  cmpb $0x11, %ah
  je 1f
  ljmp *%cs:feederOldVector
1:
  pushw %ax
  pushw %bx
  pushw %cx
  pushw %dx
  pushw %si
  pushw %di
  pushw %ds
  pushw %es
  movw %cs, %bx
  movw %bx, %ds
2:
  movw $0x40, %bx
  movw %bx, %es
  movw %es:0x1A, %bx
  cmpw %es:0x1C, %bx
  jne 9f
  movw feederNext, %si
  cmpw feederEnd, %si
  jae 9f
  movw (%si), %ax
  addw $2, feederNext
  cmpw $0xFFFE, %ax
  jne 3f
  call feederSnapshot
  jmp 2b
3:
  movw %ax, %cx
  movb $0x05, %ah
  pushfw
  lcall *feederOldVector
  incw feederDelivered
  call feederStatus
9:
  popw %es
  popw %ds
  popw %di
  popw %si
  popw %dx
  popw %cx
  popw %bx
  popw %ax
  ljmp *%cs:feederOldVector

# Copies the page on display into page feederPage, the cursor behind it.
# ES is the BIOS data segment, DS the feeder's.
feederSnapshot:
  cmpw $8, feederPage
  jae 8f
  movw %es:0x4A, %ax
  movb %es:0x84, %cl
  incb %cl
  cmpb $1, %cl
  jne 4f
  movb $25, %cl
4:
  xorb %ch, %ch
  mulw %cx
  movw %ax, %cx
  movb %es:0x62, %bl
  xorb %bh, %bh
  shlw $1, %bx
  movw %es:0x50(%bx), %dx
  movw %es:0x60, %bx
  movw %es:0x4E, %si
  movw feederPage, %di
  shlw $12, %di
  pushw %ds
  movw $0xB800, %ax
  movw %ax, %ds
  movw %ax, %es
  pushw %di
  cld
  rep movsw
  popw %di
  movw $0x4E53, %es:4000(%di)
  movw %dx, %es:4002(%di)
  movw %bx, %es:4004(%di)
  popw %ds
  incw feederPage
8:
  ret

# The delivered and total counts at the end of page 7.
feederStatus:
  pushw %es
  movw $0xB800, %ax
  movw %ax, %es
  movw $0x454B, %es:0x7FF0
  movw feederDelivered, %ax
  movw %ax, %es:0x7FF2
  movw feederTotal, %ax
  movw %ax, %es:0x7FF4
  popw %es
  ret
  .code16gcc
  .text
)");

namespace {

constexpr uint16_t laterKeys = 0xFFFF;
constexpr uint16_t snapshotWord = 0xFFFE;
constexpr uint16_t maxWords = 1024;
uint16_t script[maxWords];

void putKey(uint16_t key) {
  platform::dos::Registers r = platform::dos::registersFor(0x0500);
  r.cx = key;
  platform::dos::callInterrupt16(&r);
  if ((r.ax & 0xFF) != 0) tools::fail("KEYS: the keyboard buffer is full\r\n", 1);
}

void writeStatus() {
  platform::dos::pokeWord(tools::textMemory, tools::feederStatus, tools::feederMagic);
  platform::dos::pokeWord(tools::textMemory, uint16_t(tools::feederStatus + 2), feederDelivered);
  platform::dos::pokeWord(tools::textMemory, uint16_t(tools::feederStatus + 4), feederTotal);
}

}  // namespace

extern "C" [[noreturn]] void programEntry() {
  char path[80];
  if (!tools::tailWord(0, path, sizeof path)) tools::fail("usage: KEYS FILE\r\n", 2);
  int32_t bytes = tools::readWholeFile(path, reinterpret_cast<uint8_t*>(script), sizeof script);
  if (bytes < 0) tools::fail("KEYS: cannot read the file\r\n", 2);
  uint16_t words = uint16_t(bytes / 2);

  uint16_t i = 0;
  for (; i < words && script[i] != laterKeys; ++i)
    putKey(script[i]);
  if (i + 1 >= words) {
    platform::dos::dosCall(0x4C00);
    for (;;) {
    }
  }

  feederNext = platform::dos::offsetOf(&script[i + 1]);
  feederEnd = platform::dos::offsetOf(&script[words]);
  for (uint16_t k = uint16_t(i + 1); k < words; ++k) {
    if (script[k] != snapshotWord) ++feederTotal;
  }
  writeStatus();

  tools::hookAndStayResident(0x16, reinterpret_cast<const void*>(keyFeederHook), feederOldVector);
}
