// Which entry of a host folder a DOS path component names.
//
// A component matches the entry spelled exactly as it is; else the entry
// equal to it ignoring ASCII case, the first in byte order; else, where short
// forms are allowed (for reading only), the one entry whose 8.3 short form
// equals it. A short form that fits several entries fits none.
//
// The caller lists the folder itself and offers the entries one at a time;
// nothing here touches a file system, so every platform shares these rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::names {

// ASCII letters in upper case, every other byte as it is: the case rule of
// DOS names on every host.
inline char upperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
}

// The longest host name an entry may have (a file system's own limit).
inline constexpr size_t entryNameCapacity = 255;
// "NAME8CHR.EXT": a short form is at most 12 characters.
inline constexpr size_t shortFormCapacity = 12;

// The upper-case 8.3 short form of a host name, into form (room for
// shortFormCapacity characters); its length, 0 when the name has none.
// With no dot: the first 8 characters and, when it is longer, a dot and the
// next 3. With a dot: the part before the first dot cut to 8, a dot, and the
// part after it up to any next dot cut to 3. A name that starts with a dot
// has none.
size_t shortFormOf(std::string_view hostName, char* form);

struct EntryName {
  char bytes[entryNameCapacity];
  uint16_t length;
};

struct ComponentMatch {
  std::string_view component;  // the caller keeps its bytes alive
  bool shortFormsAllowed;
  bool exact;  // caseMatch is spelled exactly as the component
  bool haveCaseMatch;
  EntryName caseMatch;  // the best entry equal ignoring case
  uint16_t shortMatches;
  EntryName shortMatch;  // the first entry whose short form fits
};

void startMatch(ComponentMatch& match, std::string_view component, bool shortFormsAllowed);
// One entry of the folder ("." and ".." are passed over).
void offerEntry(ComponentMatch& match, std::string_view entry);
// The entry the component names, or false when none does.
bool matchedEntry(const ComponentMatch& match, std::string_view& entry);

}  // namespace platform::names
