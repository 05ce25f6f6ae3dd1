/*
 * Walks a DOS path on drive C through the host's file system, whose root "/" serves as C:\, and
 * gives the working directory in DOS form. resolveDosPath splits the path at backslashes and has
 * findEntry look up one component at a time, so each lookup searches the directory the one before
 * it found. The result is built from the spellings found on disk.
 */
#include "platform/posix/path_resolution.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/names/short_names.h"

namespace host {

namespace {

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
  // lstat does not follow links, so a link whose target is gone still counts as found.
  if (lstat(join(directory, component).c_str(), &st) == 0) {
    entry = component;
    return Lookup::Found;
  }
  // errno must be read before opendir can change it.
  if (errno == EACCES) return Lookup::Denied;
  DIR* dir = opendir(directory.c_str());
  // Without leave to list the directory, only the exact spelling can match.
  if (dir == nullptr) return Lookup::Missing;
  // Static, so shared by all calls: two threads must not run findEntry at once.
  static names::ComponentMatch match;
  names::startMatch(match, component, allowShortForm);
  while (dirent* d = readdir(dir))
    names::offerEntry(match, d->d_name);
  closedir(dir);
  std::string_view found;
  if (!names::matchedEntry(match, found)) return Lookup::Missing;
  entry.assign(found);
  return Lookup::Found;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string shortFormOf(std::string_view name) {
  char form[names::shortFormCapacity];
  return std::string(form, names::shortFormOf(name, form));
}

ResolvedPath resolveDosPath(std::string_view dosPath, bool shortFormsForLast) {
  if (dosPath.size() < 3 || names::upperAscii(dosPath[0]) != 'C' || dosPath[1] != ':' ||
      dosPath[2] != '\\') {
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
        // The path still comes back, with the last name as given, under its parents as found.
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
    // The buffer doubles from 4096 up to 2 MiB, the largest size tried.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return false;
    buffer.resize(buffer.size() * 2);
  }
  std::string_view cwd = buffer.data();
  if (cwd.empty() || cwd[0] != '/') return false;
  // The leading slash goes: /home/me becomes home\me, and the root an empty string.
  directory.assign(cwd.substr(1));
  for (char& c : directory) {
    if (c == '/') c = '\\';
  }
  return true;
}

}  // namespace host
