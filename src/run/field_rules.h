// The rules that turn a typed line into one field.
#pragma once

#include "base/text.h"

enum class FieldResult : uint8_t { Taken, RedoFromStart };

// Takes the line's one field: leading blanks skipped; a field in double
// quotes kept whole; otherwise up to a comma with trailing blanks cut. A
// second field, or anything but blanks after a closing quote, is refused.
FieldResult takeField(const Text& line, Text& field);

// a to z of text in lower case; other bytes unchanged.
void foldToLower(const Text& text, Text& folded);
