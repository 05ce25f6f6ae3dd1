// Calling DOS and the BIOS from the 16-bit program: one register block in,
// the same block out.
#pragma once

#include <cstdint>

namespace platform::dos {

struct Registers {
  uint16_t ax;
  uint16_t bx;
  uint16_t cx;
  uint16_t dx;
  uint16_t si;
  uint16_t di;
  uint16_t ds;
  uint16_t es;
  uint16_t flags;  // as the interrupt left them
};

inline constexpr uint16_t carryFlag = 0x0001;

// The program's one segment (CS = DS = ES = SS in a .COM).
uint16_t programSegment();

// Each loads the registers from the block (DS and ES too), raises its
// interrupt and stores the registers and flags back; every other register,
// the segment registers and the direction flag are as before.
extern "C" {
void callInterrupt10(Registers* registers) __attribute__((regparm(1)));
void callInterrupt16(Registers* registers) __attribute__((regparm(1)));
void callInterrupt21(Registers* registers) __attribute__((regparm(1)));
}

// A block with DS and ES on the program's segment and the rest zero.
Registers registersFor(uint16_t ax);

inline uint16_t offsetOf(const void* pointer) {
  return uint16_t(reinterpret_cast<uintptr_t>(pointer));
}

inline bool carrySet(const Registers& registers) {
  return (registers.flags & carryFlag) != 0;
}

// Raises INT 21h with AX and returns the block it left.
Registers dosCall(uint16_t ax);

// The segment of the BIOS data area (keyboard flags, clock ticks, video).
inline constexpr uint16_t biosDataSegment = 0x0040;

// Bytes and words anywhere in the first megabyte, through FS.
uint8_t peekByte(uint16_t segment, uint16_t offset);
uint16_t peekWord(uint16_t segment, uint16_t offset);
void pokeWord(uint16_t segment, uint16_t offset, uint16_t value);

}  // namespace platform::dos
