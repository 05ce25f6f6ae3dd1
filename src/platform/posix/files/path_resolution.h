// The POSIX host's side of DOS paths (platform/shared/names/dos_paths.h): drive C:
// is the host's root, and the host's names are in the locale's character
// set, compared in code page 437. This file supplies the walk's file
// operations and the working directory in DOS form.
#pragma once

#include <string>
#include <string_view>

namespace platform::posix {

// The upper-case 8.3 short form of a host name; empty when it has none.
std::string shortFormOf(std::string_view hostName);

// The working directory in DOS form: no leading "/", "/" turned into "\",
// in code page 437.
bool dosWorkingDirectory(std::string& directory);

}  // namespace platform::posix
