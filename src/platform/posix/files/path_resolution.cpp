#include "platform/posix/files/path_resolution.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/posix/text/locale_text.h"
#include "platform/shared/names/dos_paths.h"
#include "platform/shared/names/short_names.h"

namespace platform::posix {

namespace {

// Printable ASCII is itself in every character set, and no name of other
// characters reads as it: such names need no locale.
bool isPrintableAscii(std::string_view text) {
  for (char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// The host's working directory as the bytes of its parts.
bool workingDirectoryParts(std::vector<std::string>& parts) {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return false;
    buffer.resize(buffer.size() * 2);
  }
  std::string_view cwd = buffer.data();
  if (cwd.empty() || cwd[0] != '/') return false;
  parts.clear();
  while (!cwd.empty()) {
    size_t slash = cwd.find('/');
    std::string_view part = cwd.substr(0, slash);
    if (!part.empty()) parts.emplace_back(part);
    if (slash == std::string_view::npos) break;
    cwd = cwd.substr(slash + 1);
  }
  return true;
}

}  // namespace

std::string shortFormOf(std::string_view name) {
  char form[platform::names::shortFormCapacity];
  return std::string(form, platform::names::shortFormOf(name, form));
}

bool dosWorkingDirectory(std::string& directory) {
  std::vector<std::string> parts;
  if (!workingDirectoryParts(parts)) return false;
  directory.clear();
  for (const std::string& part : parts) {
    if (!directory.empty()) directory += '\\';
    directory += cp437FromLocale(part);
  }
  return true;
}

}  // namespace platform::posix

namespace platform::names {

void spellParts(std::vector<PathPart>& parts, bool wholePath) {
  bool printable = true;
  for (PathPart& part : parts) {
    part.spelled = platform::posix::localeFromCp437(part.text, part.host);
    printable = printable && platform::posix::isPrintableAscii(part.text);
  }
  if (!wholePath || printable || platform::posix::localeTextIsBytes()) return;
  // The parts the path begins with as the working directory does keep
  // that directory's host spelling, also where its name has characters
  // code page 437 lacks.
  std::vector<std::string> working;
  if (!platform::posix::workingDirectoryParts(working)) return;
  for (size_t i = 0; i < parts.size() && i < working.size(); ++i) {
    if (platform::posix::cp437FromLocale(working[i]) != parts[i].text) break;
    parts[i].host = working[i];
    parts[i].spelled = true;
  }
}

EntryKind statEntry(const std::string& path, uint32_t& error) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0)
    return S_ISDIR(st.st_mode) ? EntryKind::Folder : EntryKind::File;
  // A link whose target is gone is an entry all the same.
  if (errno == ENOENT && lstat(path.c_str(), &st) == 0) return EntryKind::File;
  if (errno != EACCES) return EntryKind::Missing;
  error = uint32_t(errno);
  return EntryKind::Refused;
}

bool spellingIsEntry() {
  return true;
}

// Entries whose bytes the locale gives no name for (a substitute in their
// name) are left out: no DOS path can name them.
Listing listFolder(const std::string& folder, std::vector<FolderEntry>& entries, uint32_t&) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return Listing::Unlisted;
  while (dirent* d = readdir(dir)) {
    std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    if (platform::posix::isPrintableAscii(name) || platform::posix::localeTextIsBytes()) {
      entries.push_back({std::string(name), std::string(name)});
      continue;
    }
    std::string text = platform::posix::cp437FromLocale(name);
    if (text.find(char(platform::posix::substituteCharacter)) == std::string::npos) {
      entries.push_back({text, std::string(name)});
    }
  }
  closedir(dir);
  return Listing::Listed;
}

}  // namespace platform::names
