// The names the run takes and makes: the input name from the command tail,
// the two output names from the input name.
#pragma once

#include <cstdint>

#include "base/text.h"

// The command tail as the input name: leading blanks dropped, a to z in
// upper case, up to the first CR or 0.
void takeCommandTail(const uint8_t* tail, uint8_t length, Text& name);

// The input name less its last three characters, then "bmp"; fewer than
// three characters end the run with "Illegal function call".
void makeFirstOutputName(const Text& input, Text& name);
// The input name less its last five characters, then "2.bmp".
void makeSecondOutputName(const Text& input, Text& name);
