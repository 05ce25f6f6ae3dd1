#include "platform/posix/files/path_resolution.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/posix/text/locale_text.h"
#include "platform/shared/names/short_names.h"

namespace platform::posix {

namespace {

std::string join(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path.append(name);
  return path;
}

enum class Lookup { Found, Missing, Denied };

// Printable ASCII is itself in every character set, and no name of other
// characters reads as it: such names need no locale.
bool isPrintableAscii(std::string_view text) {
  for (char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// One component of a DOS path, in code page 437, and its spelling on the
// host when it has one.
struct Component {
  std::string text;
  std::string host;
  bool spelled;
};

// Finds the entry of directory that component names. Entries are compared
// in code page 437, so that case and short forms count characters, not
// the locale's bytes; an entry the locale's bytes give no name for (a
// substitute in its name) matches nothing.
Lookup findEntry(const std::string& directory, const Component& component, bool allowShortForm,
                 std::string& entry) {
  struct stat st;
  if (component.spelled) {
    if (lstat(join(directory, component.host).c_str(), &st) == 0) {
      entry = component.host;
      return Lookup::Found;
    }
    if (errno == EACCES) return Lookup::Denied;
  }
  DIR* dir = opendir(directory.c_str());
  // Without leave to list the directory, only the exact spelling can match.
  if (dir == nullptr) return Lookup::Missing;
  static platform::names::ComponentMatch match;
  platform::names::startMatch(match, component.text, allowShortForm);
  while (dirent* d = readdir(dir)) {
    if (isPrintableAscii(d->d_name) || localeTextIsBytes()) {
      platform::names::offerEntry(match, d->d_name);
      continue;
    }
    std::string text = cp437FromLocale(d->d_name);
    if (text.find(char(substituteCharacter)) == std::string::npos)
      platform::names::offerEntry(match, text);
  }
  std::string_view found;
  bool matched = platform::names::matchedEntry(match, found);
  if (matched && !isPrintableAscii(found) && !localeTextIsBytes()) {
    // The host spelling of the entry that matched: the first whose code
    // page 437 form it is.
    std::string text(found);
    matched = false;
    rewinddir(dir);
    while (dirent* d = readdir(dir)) {
      if (cp437FromLocale(d->d_name) == text) {
        entry = d->d_name;
        matched = true;
        break;
      }
    }
  } else if (matched) {
    entry.assign(found);
  }
  closedir(dir);
  return matched ? Lookup::Found : Lookup::Missing;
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

bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string shortFormOf(std::string_view name) {
  char form[platform::names::shortFormCapacity];
  return std::string(form, platform::names::shortFormOf(name, form));
}

ResolvedPath resolveDosPath(std::string_view dosPath, bool shortFormsForLast) {
  if (dosPath.size() < 3 || platform::names::upperAscii(dosPath[0]) != 'C' || dosPath[1] != ':' ||
      dosPath[2] != '\\') {
    return {Resolution::NoSuchDrive, {}};
  }
  std::vector<Component> components;
  std::string_view rest = dosPath.substr(3);
  while (!rest.empty()) {
    size_t slash = rest.find('\\');
    std::string_view part = rest.substr(0, slash);
    if (!part.empty()) {
      Component component{std::string(part), {}, false};
      component.spelled = localeFromCp437(component.text, component.host);
      components.push_back(std::move(component));
    }
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  // The parts the path begins with as the working directory does keep
  // that directory's host spelling, also where its name has characters
  // code page 437 lacks.
  std::vector<std::string> working;
  bool printable = true;
  for (const Component& component : components)
    printable = printable && isPrintableAscii(component.text);
  if (!printable && !localeTextIsBytes() && workingDirectoryParts(working)) {
    for (size_t i = 0; i < components.size() && i < working.size(); ++i) {
      if (cp437FromLocale(working[i]) != components[i].text) break;
      components[i].host = working[i];
      components[i].spelled = true;
    }
  }

  std::string current = "/";
  for (size_t i = 0; i < components.size(); ++i) {
    bool last = i + 1 == components.size();
    std::string entry;
    switch (findEntry(current, components[i], !last || shortFormsForLast, entry)) {
      case Lookup::Denied:
        return {Resolution::AccessDenied, {}};
      case Lookup::Missing:
        // A name the locale cannot spell cannot be made.
        if (last && !components[i].spelled) return {Resolution::AccessDenied, {}};
        if (last) return {Resolution::MissingLast, join(current, components[i].host)};
        return {Resolution::MissingDirectory, {}};
      case Lookup::Found:
        break;
    }
    current = join(current, entry);
    if (!last && !isDirectory(current)) return {Resolution::MissingDirectory, {}};
  }
  return {Resolution::Found, current};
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
