// DOS process services, the command tail and the standard handles in the
// page: the tail is what the page's tail field holds, standard input and
// output the page's console unless the page hands bytes in and collects
// them (as the tests' driver does).
#include <string>

#include "platform/seam/services.h"
#include "platform/shared/glyphs/cp437.h"
#include "platform/shared/names/dos_paths.h"
#include "platform/web/page_bridge.h"
#include "platform/web/web_screen.h"

namespace {

// DOS keeps at most 126 characters of the tail after the program's name.
constexpr uint16_t tailCapacity = 126;
// As much of the field as a long name may need before it is shortened.
constexpr uint16_t fieldCapacity = 1024;
constexpr uint8_t substitute = 0x1A;

}  // namespace

namespace platform {

// No drive of the page's can fail as a disk does: nothing to take over.
void installCriticalErrorHandler() {}
void restoreCriticalErrorHandler() {}

[[noreturn]] void endProcess(uint8_t status) {
  platform::web::showScreenNow();
  platform::web::end(status);
}

// The tail field's characters in code page 437 (a character it lacks as
// the substitute character, 26, as on every host), each long name of a
// chosen file or folder in them given as its short form, as long-name
// systems gave DOS programs, after one leading blank as DOS keeps the tail;
// nothing for an empty field.
uint8_t commandTail(uint8_t* bytes, uint8_t capacity) {
  static uint32_t points[fieldCapacity];
  uint16_t count = platform::web::commandTail(points, fieldCapacity);
  if (count == 0) return 0;
  std::string field;
  for (uint16_t i = 0; i < count; ++i) {
    uint8_t character = 0;
    field += char(platform::glyphs::characterOf(points[i], character) ? character : substitute);
  }
  std::string tail = ' ' + platform::names::shortenLongNames(field);
  uint8_t length = 0;
  for (size_t i = 0; i < tail.size() && length < capacity && length < tailCapacity; ++i)
    bytes[length++] = uint8_t(tail[i]);
  return length;
}

void writeStandardOutput(uint8_t byte) {
  platform::web::writeStandardOutput(byte);
}

bool readStandardInput(uint8_t& byte) {
  return platform::web::readStandardInput(byte);
}

}  // namespace platform
