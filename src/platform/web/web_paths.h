// The page's side of DOS paths (platform/shared/names/dos_paths.h): drive C: is
// the root of the page's file system, and each folder is listed.
//
// Inside the program a name is code page 437 bytes; the page's file system
// names files in Unicode (UTF-8 through Emscripten). A name crosses over
// byte by byte: below 128 as itself, above as its glyph. An entry whose
// name has a character code page 437 lacks can be named by no DOS path.
#pragma once

#include <string>
#include <string_view>

namespace platform::web {

// A code page 437 name as the file system spells it, and back; false when
// the file system's name has a character code page 437 lacks.
std::string fileSystemName(std::string_view dosName);
bool dosNameOf(std::string_view fileSystemName, std::string& dosName);

}  // namespace platform::web
