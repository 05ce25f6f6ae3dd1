#include "base/dos_failures.h"

#include "base/process_values.h"
#include "base/stops.h"
#include "buffers/file_buffers.h"

namespace {

// DOS writes out its disk buffers. The bytes the buffer layer holds go out
// first, as DOS's own buffers would have held them; a write-out that fails
// again is answered as the reset's own failures are: the failure being
// reported is the first one.
void resetDisks() {
  platform::ignoreDeviceFailures(true);
  buffers::writeOutHeldBytesAtEnd();
  platform::ignoreDeviceFailures(false);
  platform::diskReset();
}

}  // namespace

bool isSharingViolation(uint16_t dosError) {
  return dosError == platform::dosSharingViolation || dosError == platform::dosLockViolation;
}

bool sharingViolationReported() {
  return runningDosVersion.major >= 3 && isSharingViolation(platform::extendedError());
}

RunErrorCode deviceFailureCode(const platform::DeviceFailure& failure) {
  using platform::FailureKind;
  if (sharingViolationReported()) return RunErrorCode::PermissionDenied;
  switch (failure.kind) {
    case FailureKind::WriteProtect:
      resetDisks();
      return RunErrorCode::PermissionDenied;
    case FailureKind::UnknownUnit:
      return RunErrorCode::DeviceUnavailable;
    case FailureKind::OutOfPaper:
      return RunErrorCode::OutOfPaper;
    case FailureKind::WriteFault:
      return RunErrorCode::DeviceFault;
    default:
      break;
  }
  bool characterDevice = !failure.onDisk && failure.characterDevice;
  if (characterDevice) {
    return failure.kind == FailureKind::NotReady ? RunErrorCode::DeviceTimeout
                                                 : RunErrorCode::DeviceIoError;
  }
  if (failure.kind == FailureKind::NotReady) return RunErrorCode::DiskNotReady;
  if (failure.kind == FailureKind::UnknownMedia) return RunErrorCode::DiskMediaError;
  return RunErrorCode::DeviceIoError;
}

[[noreturn]] void mapDeviceFailure(const platform::DeviceFailure& failure) {
  raiseError(deviceFailureCode(failure));
}
