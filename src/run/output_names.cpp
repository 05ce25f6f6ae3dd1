/*
 * Derives the two output names from the input name and reads that input name from the command
 * tail, rebuilding the target text from empty each time.
 */
#include "run/output_names.h"

#include "base/stops.h"
#include "platform/seam/services.h"

namespace {

// The target is emptied before the input is read, so they must be different objects. Cutting 5
// from "PIC.WXA" gives "PI2.bmp".
void cutAndAppend(const Text& input, uint16_t cut, std::string_view ending, Text& name) {
  if (input.length < cut) raiseError(RunErrorCode::IllegalFunctionCall);
  clearText(name);
  appendBytes(name, input.bytes, input.length - cut);
  appendView(name, ending);
}

}  // namespace

void makeFirstOutputName(const Text& input, Text& name) {
  cutAndAppend(input, 3, "bmp", name);
}

void makeSecondOutputName(const Text& input, Text& name) {
  cutAndAppend(input, 5, "2.bmp", name);
}

void takeCommandTail(const uint8_t* tail, uint8_t length, Text& name) {
  clearText(name);
  uint8_t at = 0;
  while (at < length && tail[at] == ' ')
    ++at;
  for (; at < length && tail[at] != platform::commandTailEnd && tail[at] != 0; ++at)
    appendByte(name, upperAscii(tail[at]));
}
