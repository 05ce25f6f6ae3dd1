#include "platform/windows/windows_paths.h"

#include "platform/shared/names/short_names.h"
#include "platform/windows/fault_hook.h"

namespace platform::windows {

namespace {

std::string join(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.back() != '\\') path += '\\';
  path.append(name);
  return path;
}

enum class Lookup { Found, Missing, Failed };

platform::names::ComponentMatch match;

// Lists folder and finds the entry that component names.
Lookup findEntry(const std::string& folder, std::string_view component, bool allowShortForm,
                 std::string& entry, DWORD& error) {
  WIN32_FIND_DATAA data;
  error = injectedFault(FaultPoint::List);
  HANDLE find = INVALID_HANDLE_VALUE;
  if (error == 0) {
    find = FindFirstFileA(join(folder, "*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) error = GetLastError();
  }
  if (find == INVALID_HANDLE_VALUE) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return Lookup::Missing;
    return Lookup::Failed;
  }
  platform::names::startMatch(match, component, allowShortForm);
  do {
    platform::names::offerEntry(match, data.cFileName);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  std::string_view found;
  if (!platform::names::matchedEntry(match, found)) return Lookup::Missing;
  entry.assign(found);
  return Lookup::Found;
}

}  // namespace

ResolvedPath resolveDosPath(std::string_view dosPath, bool shortFormsForLast) {
  if (dosPath.size() < 3 || dosPath[1] != ':' || dosPath[2] != '\\') {
    return {Resolution::Failed, ERROR_INVALID_DRIVE, false, {}};
  }
  std::string current = {platform::names::upperAscii(dosPath[0]), ':', '\\'};
  if (GetDriveTypeA(current.c_str()) == DRIVE_NO_ROOT_DIR) {
    return {Resolution::Failed, ERROR_INVALID_DRIVE, false, {}};
  }
  std::string_view rest = dosPath.substr(3);
  bool directory = true;
  while (!rest.empty()) {
    size_t slash = rest.find('\\');
    std::string_view component = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (component.empty()) continue;
    bool last = rest.empty();
    if (!directory) return {Resolution::MissingDirectory, 0, false, {}};
    std::string entry;
    DWORD error = 0;
    switch (findEntry(current, component, !last || shortFormsForLast, entry, error)) {
      case Lookup::Failed:
        return {Resolution::Failed, error, false, {}};
      case Lookup::Missing:
        if (last) return {Resolution::MissingLast, 0, false, join(current, component)};
        return {Resolution::MissingDirectory, 0, false, {}};
      case Lookup::Found:
        break;
    }
    current = join(current, entry);
    DWORD attributes = GetFileAttributesA(current.c_str());
    directory = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }
  return {Resolution::Found, 0, directory, current};
}

}  // namespace platform::windows
