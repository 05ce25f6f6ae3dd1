// The critical-error handler and the Ctrl-C handler.
//
// DOS calls INT 24h with AH holding the failure's flags (bit 7 set: not a
// disk; bit 3 set: Fail is allowed), the low byte of DI the failure's kind
// and BP:SI the failing device's header. The handler records the failure and
// then, in this order:
// - while failures are to be ignored (the disk reset), answers Ignore (0);
// - on DOS 3.10 or later, when DOS allows it, answers Fail (3): the DOS call
//   returns with the carry flag set;
// - otherwise (DOS 2, which has no Fail; DOS 3.00, whose Fail is not relied
//   on; or a failure DOS will not let fail, where DOS would turn Fail into
//   Abort) it does not return to DOS at all: it takes the program's
//   registers that DOS saved on the program's stack and returns straight to
//   the instruction after the program's INT 21h, with the carry flag set and
//   AX = 53h ("fail on INT 24h"). DOS resets its own state at the next call
//   of a function above 0Ch, and the error stop that follows makes such calls.
// Either way the program's call comes back failed and sees the record; the
// answers Retry and Abort are never given, so DOS never asks.
//
// INT 23h, which DOS raises when its own Ctrl-C check finds a break key, only
// returns: DOS then goes on with the call, and the program alone decides what
// a break key does.
#include "platform/dos/critical_error.h"

#include "platform/dos/interrupts.h"

extern "C" {
volatile uint8_t criticalErrorHappened = 0;
volatile uint8_t criticalErrorFlags = 0;
volatile uint8_t criticalErrorKind = 0;
volatile uint16_t criticalErrorDeviceAttributes = 0;
volatile uint8_t criticalErrorIgnore = 0;
volatile uint8_t criticalErrorMayFail = 0;
void criticalErrorHandler();
void controlCHandler();
}

asm(R"(
  .code16
  .section .text.criticalErrorHandler,"ax",@progbits
  .globl criticalErrorHandler
criticalErrorHandler:
  pushw %ds
  pushw %bx
  movw %cs, %bx
  movw %bx, %ds
  movb $1, criticalErrorHappened
  movb %ah, criticalErrorFlags
  movw %di, %bx
  movb %bl, criticalErrorKind
  pushw %es
  movw %bp, %es
  movw %es:4(%si), %bx
  popw %es
  movw %bx, criticalErrorDeviceAttributes
  cmpb $0, criticalErrorIgnore
  jne 1f
  testb $0x08, %ah
  jz 2f
  cmpb $0, criticalErrorMayFail
  je 2f
  movb $3, %al
  popw %bx
  popw %ds
  iret
1:
  movb $0, %al
  popw %bx
  popw %ds
  iret
2:
  popw %bx
  popw %ds
  # The INT 24h frame, then the program's registers as DOS saved them at
  # its INT 21h, then the program's own interrupt frame.
  addw $6, %sp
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

  .section .text.controlCHandler,"ax",@progbits
  .globl controlCHandler
controlCHandler:
  iret
  .code16gcc
  .text
)");

namespace {

struct Vector {
  uint16_t offset;
  uint16_t segment;
};

Vector savedCriticalError = {0, 0};
Vector savedControlC = {0, 0};
bool handlersInstalled = false;

constexpr uint8_t criticalErrorInterrupt = 0x24;
constexpr uint8_t controlCInterrupt = 0x23;

Vector getVector(uint8_t number) {
  platform::dos::Registers r = platform::dos::dosCall(uint16_t(0x3500 | number));
  return {r.bx, r.es};
}

void setVector(uint8_t number, Vector vector) {
  platform::dos::Registers r = platform::dos::registersFor(uint16_t(0x2500 | number));
  r.ds = vector.segment;
  r.dx = vector.offset;
  platform::dos::callInterrupt21(&r);
}

Vector ownVector(void (*handler)()) {
  return {platform::dos::offsetOf(reinterpret_cast<const void*>(handler)),
          platform::dos::programSegment()};
}

}  // namespace

namespace platform::dos {

void clearDeviceFailure() {
  criticalErrorHappened = 0;
}

platform::DeviceFailure recordedDeviceFailure() {
  using platform::FailureKind;
  platform::DeviceFailure failure = {false, FailureKind::GeneralFailure, false, false};
  if (criticalErrorHappened == 0) return failure;
  failure.happened = true;
  uint8_t kind = criticalErrorKind;
  failure.kind = kind <= uint8_t(FailureKind::GeneralFailure) ? FailureKind(kind)
                                                              : FailureKind::GeneralFailure;
  failure.onDisk = (criticalErrorFlags & 0x80) == 0;
  failure.characterDevice = (criticalErrorDeviceAttributes & 0x8000) != 0;
  return failure;
}

}  // namespace platform::dos

namespace platform {

void ignoreDeviceFailures(bool ignore) {
  criticalErrorIgnore = ignore ? 1 : 0;
}

void installCriticalErrorHandler() {
  DosVersion version = dosVersion();
  criticalErrorMayFail = (version.major > 3 || (version.major == 3 && version.minor >= 10)) ? 1 : 0;
  criticalErrorIgnore = 0;
  criticalErrorHappened = 0;
  savedCriticalError = getVector(criticalErrorInterrupt);
  savedControlC = getVector(controlCInterrupt);
  setVector(criticalErrorInterrupt, ownVector(criticalErrorHandler));
  setVector(controlCInterrupt, ownVector(controlCHandler));
  handlersInstalled = true;
}

void restoreCriticalErrorHandler() {
  if (!handlersInstalled) return;
  setVector(criticalErrorInterrupt, savedCriticalError);
  setVector(controlCInterrupt, savedControlC);
  handlersInstalled = false;
}

}  // namespace platform
