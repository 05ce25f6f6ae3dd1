// The texts of the failures, and the fixed pieces of the report.
#pragma once

#include <string_view>

#include "base/error_codes.h"

// The catalogue's text for a code; empty for a code the program never raises.
std::string_view messageText(RunErrorCode code);

// Fixed pieces of the report, the end sequence and the break stop.
inline constexpr std::string_view reportIn = " in ";
inline constexpr std::string_view reportModule = "module ";
inline constexpr std::string_view moduleName = "WEXAIMGR";
inline constexpr std::string_view reportAtAddress = " at address ";
inline constexpr std::string_view hitAnyKeyText = "Hit any key to return to system";
inline constexpr std::string_view breakText = "*Break*";
