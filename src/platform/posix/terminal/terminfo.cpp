/*
 * Wraps the terminfo lookups so that callers see an empty string or false for whatever is absent,
 * and also until loadTerminfo has succeeded.
 */
#include "platform/posix/terminal/terminfo.h"

#include <term.h>

namespace platform::posix {

namespace {

// Padding ($<5>, $<2*/>) matters to hardware terminals only; the bytes are
// written as they are.
std::string withoutPadding(const char* capability) {
  std::string bytes;
  for (const char* c = capability; *c != 0; ++c) {
    if (c[0] == '$' && c[1] == '<') {
      const char* end = c + 2;
      while (*end != 0 && *end != '>')
        ++end;
      // In ESC [ K $<5> this lands on the '>', which the loop then steps over; an unclosed "$<" is
      // kept as text.
      if (*end == '>') {
        c = end;
        continue;
      }
    }
    bytes += *c;
  }
  return bytes;
}

bool loaded = false;

}  // namespace

bool loadTerminfo(const char* term, int fd) {
  int status = 0;
  // With a status pointer setupterm returns its errors instead of printing them and exiting.
  loaded = setupterm(term, fd, &status) == 0 && status == 1;
  return loaded;
}

std::string terminfoString(const char* name) {
  if (!loaded) return {};
  const char* value = tigetstr(name);
  // tigetstr gives -1 for a name that is no string capability.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return withoutPadding(value);
}

bool terminfoFlag(const char* name) {
  return loaded && tigetflag(name) > 0;
}

std::string terminfoFormat(const std::string& capability, int first, int second) {
  if (capability.empty()) return {};
  const char* result = tiparm(capability.c_str(), first, second);
  return result == nullptr ? std::string() : std::string(result);
}

}  // namespace platform::posix
