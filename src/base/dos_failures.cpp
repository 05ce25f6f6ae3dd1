#include "base/dos_failures.h"

#include "base/process_values.h"
#include "base/stops.h"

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
      platform::diskReset();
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
