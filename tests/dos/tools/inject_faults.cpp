// FAULTS.COM: device failures on demand, and DOS state, for the DOSBox tests.
//
// FAULTS FF:KK:AA:DDDD[:HH[:NN]] ...   (up to 4, hexadecimal) stays resident
//   on INT 21h: the first call of function FF (on handle HH, in BX, when
//   given and not FF; after NN such calls have gone through, when given)
//   fails as a device failure does under DOS.
//   The caller's registers are saved on its stack as DOS saves them, and
//   INT 24h is raised with AH = AA (the failure's flags), AL = 2 (drive C:),
//   DI = KK (its kind) and BP:SI on a device header with attributes DDDD.
//   The handler's answer is kept: Ignore (0) lets the call run; any other
//   answer fails it (carry set, AX = 53h). A handler that returns straight to
//   the program leaves the answer "none".
// FAULTS /B0 or /B1 sets DOS's break checking off or on.
// FAULTS /R FILE writes "answers=A1 A2 A3 A4 break=B": each answer in hex,
//   FE for a fault that did not fire, FF for one that fired with no answer.
#include "platform/dos/interrupts.h"
#include "tool_files.h"

namespace {

constexpr uint16_t textMemory = 0xB800;
constexpr uint16_t faultStatus = 0x7FE0;  // page 7, before the key feeder's counts
constexpr uint16_t faultMagic = 0x4146;   // "FA"
constexpr unsigned faultCount = 4;

}  // namespace

extern "C" {
// Per fault: function, kind, flags, fired, attributes (2), answer, spare,
// handle (FFh: any), calls still to let through, and six spare bytes.
constexpr unsigned faultEntry = 16;
uint8_t faultTable[faultCount * faultEntry] = {};
uint16_t faultCurrent = 0;
uint16_t faultOldVector[2] = {0, 0};
// A device header: next (4), attributes (2), strategy, interrupt, name.
uint8_t faultDevice[18] = {0xFF, 0xFF, 0xFF, 0xFF, 0,   0,   0,   0,   0,
                           0,    'T',  'E',  'S',  'T', ' ', ' ', ' ', ' '};
void faultHook();
}

asm(R"(
  .code16
  .section .text.faultHook,"ax",@progbits
  .globl faultHook
faultHook:
  pushw %di
  pushw %si
  movw $faultTable, %si
  movw $4, %di
1:
  cmpb %ah, %cs:0(%si)
  jne 2f
  cmpb $0, %cs:3(%si)
  jne 2f
  cmpb $0xFF, %cs:8(%si)
  je 6f
  cmpb %bl, %cs:8(%si)
  jne 2f
6:
  cmpb $0, %cs:9(%si)
  je 3f
  decb %cs:9(%si)
2:
  addw $16, %si
  decw %di
  jnz 1b
  popw %si
  popw %di
  ljmp *%cs:faultOldVector
3:
  movb $1, %cs:3(%si)
  movb $0xFF, %cs:6(%si)
  movw %si, %cs:faultCurrent
  call faultShow
  popw %si
  popw %di
  # As DOS: the caller's registers on its stack, AX on top.
  pushw %es
  pushw %ds
  pushw %bp
  pushw %di
  pushw %si
  pushw %dx
  pushw %cx
  pushw %bx
  pushw %ax
  movw %cs:faultCurrent, %si
  movzbw %cs:1(%si), %di
  movw %cs:4(%si), %ax
  movw %ax, %cs:faultDevice+4
  movb %cs:2(%si), %ah
  movb $2, %al
  movw %cs, %bp
  movw $faultDevice, %si
  int $0x24
  movw %cs:faultCurrent, %si
  movb %al, %cs:6(%si)
  call faultShow
  cmpb $0, %al
  je 4f
  popw %ax
  popw %bx
  popw %cx
  popw %dx
  popw %si
  popw %di
  popw %bp
  popw %ds
  popw %es
  pushw %bp
  movw %sp, %bp
  orw $1, 6(%bp)
  popw %bp
  movw $0x53, %ax
  iret
4:
  popw %ax
  popw %bx
  popw %cx
  popw %dx
  popw %si
  popw %di
  popw %bp
  popw %ds
  popw %es
  ljmp *%cs:faultOldVector

# The four answers into the text memory, where FAULTS /R finds them.
faultShow:
  pushw %es
  pushw %ax
  pushw %bx
  pushw %si
  movw $0xB800, %ax
  movw %ax, %es
  movw $faultTable, %si
  xorw %bx, %bx
5:
  movb %cs:6(%si), %al
  movb %al, %es:0x7FE2(%bx)
  addw $16, %si
  incw %bx
  cmpw $4, %bx
  jb 5b
  popw %si
  popw %bx
  popw %ax
  popw %es
  ret
  .code16gcc
  .text
)");

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads hexadecimal digits up to a colon or the end; false on anything else.
bool hexField(const char*& at, uint16_t& value) {
  value = 0;
  int digits = 0;
  for (; *at != 0 && *at != ':'; ++at, ++digits) {
    int d = hexDigit(*at);
    if (d < 0) return false;
    value = uint16_t(value * 16 + d);
  }
  if (*at == ':') ++at;
  return digits > 0;
}

