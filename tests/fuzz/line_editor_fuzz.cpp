// The line editor on any keys, screen size and start cell: it ends (a line
// taken, the break stop, or the end of a redirected input), the cursor stays
// on the screen and the bottom row stays blank; and a line of plain
// characters typed and ended with Enter is the field, cut at 255 characters
// with its leading and trailing blanks dropped.
#include <cstdint>
#include <string>

#include "base/error_codes.h"
#include "fuzz/fuzz_check.h"
#include "process/error_stop.h"
#include "run/line_editor.h"
#include "support/test_platform.h"

namespace {

constexpr uint16_t enterKey = 0x1C0D;

struct Ask {
  bool returned;
  int status;
  std::string field;
};

Ask ask() {
  static Text field;
  Ask result = {false, 0, {}};
  try {
    std::optional<int> ended = testworld::runCore([] { askText("Name? ", field); });
    result.returned = !ended;
    result.status = ended.value_or(0);
    if (result.returned)
      result.field.assign(reinterpret_cast<const char*>(field.bytes), field.length);
  } catch (const testworld::KeyboardExhausted&) {
  }
  return result;
}

void checkScreen() {
  testworld::World& world = testworld::world();
  fuzzCheck(world.cursorRow >= 1 && world.cursorRow <= world.rows,
            "the cursor's row is on the screen");
  fuzzCheck(world.cursorColumn >= 1 && world.cursorColumn <= world.columns,
            "the cursor's column is on the screen");
  if (world.stdinIsConsole || world.stdoutIsConsole) {
    fuzzCheck(testworld::screenText(world.rows).empty(), "the bottom row stays blank");
  }
}

void setScreen(const uint8_t* data) {
  testworld::World& world = testworld::world();
  world.columns = uint16_t(10 + data[0] % 71);
  world.rows = uint16_t(3 + data[1] % 23);
  world.startRow = uint16_t(1 + data[2] % (world.rows - 1));
  world.startColumn = uint16_t(1 + data[3] % world.columns);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5 || size > 4096) return 0;
  uint8_t mode = data[4];
  const uint8_t* keys = data + 5;
  size_t count = size - 5;

  // Any keys, from the keyboard or a redirected standard input.
  testworld::resetWorld();
  setScreen(data);
  testworld::World& world = testworld::world();
  world.stdinIsConsole = (mode & 1) != 0;
  world.stdoutIsConsole = (mode & 2) != 0;
  if (world.stdinIsConsole) {
    for (size_t i = 0; i + 1 < count; i += 2)
      world.keys.push_back(uint16_t(keys[i] << 8 | keys[i + 1]));
  } else {
    world.stdinBytes.assign(reinterpret_cast<const char*>(keys), count);
  }
  Ask any = ask();
  checkScreen();
  if (any.returned) fuzzCheck(any.field.size() <= textCapacity, "a field fits a text");
  if (!any.returned && any.status != 0) {
    fuzzCheck(any.status == exitStatusFor(RunErrorCode::BreakStop) ||
                  any.status == exitStatusFor(RunErrorCode::InputPastEndOfFile),
              "a typed line ends only in the break stop or the end of the input");
  }

  // Plain characters and blanks, then Enter.
  testworld::resetWorld();
  setScreen(data);
  testworld::world().stdinIsConsole = true;
  testworld::world().stdoutIsConsole = (mode & 2) != 0;
  std::string typed;
  for (size_t i = 0; i < count; ++i) {
    char c = keys[i] % 4 == 0 ? ' ' : char('A' + keys[i] % 26);
    typed += c;
    testworld::world().keys.push_back(uint16_t(uint8_t(c)));
  }
  testworld::world().keys.push_back(enterKey);
  Ask plain = ask();
  checkScreen();
  fuzzCheck(plain.returned, "Enter ends a plain line");
  std::string expected = typed.substr(0, textCapacity);
  size_t first = expected.find_first_not_of(' ');
  expected = first == std::string::npos ? "" : expected.substr(first);
  expected.erase(expected.find_last_not_of(' ') + 1);
  fuzzCheck(plain.field == expected, "the typed characters are the field");
  return 0;
}
