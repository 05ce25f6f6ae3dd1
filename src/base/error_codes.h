// The numbered failures of a run.
#pragma once

#include <cstdint>

enum class RunErrorCode : uint16_t {
  None = 0,
  IllegalFunctionCall = 5,
  OutOfMemory = 7,
  OutOfStringSpace = 14,
  DeviceTimeout = 24,
  DeviceFault = 25,
  OutOfPaper = 27,
  BadFileNameOrNumber = 52,
  FileNotFound = 53,
  BadFileMode = 54,
  FileAlreadyOpen = 55,
  DeviceIoError = 57,
  DiskFull = 61,
  InputPastEndOfFile = 62,
  BadRecordNumber = 63,
  BadFileName = 64,
  TooManyFiles = 67,
  DeviceUnavailable = 68,
  PermissionDenied = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
  PathFileAccessError = 75,
  PathNotFound = 76,
  // Not a failure of an operation: the code the break stop leaves behind.
  BreakStop = 0x8000,
  // The start-up refusal; codes from here on have a report of their own form.
  RequiresDos210 = 0x9800,
};