char hexOf(unsigned v) {
  return "0123456789ABCDEF"[v & 15];
}

[[noreturn]] void endWith(uint8_t status) {
  platform::dos::dosCall(uint16_t(0x4C00 | status));
  for (;;) {
  }
}

[[noreturn]] void report(const char* path) {
  char text[] = "answers=FE FE FE FE break=0\r\n";
  bool present = platform::dos::peekWord(textMemory, faultStatus) == faultMagic;
  for (unsigned i = 0; i < faultCount; ++i) {
    uint8_t answer =
        present ? platform::dos::peekByte(textMemory, uint16_t(faultStatus + 2 + i)) : 0xFE;
    text[8 + 3 * i] = hexOf(answer >> 4);
    text[9 + 3 * i] = hexOf(answer);
  }
  text[26] = char('0' + (platform::dos::dosCall(0x3300).dx & 1));
  if (!tools::writeWholeFile(path, reinterpret_cast<const uint8_t*>(text), sizeof text - 1)) {
    tools::fail("FAULTS: cannot write the report\r\n", 1);
  }
  endWith(0);
}

}  // namespace

extern "C" [[noreturn]] void programEntry() {
  char word[40];
  if (!tools::tailWord(0, word, sizeof word)) {
    tools::fail("usage: FAULTS FF:KK:AA:DDDD[:HH[:NN]] ...\r\n", 2);
  }
  if (word[0] == '/' && (word[1] == 'R' || word[1] == 'r')) {
    if (!tools::tailWord(1, word, sizeof word)) tools::fail("usage: FAULTS /R FILE\r\n", 2);
    report(word);
  }
  if (word[0] == '/' && (word[1] == 'B' || word[1] == 'b')) {
    platform::dos::Registers set = platform::dos::registersFor(0x3301);
    set.dx = word[2] == '1' ? 1 : 0;
    platform::dos::callInterrupt21(&set);
    endWith(0);
  }

  for (unsigned i = 0; i < faultCount && tools::tailWord(i, word, sizeof word); ++i) {
    const char* at = word;
    uint16_t function, kind, flags, attributes, handle = 0xFF, skip = 0;
    if (!hexField(at, function) || !hexField(at, kind) || !hexField(at, flags) ||
        !hexField(at, attributes) || (*at != 0 && !hexField(at, handle)) ||
        (*at != 0 && !hexField(at, skip))) {
      tools::fail("FAULTS: a fault is FF:KK:AA:DDDD[:HH[:NN]]\r\n", 2);
    }
    uint8_t* entry = &faultTable[i * faultEntry];
    entry[0] = uint8_t(function);
    entry[1] = uint8_t(kind);
    entry[2] = uint8_t(flags);
    entry[4] = uint8_t(attributes);
    entry[5] = uint8_t(attributes >> 8);
    entry[6] = 0xFE;
    entry[8] = uint8_t(handle);
    entry[9] = uint8_t(skip);
  }
  // Unused entries match no function: AH is never FFh in the tests.
  for (unsigned i = 0; i < faultCount; ++i) {
    uint8_t* entry = &faultTable[i * faultEntry];
    if (entry[6] != 0xFE) {
      entry[0] = 0xFF;
      entry[3] = 1;
      entry[6] = 0xFE;
    }
  }
  platform::dos::pokeWord(textMemory, faultStatus, faultMagic);
  for (unsigned i = 0; i < faultCount; i += 2)
    platform::dos::pokeWord(textMemory, uint16_t(faultStatus + 2 + i), 0xFEFE);

  tools::hookAndStayResident(0x21, reinterpret_cast<const void*>(faultHook), faultOldVector);
}
