// The terminal's description from the terminfo database, through libtinfo's
// low-level interface only: the screen itself is drawn by this program.
#pragma once

#include <string>

namespace platform::posix {

// Reads the entry TERM names; false when there is none.
bool loadTerminfo(const char* term, int fd);

// A string capability without its padding; empty when the entry lacks it.
std::string terminfoString(const char* name);

bool terminfoFlag(const char* name);

// A parameterised capability with one or two parameters filled in.
std::string terminfoFormat(const std::string& capability, int first, int second = 0);

}  // namespace platform::posix
