#include "platform/posix/path_resolution.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace host {

namespace {

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

std::string join(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path.append(name);
  return path;
}

enum class Lookup { Found, Missing, Denied };

// Finds the entry of directory that component names.
Lookup findEntry(const std::string& directory, const std::string& component, bool allowShortForm,
                 std::string& entry) {
  struct stat st;
  if (lstat(join(directory, component).c_str(), &st) == 0) {
    entry = component;
    return Lookup::Found;
  }
  if (errno == EACCES) return Lookup::Denied;
  DIR* dir = opendir(directory.c_str());
  // Without leave to list the directory, only the exact spelling can match.
  if (dir == nullptr) return Lookup::Missing;
  std::string bestCaseMatch;
  bool haveCaseMatch = false;
  std::vector<std::string> shortMatches;
  while (dirent* d = readdir(dir)) {
    std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    if (equalIgnoringCase(name, component)) {
      if (!haveCaseMatch || name < bestCaseMatch) bestCaseMatch = name;
      haveCaseMatch = true;
    } else if (allowShortForm && shortFormOf(name) == component) {
      shortMatches.emplace_back(name);
    }
  }
  closedir(dir);
  if (haveCaseMatch) {
    entry = bestCaseMatch;
    return Lookup::Found;
  }
  // A short form that fits several entries fits none.
  if (shortMatches.size() == 1) {
    entry = shortMatches.front();
    return Lookup::Found;
  }
  return Lookup::Missing;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string shortFormOf(std::string_view name) {
  if (name.empty() || name[0] == '.') return {};
  std::string base;
  std::string extension;
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    base = name.substr(0, 8);
    if (name.size() > 8) extension = name.substr(8, 3);
  } else {
    base = name.substr(0, dot < 8 ? dot : 8);
    std::string_view rest = name.substr(dot + 1);
    size_t next = rest.find('.');
    if (next != std::string_view::npos) rest = rest.substr(0, next);
    extension = rest.substr(0, 3);
  }
  std::string form = base;
  if (!extension.empty()) form += '.' + extension;
  for (char& c : form)
    c = upper(c);
  return form;
}

ResolvedPath resolveDosPath(std::string_view dosPath, bool shortFormsForLast) {
  if (dosPath.size() < 3 || upper(dosPath[0]) != 'C' || dosPath[1] != ':' || dosPath[2] != '\\') {
    return {Resolution::NoSuchDrive, {}};
  }
  std::vector<std::string> components;
  std::string_view rest = dosPath.substr(3);
  while (!rest.empty()) {
    size_t slash = rest.find('\\');
    std::string_view part = rest.substr(0, slash);
    if (!part.empty()) components.emplace_back(part);
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }

  std::string current = "/";
  for (size_t i = 0; i < components.size(); ++i) {
    bool last = i + 1 == components.size();
    std::string entry;
    switch (findEntry(current, components[i], !last || shortFormsForLast, entry)) {
      case Lookup::Denied:
        return {Resolution::AccessDenied, {}};
      case Lookup::Missing:
        if (last) return {Resolution::MissingLast, join(current, components[i])};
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
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return false;
    buffer.resize(buffer.size() * 2);
  }
  std::string_view cwd = buffer.data();
  if (cwd.empty() || cwd[0] != '/') return false;
  directory.assign(cwd.substr(1));
  for (char& c : directory) {
    if (c == '/') c = '\\';
  }
  return true;
}

}  // namespace host
