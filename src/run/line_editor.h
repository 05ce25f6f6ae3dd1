// Asking for a text: the prompt, the line editor and "Redo from start".
#pragma once

#include <string_view>

#include "base/text.h"

// Prints prompt, lets the user type one line and gives its field.
void askText(std::string_view prompt, Text& field);
