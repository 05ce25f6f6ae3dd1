// The field rules on any line, against the rules restated here on strings:
// leading blanks skipped; a field in double quotes kept whole, with nothing
// but blanks after its closing quote; otherwise the line up to its end with
// trailing blanks cut, and a comma refused.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "run/field_rules.h"

namespace {

// The field, or false for "Redo from start".
bool expectedField(const std::string& line, std::string& field) {
  size_t at = line.find_first_not_of(' ');
  if (at == std::string::npos) at = line.size();
  if (at < line.size() && line[at] == '"') {
    size_t close = line.find('"', at + 1);
    field = line.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
    return close == std::string::npos ||
           line.find_first_not_of(' ', close + 1) == std::string::npos;
  }
  field = line.substr(at);
  if (field.find(',') != std::string::npos) return false;
  field.erase(field.find_last_not_of(' ') + 1);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > textCapacity) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  Text line;
  setText(line, text);
  Text field;
  FieldResult result = takeField(line, field);

  std::string expected;
  bool taken = expectedField(text, expected);
  fuzzCheck((result == FieldResult::Taken) == taken, "taken exactly when the rules take it");
  if (taken) {
    fuzzCheck(std::string(reinterpret_cast<const char*>(field.bytes), field.length) == expected,
              "the field the rules give");
  }
  return 0;
}
