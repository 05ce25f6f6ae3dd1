// DOS process services, the command tail and the standard handles in the
// page: the tail is what the page's tail field holds, standard input and
// output the page's console unless the page hands bytes in and collects
// them (as the tests' driver does).
#include "platform/glyphs/cp437.h"
#include "platform/services.h"
#include "platform/web/page_bridge.h"
#include "platform/web/web_screen.h"

namespace {

// DOS keeps at most 126 characters of the tail after the program's name.
constexpr uint16_t tailCapacity = 126;
constexpr uint8_t substitute = 0x1A;

}  // namespace

namespace platform {

// No drive of the page's can fail as a disk does: nothing to take over.
void installCriticalErrorHandler() {}
void restoreCriticalErrorHandler() {}

[[noreturn]] void endProcess(uint8_t status) {
  web::showScreenNow();
  page::end(status);
}

// The tail field's characters in code page 437 (a character it lacks as
// the substitute character, 26, as on every host), after one leading blank as DOS keeps the tail;
// nothing for an empty field.
uint8_t commandTail(uint8_t* bytes, uint8_t capacity) {
  uint32_t points[tailCapacity];
  uint16_t count = page::commandTail(points, tailCapacity - 1);
  if (count == 0) return 0;
  uint8_t length = 0;
  if (length < capacity) bytes[length++] = ' ';
  for (uint16_t i = 0; i < count && length < capacity; ++i) {
    uint8_t character = 0;
    bytes[length++] = glyphs::characterOf(points[i], character) ? character : substitute;
  }
  return length;
}

void writeStandardOutput(uint8_t byte) {
  page::writeStandardOutput(byte);
}

bool readStandardInput(uint8_t& byte) {
  return page::readStandardInput(byte);
}

}  // namespace platform
