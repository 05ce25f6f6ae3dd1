// Resolving a DOS full path ("C:\GAME\SPOT.PET") on Windows' drives with the
// shared component rules: each folder is listed and its entries offered to
// the matcher, so long names are reached by the same short forms as on any
// host, never by Windows' own "~1" names.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace platform::windows {

enum class Resolution {
  Found,             // path names an existing entry
  MissingLast,       // the folder exists; path is where the file would be
  MissingDirectory,  // a folder on the way is missing or no folder
  Failed,            // Windows refused: error says why
};

struct ResolvedPath {
  Resolution status;
  DWORD error;
  bool directory;  // a Found entry that is a folder
  std::string path;
};

// shortFormsForLast: whether the last component may match by short form.
ResolvedPath resolveDosPath(std::string_view dosPath, bool shortFormsForLast);

}  // namespace platform::windows
