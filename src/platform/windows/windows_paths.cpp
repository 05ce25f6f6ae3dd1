#include "platform/windows/windows_paths.h"

#include "platform/names/short_names.h"
#include "platform/windows/fault_hook.h"

namespace win {

namespace {

std::string join(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.back() != '\\') path += '\\';
  path.append(name);
  return path;
}

enum class Lookup { Found, Missing, Failed };

// A path of the OEM code page's bytes in UTF-16, for the wide calls.
std::wstring widePath(const std::string& path) {
  int length = MultiByteToWideChar(CP_OEMCP, 0, path.c_str(), -1, nullptr, 0);
  std::wstring wide(size_t(length > 0 ? length : 1), L'\0');
  if (length > 0) MultiByteToWideChar(CP_OEMCP, 0, path.c_str(), -1, wide.data(), length);
  return wide;
}

// An entry's name in the OEM code page, as the file calls take it; false
// for a name with a character the code page lacks. Windows' own narrow
// calls would give such a character as "?" or as a look-alike; here it is
// the substitute character, 26, as on every host, and a name that holds
// it matches nothing.
bool oemNameOf(const wchar_t* wide, char* name, int capacity) {
  BOOL usedDefault = FALSE;
  int length = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide, -1, name, capacity, "\x1a",
                                   &usedDefault);
  return length > 0 && !usedDefault;
}

names::ComponentMatch match;

// Lists folder and finds the entry that component names.
Lookup findEntry(const std::string& folder, std::string_view component, bool allowShortForm,
                 std::string& entry, DWORD& error) {
  WIN32_FIND_DATAW data;
  error = injectedFault(FaultPoint::List);
  HANDLE find = INVALID_HANDLE_VALUE;
  if (error == 0) {
    find = FindFirstFileW(widePath(join(folder, "*")).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) error = GetLastError();
  }
  if (find == INVALID_HANDLE_VALUE) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return Lookup::Missing;
    return Lookup::Failed;
  }
  names::startMatch(match, component, allowShortForm);
  char name[MAX_PATH * 2];
  do {
    if (oemNameOf(data.cFileName, name, int(sizeof name))) names::offerEntry(match, name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  std::string_view found;
  if (!names::matchedEntry(match, found)) return Lookup::Missing;
  entry.assign(found);
  return Lookup::Found;
}

}  // namespace

ResolvedPath resolveDosPath(std::string_view dosPath, bool shortFormsForLast) {
  if (dosPath.size() < 3 || dosPath[1] != ':' || dosPath[2] != '\\') {
    return {Resolution::Failed, ERROR_INVALID_DRIVE, false, {}};
  }
  std::string current = {names::upperAscii(dosPath[0]), ':', '\\'};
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

}  // namespace win
