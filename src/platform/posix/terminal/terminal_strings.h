// The strings a terminal is drawn with, from its terminfo entry; a TERM
// without an entry is taken as xterm-like, and a terminal without cursor
// addressing (dumb) or without a TERM gets plain lines. The entry's key
// capabilities go to the key decoder as the terminal's own sequences.
#pragma once

#include "platform/posix/terminal/terminal_state.h"

namespace platform::posix {

Strings terminalStrings(int fd);

}  // namespace platform::posix
