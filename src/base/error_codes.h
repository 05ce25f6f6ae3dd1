// The numbered failures of a run and their texts.
#pragma once

#include <cstdint>
#include <string_view>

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

// The catalogue's text for a code; empty for a code the program never raises.
std::string_view messageText(RunErrorCode code);

// Fixed pieces of the report, the end sequence, the break stop and the prompt.
inline constexpr std::string_view reportIn = " in ";
inline constexpr std::string_view reportModule = "module ";
inline constexpr std::string_view moduleName = "WEXAIMGR";
inline constexpr std::string_view reportAtAddress = " at address ";
inline constexpr std::string_view hitAnyKeyText = "Hit any key to return to system";
inline constexpr std::string_view breakText = "*Break*";
inline constexpr std::string_view redoFromStartText = "Redo from start";
