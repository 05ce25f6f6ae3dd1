// The process services over INT 21h and INT 20h, the command tail in the
// program segment prefix, and the standard handles.
#include "platform/dos/critical_error.h"
#include "platform/dos/interrupts.h"
#include "platform/seam/services.h"

namespace {

constexpr uint16_t biosTickCount = 0x006C;
// About half a second of the BIOS clock's 18.2 ticks a second.
constexpr uint16_t keyPromptPauseTicks = 9;

// The program segment prefix: the first segment past the program's memory
// at offset 2, the command tail's length at 80h and its bytes from 81h.
constexpr uint16_t memoryTopOffset = 0x0002;
constexpr uint16_t commandTailLength = 0x0080;
constexpr uint16_t commandTailBytes = 0x0081;
constexpr uint16_t segmentParagraphs = 0x1000;  // 64 KiB

}  // namespace

namespace platform {

DosVersion dosVersion() {
  platform::dos::Registers registers = platform::dos::dosCall(0x3000);
  return {uint8_t(registers.ax & 0xFF), uint8_t(registers.ax >> 8)};
}

void resizeMemoryBlock() {
  uint16_t segment = platform::dos::programSegment();
  uint16_t available = uint16_t(platform::dos::peekWord(segment, memoryTopOffset) - segment);
  platform::dos::Registers registers = platform::dos::registersFor(0x4A00);
  registers.es = segment;
  registers.bx = available < segmentParagraphs ? available : segmentParagraphs;
  platform::dos::callInterrupt21(&registers);
}

uint8_t getBreakChecking() {
  return uint8_t(platform::dos::dosCall(0x3300).dx & 0xFF);
}

void setBreakChecking(uint8_t setting) {
  platform::dos::Registers registers = platform::dos::registersFor(0x3301);
  registers.dx = setting;
  platform::dos::callInterrupt21(&registers);
}

void diskReset() {
  ignoreDeviceFailures(true);
  platform::dos::dosCall(0x0D00);
  ignoreDeviceFailures(false);
  platform::dos::clearDeviceFailure();
}

[[noreturn]] void endProcess(uint8_t status) {
  platform::dos::dosCall(uint16_t(0x4C00 | status));
  for (;;) {
  }
}

[[noreturn]] void endProcessDos1() {
  // INT 20h needs CS on the program segment prefix, as in every .COM.
  asm volatile("int $0x20");
  for (;;) {
  }
}

uint8_t commandTail(uint8_t* bytes, uint8_t capacity) {
  uint16_t segment = platform::dos::programSegment();
  uint8_t length = platform::dos::peekByte(segment, commandTailLength);
  if (length > capacity) length = capacity;
  for (uint8_t i = 0; i < length; ++i)
    bytes[i] = platform::dos::peekByte(segment, uint16_t(commandTailBytes + i));
  return length;
}

void writeStandardOutput(uint8_t byte) {
  // Function 40h on handle 1: 06h could not write byte FFh.
  platform::dos::Registers registers = platform::dos::registersFor(0x4000);
  registers.bx = 1;
  registers.cx = 1;
  registers.dx = platform::dos::offsetOf(&byte);
  platform::dos::callInterrupt21(&registers);
}

bool readStandardInput(uint8_t& byte) {
  // Standard input on the NUL device has ended: DOSBox's NUL reports every
  // read as complete, so the device's own bit decides, once.
  static uint8_t onNul = 2;
  if (onNul == 2) {
    Result input = deviceInformation(0);
    onNul = succeeded(input) && (input.value & deviceIsCharacter) != 0 &&
                    (input.value & deviceIsNul) != 0
                ? 1
                : 0;
  }
  if (onNul == 1) return false;
  platform::dos::Registers registers = platform::dos::registersFor(0x3F00);
  registers.bx = 0;
  registers.cx = 1;
  registers.dx = platform::dos::offsetOf(&byte);
  platform::dos::callInterrupt21(&registers);
  // An error counts as the end of the input.
  return !platform::dos::carrySet(registers) && registers.ax == 1;
}

void flushKeyboard() {
  // DOS flushes standard input: with it on the console that discards the
  // typed-ahead keys. Standard input redirected to a file has nothing to
  // flush (DOSBox would read the file away), so the keys typed ahead at the
  // keyboard are taken out of the BIOS buffer instead.
  Result input = deviceInformation(0);
  if (succeeded(input) && (input.value & deviceIsCharacter) != 0) {
    platform::dos::dosCall(0x0C00);
    return;
  }
  while (keystrokeWaiting())
    readKeystroke();
}

void readKeyWithoutEcho() {
  platform::dos::Registers registers = platform::dos::dosCall(0x0C07);
  // An extended key comes as 0 and then its scan code: take both, so that the
  // scan code is not left for the next program.
  if ((registers.ax & 0xFF) == 0 && (platform::dos::dosCall(0x0B00).ax & 0xFF) != 0)
    platform::dos::dosCall(0x0700);
}

void keyPromptPause() {
  uint16_t start = platform::dos::peekWord(platform::dos::biosDataSegment, biosTickCount);
  while (uint16_t(platform::dos::peekWord(platform::dos::biosDataSegment, biosTickCount) - start) <
         keyPromptPauseTicks) {
  }
}

}  // namespace platform
