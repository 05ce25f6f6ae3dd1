/*
 * Picks the entry of a folder that a path component names, without ever holding the folder's list.
 * The caller runs startMatch once, offerEntry for each entry in whatever order they come, then
 * matchedEntry; the ComponentMatch carries the best candidates between these calls. The result
 * does not depend on the order of the offers.
 */
#include "platform/shared/names/short_names.h"

namespace platform::names {

namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  }
  return true;
}

// Byte order of unsigned bytes, then length.
bool before(std::string_view a, const EntryName& b) {
  return a < std::string_view(b.bytes, b.length);
}

// Has no bounds check of its own: offerEntry turns away entries over entryNameCapacity first.
void keep(EntryName& name, std::string_view entry) {
  for (size_t i = 0; i < entry.size(); ++i)
    name.bytes[i] = entry[i];
  name.length = uint16_t(entry.size());
}

}  // namespace

// "Holiday Photos.jpeg" gives "HOLIDAY .JPE", space kept; "longfilename" gives "LONGFILE.NAM".
size_t shortFormOf(std::string_view name, char* form) {
  if (name.empty() || name[0] == '.') return 0;
  std::string_view base;
  std::string_view extension;
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    base = name.substr(0, name.size() < 8 ? name.size() : 8);
    if (name.size() > 8) extension = name.substr(8, name.size() - 8 < 3 ? name.size() - 8 : 3);
  } else {
    base = name.substr(0, dot < 8 ? dot : 8);
    std::string_view rest = name.substr(dot + 1);
    size_t next = rest.find('.');
    if (next != std::string_view::npos) rest = rest.substr(0, next);
    extension = rest.substr(0, rest.size() < 3 ? rest.size() : 3);
  }
  size_t length = 0;
  for (char c : base)
    form[length++] = upperAscii(c);
  // An empty extension leaves no dot behind: "spot." gives "SPOT".
  if (!extension.empty()) {
    form[length++] = '.';
    for (char c : extension)
      form[length++] = upperAscii(c);
  }
  return length;
}

void startMatch(ComponentMatch& match, std::string_view component, bool shortFormsAllowed) {
  match.component = component;
  match.shortFormsAllowed = shortFormsAllowed;
  match.exact = false;
  match.haveCaseMatch = false;
  match.caseMatch.length = 0;
  match.shortMatches = 0;
  match.shortMatch.length = 0;
}

void offerEntry(ComponentMatch& match, std::string_view entry) {
  if (entry.empty() || entry == "." || entry == ".." || entry.size() > entryNameCapacity) return;
  if (match.exact) return;
  if (entry == match.component) {
    keep(match.caseMatch, entry);
    match.haveCaseMatch = true;
    match.exact = true;
    return;
  }
  if (equalIgnoringCase(entry, match.component)) {
    // For "spot", entries "Spot" and "SPOT" settle on "SPOT", whichever is offered first.
    if (!match.haveCaseMatch || before(entry, match.caseMatch)) keep(match.caseMatch, entry);
    match.haveCaseMatch = true;
    return;
  }
  if (!match.shortFormsAllowed || match.component.size() > shortFormCapacity) return;
  char form[shortFormCapacity];
  size_t length = shortFormOf(entry, form);
  // The form is upper case and compared byte for byte, so a component with a lower-case ASCII
  // letter never matches here.
  if (length == 0 || std::string_view(form, length) != match.component) return;
  if (match.shortMatches == 0) keep(match.shortMatch, entry);
  // Stops at 2, which already means ambiguous, so the count cannot wrap round to 1 in a huge
  // folder.
  if (match.shortMatches < 2) ++match.shortMatches;
}

bool matchedEntry(const ComponentMatch& match, std::string_view& entry) {
  if (match.haveCaseMatch) {
    // The view points into match itself, so it holds only while match lives and is not started
    // again.
    entry = std::string_view(match.caseMatch.bytes, match.caseMatch.length);
    return true;
  }
  if (match.shortMatches == 1) {
    entry = std::string_view(match.shortMatch.bytes, match.shortMatch.length);
    return true;
  }
  return false;
}

}  // namespace platform::names
