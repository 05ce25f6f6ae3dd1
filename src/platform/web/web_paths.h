// Resolving a DOS full path ("C:\FILES\SPOT.PET") in the page's file system
// with the shared component rules (names/): drive C: is its root, each
// folder is listed and its entries offered to the matcher.
//
// Inside the program a name is code page 437 bytes; the page's file system
// names files in Unicode (UTF-8 through Emscripten). A name crosses over
// byte by byte: below 128 as itself, above as its glyph. An entry whose
// name has a character code page 437 lacks can be named by no DOS path.
#pragma once

#include <string>
#include <string_view>

namespace platform::web {

enum class Resolution {
  Found,             // path names an existing entry
  MissingLast,       // the folder exists; path is where the file would be
  MissingDirectory,  // a folder on the way is missing or no folder
  NoSuchDrive,
};

struct ResolvedPath {
  Resolution status;
  bool directory;  // a Found entry that is a folder
  std::string path;
};

// shortFormsForLast: whether the last component may match by short form.
ResolvedPath resolveDosPath(std::string_view dosPath, bool shortFormsForLast);

// A code page 437 name as the file system spells it, and back; false when
// the file system's name has a character code page 437 lacks.
std::string fileSystemName(std::string_view dosName);
bool dosNameOf(std::string_view fileSystemName, std::string& dosName);

}  // namespace platform::web
