// Resolving a DOS full path ("C:\GAME\SPOT.PET") on the host's file tree.
//
// Drive C: is the host's root. The path is in code page 437, the host's
// names in the locale's character set; they are compared in code page 437.
// Each component matches the entry equal to it ignoring ASCII case (the
// exact spelling first, then the first in byte order); failing that, for
// reading only, the one entry whose short 8.3 form equals it.
#pragma once

#include <string>
#include <string_view>

namespace platform::posix {

enum class Resolution {
  Found,             // hostPath names an existing entry
  MissingLast,       // the directory exists; hostPath is where the file would be
  MissingDirectory,  // a directory component is missing or not a directory
  AccessDenied,      // a directory on the way may not be searched or read
  NoSuchDrive,
};

struct ResolvedPath {
  Resolution status;
  std::string hostPath;
};

// shortFormsForLast: whether the last component may match by short form.
ResolvedPath resolveDosPath(std::string_view dosPath, bool shortFormsForLast);

// The upper-case 8.3 short form of a host name; empty when it has none.
std::string shortFormOf(std::string_view hostName);

// The working directory in DOS form: no leading "/", "/" turned into "\",
// in code page 437.
bool dosWorkingDirectory(std::string& directory);

}  // namespace platform::posix
