// The rules by which a file name becomes the full DOS path handed to the
// operating system.
#pragma once

#include "base/text.h"
#include "platform/seam/services.h"

inline constexpr uint16_t maxFullPathLength = 129;

// Room for "X:\", the longest current directory, a backslash and a name.
inline constexpr uint16_t fullPathCapacity =
    uint16_t(3 + platform::currentDirectoryCapacity + 1 + textCapacity);
using FullPath = FixedText<fullPathCapacity>;

// Builds the full path of name: drive, directory, and the name's parts in
// upper case, each cut to 8.3. Refuses with 64 "Bad file name" or, for a
// drive without a current directory, 68 "Device unavailable".
void buildFullPath(const Text& name, FullPath& path);
