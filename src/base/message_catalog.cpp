/*
 * Finds the wording for an error code by a linear search through a table fixed at compile time.
 */
#include "base/message_catalog.h"

namespace {

struct CatalogEntry {
  RunErrorCode code;
  // Views a string literal, so the text stays valid for the whole run and nobody frees it.
  std::string_view text;
};

// The first match wins, so order does not matter while each code appears once; a second entry for
// a code would never be reached.
constexpr CatalogEntry catalog[] = {
    {RunErrorCode::IllegalFunctionCall, "Illegal function call"},
    {RunErrorCode::OutOfMemory, "Out of memory"},
    {RunErrorCode::OutOfStringSpace, "Out of string space"},
    {RunErrorCode::DeviceTimeout, "Device timeout"},
    {RunErrorCode::DeviceFault, "Device fault"},
    {RunErrorCode::OutOfPaper, "Out of paper"},
    {RunErrorCode::BadFileNameOrNumber, "Bad file name or number"},
    {RunErrorCode::FileNotFound, "File not found"},
    {RunErrorCode::BadFileMode, "Bad file mode"},
    {RunErrorCode::FileAlreadyOpen, "File already open"},
    {RunErrorCode::DeviceIoError, "Device I/O error"},
    {RunErrorCode::DiskFull, "Disk full"},
    {RunErrorCode::InputPastEndOfFile, "Input past end of file"},
    {RunErrorCode::BadRecordNumber, "Bad record number"},
    {RunErrorCode::BadFileName, "Bad file name"},
    {RunErrorCode::TooManyFiles, "Too many files"},
    {RunErrorCode::DeviceUnavailable, "Device unavailable"},
    {RunErrorCode::PermissionDenied, "Permission denied"},
    {RunErrorCode::DiskNotReady, "Disk not ready"},
    {RunErrorCode::DiskMediaError, "Disk-media error"},
    {RunErrorCode::PathFileAccessError, "Path/File access error"},
    {RunErrorCode::PathNotFound, "Path not found"},
    {RunErrorCode::RequiresDos210, "Requires DOS 2.10 or later"},
};

}  // namespace

std::string_view messageText(RunErrorCode code) {
  for (const CatalogEntry& entry : catalog) {
    if (entry.code == code) return entry.text;
  }
  // None and BreakStop have no entry and end here; the empty view's data pointer is null, so
  // callers must go by its size.
  return {};
}
