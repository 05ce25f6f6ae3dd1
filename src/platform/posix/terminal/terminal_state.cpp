/*
 * Defines the shared terminal state, a write loop that carries on after short writes, and
 * putGlyph, which only gathers bytes in terminal.output.
 */
#include "platform/posix/terminal/terminal_state.h"

#include <unistd.h>

#include <cerrno>

#include "platform/posix/text/glyph_charset.h"

namespace platform::posix {

Terminal terminal;

void writeAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = write(fd, bytes, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Any other error ends the write with the rest unsent.
      return;
    }
    bytes += n;
    count -= size_t(n);
  }
}

void putGlyph(uint8_t character) {
  char glyph[8];
  terminal.output.append(glyph, glyphBytes(character, glyph));
}

}  // namespace platform::posix
