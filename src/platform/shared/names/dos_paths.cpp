/*
 * Translates between DOS paths and host paths by walking them folder by folder. resolveDosPath
 * finds the host entry that each part names, by exact spelling, by match or by numbered form;
 * shortenLongNames goes the other way and replaces long names in a typed name with forms that
 * reach them. Both split with partsOf and take their tilde names from numberedForms, which works
 * from a whole folder's listing, so the two directions agree only while the folder's entries stay
 * the same.
 */
#include "platform/shared/names/dos_paths.h"

#include <algorithm>
#include <set>

#include "platform/shared/names/short_names.h"

namespace platform::names {

namespace {

// Shared by all lookups: findEntry starts it anew with startMatch each time, so two lookups must
// not overlap.
ComponentMatch match;

std::string upperText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    c = upperAscii(c);
  return upper;
}

std::string shortForm(std::string_view name) {
  char form[shortFormCapacity];
  return std::string(form, shortFormOf(name, form));
}

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// The parts of text between separators, empty ones left out.
std::vector<PathPart> partsOf(std::string_view text) {
  std::vector<PathPart> parts;
  while (!text.empty()) {
    size_t end = 0;
    while (end < text.size() && !isSeparator(text[end]))
      ++end;
    if (end > 0) parts.push_back({std::string(text.substr(0, end)), {}, false});
    // Steps over one separator, or to the end of the text when none is left. "A\\B/" gives A and
    // B; shortenLongNames counts on empty parts being left out.
    text = text.substr(end < text.size() ? end + 1 : end);
  }
  return parts;
}

enum class Lookup { Found, Missing, Refused };

// The host name of the entry of folder that part names.
Lookup findEntry(const std::string& folder, const PathPart& part, bool shortForms,
                 std::string& entry, uint32_t& error) {
  // Where a spelling that opens is itself the entry, one stat settles the part without listing the
  // folder. A miss still goes on to the listing, where short forms can match.
  if (part.spelled && spellingIsEntry()) {
    switch (statEntry(joinPath(folder, part.host), error)) {
      case EntryKind::File:
      case EntryKind::Folder:
        entry = part.host;
        return Lookup::Found;
      case EntryKind::Refused:
        return Lookup::Refused;
      case EntryKind::Missing:
        break;
    }
  }
  std::vector<FolderEntry> entries;
  switch (listFolder(folder, entries, error)) {
    case Listing::Refused:
      return Lookup::Refused;
    case Listing::Unlisted:
      // Without leave to list the folder, only the exact spelling matched.
      return Lookup::Missing;
    case Listing::Listed:
      break;
  }
  startMatch(match, part.text, shortForms);
  for (const FolderEntry& candidate : entries)
    offerEntry(match, candidate.name);
  std::string_view found;
  if (matchedEntry(match, found)) {
    for (const FolderEntry& candidate : entries) {
      if (candidate.name == found) {
        // Matching goes by name, but the path is built from host, which may be spelled
        // differently.
        entry = candidate.host;
        return Lookup::Found;
      }
    }
  }
  // Every numbered form holds a '~', so a part without one cannot match and the comparison of all
  // entries is spared.
  if (!shortForms || part.text.find('~') == std::string::npos) return Lookup::Missing;
  std::vector<std::string> listed;
  for (const FolderEntry& candidate : entries)
    listed.push_back(candidate.name);
  std::vector<std::string> numbered = numberedForms(listed);
  for (size_t i = 0; i < numbered.size(); ++i) {
    if (!numbered[i].empty() && numbered[i] == part.text) {
      entry = entries[i].host;
      return Lookup::Found;
    }
  }
  return Lookup::Missing;
}

// Whether the path rules keep a name part as it is, but for its case.
bool isDosName(std::string_view part) {
  if (part.empty() || part[0] == '.') return false;
  size_t dot = part.find('.');
  if (dot == std::string_view::npos) return part.size() <= 8;
  if (part.find('.', dot + 1) != std::string_view::npos) return false;
  // For "PICTURE1.BMP" the dot is at 8 and 12 - 8 - 1 = 3, so it passes; "README.TEXT" has 4 after
  // the dot and fails.
  return dot <= 8 && part.size() - dot - 1 <= 3;
}

// Whether a short form is a name the path rules take unchanged: no
// character they refuse.
bool isUsableForm(std::string_view form) {
  if (form.empty()) return false;
  for (char c : form) {
    // The cast matters where char is signed: bytes from 128 up would be negative and count as
    // control codes.
    if (uint8_t(c) < 32 || std::string_view("\"+,:;<=>[]|*?").find(c) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// The short form that reaches entries[index] alone, or empty.
std::string reachingForm(const std::vector<FolderEntry>& entries, size_t index) {
  std::string plain = shortForm(entries[index].name);
  if (plain.empty()) return plain;
  bool alone = isUsableForm(plain);
  for (size_t i = 0; i < entries.size() && alone; ++i) {
    if (i == index) continue;
    // Another entry would answer to this form through its own name or through its short form, so
    // both are compared.
    if (upperText(entries[i].name) == plain || shortForm(entries[i].name) == plain) alone = false;
  }
  if (alone) return plain;
  std::vector<std::string> listed;
  for (const FolderEntry& entry : entries)
    listed.push_back(entry.name);
  return numberedForms(listed)[index];
}

// The entry of entries whose host name is host: the same bytes, else the
// same but for ASCII case (a host whose names ignore case).
bool indexOf(const std::vector<FolderEntry>& entries, const std::string& host, size_t& index) {
  // The exact pass runs over all entries first, so an earlier entry differing only in case cannot
  // win over the right one.
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].host == host) {
      index = i;
      return true;
    }
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    if (upperText(entries[i].host) == upperText(host)) {
      index = i;
      return true;
    }
  }
  return false;
}

}  // namespace

