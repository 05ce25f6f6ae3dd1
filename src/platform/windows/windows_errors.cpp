/*
 * Turns a Win32 error into the Result the file services return. Each error is looked up in one
 * table, whose row says whether it is a refusal, a device failure or a full disk. An open and a
 * transfer then answer the same row differently, above all for sharing errors and full disks. Both
 * end in the two functions that build a Result, and those also store the extended error, which
 * stays until the next refusal or failure replaces it.
 */
#include "platform/windows/windows_errors.h"

namespace platform::windows {

namespace {

using platform::FailureKind;
using platform::Result;

// DiskFull stands apart from Refusal because its meaning depends on the call: a refusal for an
// open, but a short count for a write that asks meansDiskFull first.
enum class Answer : uint8_t { Refusal, Failure, DiskFull };

struct ErrorRow {
  DWORD error;
  Answer answer;
  uint16_t dosError;  // for a refusal: DOS's (extended) error code
  FailureKind kind;   // for a failure: what the critical-error handler hears
};

// Fills the kind column of rows that are no device failure; nothing reads it there.
constexpr FailureKind none = FailureKind::GeneralFailure;

// Rows for Failure and DiskFull carry DOS error 0, so a caller must deal with both answers before
// it passes dosError to refusal.
constexpr ErrorRow errorTable[] = {
    {ERROR_FILE_NOT_FOUND, Answer::Refusal, platform::dosFileNotFound, none},
    {ERROR_PATH_NOT_FOUND, Answer::Refusal, platform::dosPathNotFound, none},
    {ERROR_TOO_MANY_OPEN_FILES, Answer::Refusal, platform::dosTooManyOpenFiles, none},
    {ERROR_ACCESS_DENIED, Answer::Refusal, platform::dosAccessDenied, none},
    {ERROR_INVALID_HANDLE, Answer::Refusal, platform::dosInvalidHandle, none},
    {ERROR_SHARING_VIOLATION, Answer::Refusal, platform::dosSharingViolation, none},
    {ERROR_LOCK_VIOLATION, Answer::Refusal, platform::dosLockViolation, none},
    {ERROR_INVALID_NAME, Answer::Refusal, platform::dosPathNotFound, none},
    {ERROR_BAD_PATHNAME, Answer::Refusal, platform::dosPathNotFound, none},
    {ERROR_FILENAME_EXCED_RANGE, Answer::Refusal, platform::dosPathNotFound, none},
    {ERROR_DIRECTORY, Answer::Refusal, platform::dosPathNotFound, none},
    {ERROR_INVALID_DRIVE, Answer::Failure, 0, FailureKind::UnknownUnit},
    {ERROR_WRITE_PROTECT, Answer::Failure, 0, FailureKind::WriteProtect},
    {ERROR_BAD_UNIT, Answer::Failure, 0, FailureKind::UnknownUnit},
    {ERROR_NOT_READY, Answer::Failure, 0, FailureKind::NotReady},
    {ERROR_BAD_COMMAND, Answer::Failure, 0, FailureKind::UnknownCommand},
    {ERROR_CRC, Answer::Failure, 0, FailureKind::CrcError},
    {ERROR_BAD_LENGTH, Answer::Failure, 0, FailureKind::BadRequest},
    {ERROR_SEEK, Answer::Failure, 0, FailureKind::SeekError},
    {ERROR_NOT_DOS_DISK, Answer::Failure, 0, FailureKind::UnknownMedia},
    {ERROR_SECTOR_NOT_FOUND, Answer::Failure, 0, FailureKind::SectorNotFound},
    {ERROR_OUT_OF_PAPER, Answer::Failure, 0, FailureKind::OutOfPaper},
    {ERROR_WRITE_FAULT, Answer::Failure, 0, FailureKind::WriteFault},
    {ERROR_READ_FAULT, Answer::Failure, 0, FailureKind::ReadFault},
    {ERROR_GEN_FAILURE, Answer::Failure, 0, FailureKind::GeneralFailure},
    {ERROR_WRONG_DISK, Answer::Failure, 0, FailureKind::UnknownMedia},
    {ERROR_DEV_NOT_EXIST, Answer::Failure, 0, FailureKind::UnknownUnit},
    {ERROR_NO_MEDIA_IN_DRIVE, Answer::Failure, 0, FailureKind::NotReady},
    {ERROR_IO_DEVICE, Answer::Failure, 0, FailureKind::GeneralFailure},
    {ERROR_DEVICE_NOT_CONNECTED, Answer::Failure, 0, FailureKind::UnknownUnit},
    {ERROR_UNRECOGNIZED_MEDIA, Answer::Failure, 0, FailureKind::UnknownMedia},
    {ERROR_HANDLE_DISK_FULL, Answer::DiskFull, 0, none},
    {ERROR_DISK_FULL, Answer::DiskFull, 0, none},
    {ERROR_NOT_ENOUGH_QUOTA, Answer::DiskFull, 0, none},
};

// Anything the table does not name is a plain "access denied".
constexpr ErrorRow otherError = {0, Answer::Refusal, platform::dosAccessDenied, none};

// A linear search that always finds an answer: an unlisted error, and 0 too, gets otherError. The
// reference is to constant static data, so it stays valid after the return.
const ErrorRow& rowOf(DWORD error) {
  for (const ErrorRow& row : errorTable) {
    if (row.error == error) return row;
  }
  return otherError;
}

// Written by refusal and deviceFailure alone. A success does not clear it.
uint16_t extendedError = 0;

// The extended error is the kind's number plus 13h, so a kind numbered 2 is stored as 15h. The
// Result itself carries error 0 with the failure flag set.
Result deviceFailure(FailureKind kind, bool characterDevice) {
  extendedError = uint16_t(0x13 + uint8_t(kind));  // DOS reports kinds from 13h up
  return {0, 0, {true, kind, !characterDevice, characterDevice}};
}

bool isSharing(uint16_t error) {
  return error == platform::dosSharingViolation || error == platform::dosLockViolation;
}

}  // namespace

// An extended code of 0 means there is none of its own, and the plain error is stored in both
// places.
Result refusal(uint16_t error, uint16_t extended) {
  extendedError = extended != 0 ? extended : error;
  return {0, error, {false, FailureKind::GeneralFailure, false, false}};
}

// A full disk here means that no entry could be made: access denied, with the reason in the
// extended error. Failures are reported as those of a disk, never of a character device.
Result openFailure(DWORD error) {
  const ErrorRow& row = rowOf(error);
  switch (row.answer) {
    case Answer::Failure:
      return deviceFailure(row.kind, false);
    case Answer::DiskFull:
      return refusal(platform::dosAccessDenied, platform::dosCannotMakeEntry);
    case Answer::Refusal:
      break;
  }
  // An open refused for sharing says "access denied"; the extended error
  // tells why.
  if (isSharing(row.dosError)) return refusal(platform::dosAccessDenied, row.dosError);
  return refusal(row.dosError);
}

// Unlike an open, a transfer passes a sharing or lock violation on under its own code.
Result transferFailure(DWORD error, bool characterDevice) {
  const ErrorRow& row = rowOf(error);
  if (row.answer == Answer::Failure) return deviceFailure(row.kind, characterDevice);
  if (row.answer == Answer::DiskFull) return refusal(platform::dosAccessDenied);
  return refusal(row.dosError);
}

// Only looks the error up and leaves the extended error alone, so a short write does not disturb
// it.
bool meansDiskFull(DWORD error) {
  return rowOf(error).answer == Answer::DiskFull;
}

uint16_t lastExtendedError() {
  return extendedError;
}

}  // namespace platform::windows
