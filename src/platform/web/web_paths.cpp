/*
 * Turns names from code page 437 into the UTF-8 of the page's file system and back, and on that
 * builds the look-ups the shared path code needs. Path parts go out through fileSystemName; names
 * read from a folder come back through dosNameOf, and one that fails there is left out of the
 * listing. Nothing is kept between calls.
 */
#include "platform/web/web_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>

#include "platform/shared/glyphs/cp437.h"
#include "platform/shared/names/dos_paths.h"

namespace platform::web {

namespace {

// The next code point of UTF-8 text from at; false for a malformed one.
bool nextCodePoint(std::string_view text, size_t& at, uint32_t& point) {
  uint8_t lead = uint8_t(text[at++]);
  // 9 marks a byte from 0x80 to 0xBF, which can only continue a character, not begin one.
  unsigned more = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 9;
  if (more == 9) return false;
  // The mask drops the length bits: E2 96 88 starts as 2, becomes 0x96, then 0x2588.
  point = more == 0 ? lead : lead & (0x3F >> more);
  for (unsigned i = 0; i < more; ++i) {
    // The size is tested first, so a character cut off at the end fails instead of being read
    // past.
    if (at >= text.size() || (uint8_t(text[at]) & 0xC0) != 0x80) return false;
    point = point << 6 | (uint8_t(text[at++]) & 0x3F);
  }
  return true;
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
    // No terminator is needed, as the returned length bounds the append.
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
    // Moves at past the character. On failure dosName keeps what was converted so far, so only a
    // true result makes it usable.
    if (!nextCodePoint(fileSystemName, at, point)) return false;
    if (!platform::glyphs::characterOf(point, character)) return false;
    dosName += char(character);
  }
  return true;
}

}  // namespace platform::web

namespace platform::names {

void spellParts(std::vector<PathPart>& parts, bool) {
  for (PathPart& part : parts) {
    part.host = platform::web::fileSystemName(part.text);
    part.spelled = true;
  }
}

EntryKind statEntry(const std::string& path, uint32_t&) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return EntryKind::Missing;
  return S_ISDIR(st.st_mode) ? EntryKind::Folder : EntryKind::File;
}

// Every folder is listed: an entry is reached by the name it has in code
// page 437, which a look at its spelling would not check.
bool spellingIsEntry() {
  return false;
}

Listing listFolder(const std::string& folder, std::vector<FolderEntry>& entries, uint32_t&) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return Listing::Unlisted;
  std::string dosName;
  while (dirent* d = readdir(dir)) {
    std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    // The name is copied because the next readdir may overwrite d_name.
    if (platform::web::dosNameOf(name, dosName)) entries.push_back({dosName, std::string(name)});
  }
  closedir(dir);
  return Listing::Listed;
}

}  // namespace platform::names