ResolvedPath resolveDosPath(std::string_view dosPath, bool shortFormsForLast) {
  ResolvedPath resolved{Resolution::NoSuchDrive, false, 0, {}};
  std::string current;
  if (dosPath.size() < 3 || dosPath[1] != ':' || dosPath[2] != '\\' ||
      !startFolder(upperAscii(dosPath[0]), true, current, resolved.error)) {
    return resolved;
  }
  std::vector<PathPart> parts = partsOf(dosPath.substr(3));
  spellParts(parts, true);
  // The root counts as a folder: "C:\" has no parts, skips the loop and is Found.
  bool directory = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    // The part before was no folder, as in "C:\A.TXT\B" where A.TXT is a file.
    if (!directory) return {Resolution::MissingDirectory, false, 0, {}};
    std::string entry;
    uint32_t error = 0;
    switch (findEntry(current, parts[i], !last || shortFormsForLast, entry, error)) {
      case Lookup::Refused:
        return {Resolution::Refused, false, error, {}};
      case Lookup::Missing:
        // A name the host cannot spell cannot be made.
        if (last && !parts[i].spelled) return {Resolution::Refused, false, 0, {}};
        // The folders are found by now, so this is the host path at which a new file can be made.
        if (last) return {Resolution::MissingLast, false, 0, joinPath(current, parts[i].host)};
        return {Resolution::MissingDirectory, false, 0, {}};
      case Lookup::Found:
        break;
    }
    current = joinPath(current, entry);
    directory = statEntry(current, error) == EntryKind::Folder;
  }
  return {Resolution::Found, directory, 0, current};
}

