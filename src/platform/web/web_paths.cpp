#include "platform/web/web_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>

#include "platform/shared/glyphs/cp437.h"
#include "platform/shared/names/short_names.h"

namespace platform::web {

namespace {

std::string join(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path.append(name);
  return path;
}

// The next code point of UTF-8 text from at; false for a malformed one.
bool nextCodePoint(std::string_view text, size_t& at, uint32_t& point) {
  uint8_t lead = uint8_t(text[at++]);
  unsigned more = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 9;
  if (more == 9) return false;
  point = more == 0 ? lead : lead & (0x3F >> more);
  for (unsigned i = 0; i < more; ++i) {
    if (at >= text.size() || (uint8_t(text[at]) & 0xC0) != 0x80) return false;
    point = point << 6 | (uint8_t(text[at++]) & 0x3F);
  }
  return true;
}

platform::names::ComponentMatch match;

// The entry of folder that component names, spelled as the file system
// spells it; false when none does.
bool findEntry(const std::string& folder, std::string_view component, bool allowShortForm,
               std::string& entry) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  platform::names::startMatch(match, component, allowShortForm);
  std::string dosName;
  while (dirent* d = readdir(dir)) {
    if (dosNameOf(d->d_name, dosName)) platform::names::offerEntry(match, dosName);
  }
  closedir(dir);
  std::string_view found;
  if (!platform::names::matchedEntry(match, found)) return false;
  entry = fileSystemName(found);
  return true;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string fileSystemName(std::string_view dosName) {
  std::string name;
  for (char c : dosName) {
    uint8_t byte = uint8_t(c);
    if (byte < 0x80) {
      name += c;
      continue;
    }
    char glyph[3];
    name.append(glyph, platform::glyphs::utf8(byte, glyph));
  }
  return name;
}

bool dosNameOf(std::string_view fileSystemName, std::string& dosName) {
  dosName.clear();
  for (size_t at = 0; at < fileSystemName.size();) {
    uint32_t point = 0;
    uint8_t character = 0;
    if (!nextCodePoint(fileSystemName, at, point)) return false;
    if (!platform::glyphs::characterOf(point, character)) return false;
    dosName += char(character);
  }
  return true;
}

ResolvedPath resolveDosPath(std::string_view dosPath, bool shortFormsForLast) {
  if (dosPath.size() < 3 || platform::names::upperAscii(dosPath[0]) != 'C' || dosPath[1] != ':' ||
      dosPath[2] != '\\') {
    return {Resolution::NoSuchDrive, false, {}};
  }
  std::string current = "/";
  std::string_view rest = dosPath.substr(3);
  while (!rest.empty()) {
    size_t slash = rest.find('\\');
    std::string_view component = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (component.empty()) continue;
    bool last = rest.find_first_not_of('\\') == std::string_view::npos;
    if (!isDirectory(current)) return {Resolution::MissingDirectory, false, {}};
    std::string entry;
    if (!findEntry(current, component, !last || shortFormsForLast, entry)) {
      if (last) return {Resolution::MissingLast, false, join(current, fileSystemName(component))};
      return {Resolution::MissingDirectory, false, {}};
    }
    current = join(current, entry);
  }
  return {Resolution::Found, isDirectory(current), current};
}

}  // namespace platform::web
