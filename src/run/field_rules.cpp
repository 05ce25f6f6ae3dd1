/*
 * Cuts one field out of a typed line and folds letter case; both functions clear their target
 * first, so source and target must be different texts.
 */
#include "run/field_rules.h"

FieldResult takeField(const Text& line, Text& field) {
  clearText(field);
  uint16_t at = 0;
  while (at < line.length && line.bytes[at] == ' ')
    ++at;
  // Quotes keep commas and blanks: "a,b" gives a,b. A missing closing quote is accepted.
  if (at < line.length && line.bytes[at] == '"') {
    ++at;
    while (at < line.length && line.bytes[at] != '"')
      appendByte(field, line.bytes[at++]);
    if (at < line.length) {
      for (++at; at < line.length; ++at) {
        if (line.bytes[at] != ' ') return FieldResult::RedoFromStart;
      }
    }
    return FieldResult::Taken;
  }
  while (at < line.length && line.bytes[at] != ',')
    appendByte(field, line.bytes[at++]);
  // Stopping before the end means a comma was found.
  if (at < line.length) return FieldResult::RedoFromStart;
  while (field.length > 0 && field.bytes[field.length - 1] == ' ')
    --field.length;
  return FieldResult::Taken;
}

void foldToLower(const Text& text, Text& folded) {
  clearText(folded);
  for (uint16_t i = 0; i < text.length; ++i)
    appendByte(folded, lowerAscii(text.bytes[i]));
}