std::vector<std::string> numberedForms(const std::vector<std::string>& entries) {
  std::vector<std::string> forms(entries.size());
  std::vector<std::string> plain(entries.size());
  std::set<std::string> taken;
  for (size_t i = 0; i < entries.size(); ++i) {
    plain[i] = shortForm(entries[i]);
    // Real names and plain forms are all reserved before numbering begins, so no numbered form can
    // equal one of them.
    taken.insert(upperText(entries[i]));
    if (!plain[i].empty()) taken.insert(plain[i]);
  }
  std::vector<size_t> needing;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (plain[i].empty()) continue;
    // A character the path rules refuse: only a numbered form can reach it.
    if (!isUsableForm(plain[i])) {
      needing.push_back(i);
      continue;
    }
    // An entry already named as its plain form keeps it; the others that share the form get
    // numbers.
    if (upperText(entries[i]) == plain[i]) continue;
    for (size_t j = 0; j < entries.size(); ++j) {
      if (j != i && (plain[j] == plain[i] || upperText(entries[j]) == plain[i])) {
        needing.push_back(i);
        break;
      }
    }
  }
  // Numbers follow the order of the names, not of the listing, so the same set of entries gets the
  // same forms each time.
  std::sort(needing.begin(), needing.end(),
            [&](size_t a, size_t b) { return entries[a] < entries[b]; });
  for (size_t i : needing) {
    std::string usable = plain[i];
    for (char& c : usable) {
      if (!isUsableForm(std::string_view(&c, 1))) c = '_';
    }
    size_t dot = usable.find('.');
    std::string base = usable.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : usable.substr(dot);
    for (unsigned number = 1; number < 1000000; ++number) {
      // The second picture's name ends its base in "2" ("SPOT T~2.BMP" for
      // "SPOT T~1.PET"): a form ending so would name its two pictures alike.
      if (number % 10 == 2) continue;
      std::string tail = std::to_string(number);
      tail.insert(tail.begin(), '~');
      // "LONGNAME.TXT" becomes "LONGNA~1.TXT"; if that is taken, 2 is skipped and "LONGNA~3.TXT"
      // is tried. From 10 on the base keeps 5 characters. The loop's bound limits the tail to 7,
      // so 8 - tail.size() stays at least 1.
      std::string form = base.substr(0, std::min(base.size(), 8 - tail.size())) + tail + extension;
      if (taken.insert(form).second) {
        forms[i] = form;
        break;
      }
    }
  }
  return forms;
}

std::string shortenLongNames(std::string_view name) {
  // Leading blanks are no part of the name (the run drops them).
  size_t at = 0;
  while (at < name.size() && name[at] == ' ')
    ++at;
  char drive = 0;
  if (name.size() - at >= 2 && name[at + 1] == ':') {
    drive = upperAscii(name[at]);
    if (drive < 'A' || drive > 'Z') return std::string(name);
    at += 2;
  }
  bool fromRoot = at < name.size() && isSeparator(name[at]);
  std::string folder;
  uint32_t error = 0;
  if (!startFolder(drive, fromRoot, folder, error)) return std::string(name);
  // Blanks and drive are copied as typed; only parts after them can change.
  std::string result(name.substr(0, at));
  std::vector<PathPart> parts = partsOf(name.substr(at));
  spellParts(parts, false);
  size_t index = 0;
  bool walking = true;
  while (at < name.size()) {
    if (isSeparator(name[at])) {
      result += name[at++];
      continue;
    }
    size_t end = at;
    while (end < name.size() && !isSeparator(name[end]))
      ++end;
    std::string_view text = name.substr(at, end - at);
    // index stays in step with this scan because partsOf splits at the same separators and skips
    // empty parts; each part must be counted, dots included.
    const PathPart& part = parts[index++];
    at = end;
    if (walking && (text == "." || text == "..")) {
      folder = joinPath(folder, text);
      result.append(text);
      continue;
    }
    EntryKind kind = EntryKind::Missing;
    // Once walking has ended, kind stays Missing and the remaining parts are copied as typed.
    if (walking && part.spelled) kind = statEntry(joinPath(folder, part.host), error);
    if (kind != EntryKind::File && kind != EntryKind::Folder) {
      walking = false;
      result.append(text);
      continue;
    }
    std::string replacement(text);
    std::vector<FolderEntry> entries;
    size_t found = 0;
    if ((!isDosName(text) || !isUsableForm(text)) &&
        listFolder(folder, entries, error) == Listing::Listed &&
        indexOf(entries, part.host, found)) {
      std::string form = reachingForm(entries, found);
      // An empty form is not usable either, so an entry that no form reaches alone keeps its typed
      // name.
      if (isUsableForm(form)) replacement = form;
    }
    result += replacement;
    // The walk goes on by the host's name, not by the replacement.
    folder = joinPath(folder, part.host);
    walking = kind == EntryKind::Folder;
  }
  return result;
}

}  // namespace platform::names
