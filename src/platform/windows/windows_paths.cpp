#include "platform/windows/windows_paths.h"

#include <windows.h>

#include "platform/shared/names/dos_paths.h"
#include "platform/windows/fault_hook.h"

namespace platform::names {

bool startFolder(char drive, bool fromRoot, std::string& folder, uint32_t& error) {
  error = ERROR_INVALID_DRIVE;
  if (drive == 0) {
    folder.assign(1, fromRoot ? '\\' : '.');
    return true;
  }
  // A drive's current folder is Windows' own to keep: only its root here.
  if (!fromRoot) return false;
  folder = {drive, ':', '\\'};
  if (GetDriveTypeA(folder.c_str()) == DRIVE_NO_ROOT_DIR) return false;
  error = 0;
  return true;
}

void spellParts(std::vector<PathPart>& parts, bool) {
  for (PathPart& part : parts) {
    part.host = part.text;
    part.spelled = true;
  }
}

std::string joinPath(const std::string& folder, std::string_view hostName) {
  std::string path = folder;
  if (path.empty() || path.back() != '\\') path += '\\';
  path.append(hostName);
  return path;
}

EntryKind statEntry(const std::string& path, uint32_t&) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::Missing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::Folder : EntryKind::File;
}

// Windows' names ignore case: a spelling that opens is not yet the entry's
// own, so every folder is listed.
bool spellingIsEntry() {
  return false;
}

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

Listing listFolder(const std::string& folder, std::vector<FolderEntry>& entries, uint32_t& error) {
  WIN32_FIND_DATAW data;
  error = platform::windows::injectedFault(platform::windows::FaultPoint::List);
  HANDLE find = INVALID_HANDLE_VALUE;
  if (error == 0) {
    find = FindFirstFileW(widePath(joinPath(folder, "*")).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) error = GetLastError();
  }
  if (find == INVALID_HANDLE_VALUE) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return Listing::Unlisted;
    return Listing::Refused;
  }
  char name[MAX_PATH * 2];
  do {
    if (!oemNameOf(data.cFileName, name, int(sizeof name))) continue;
    std::string_view entry = name;
    if (entry != "." && entry != "..") entries.push_back({std::string(entry), std::string(entry)});
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return Listing::Listed;
}

}  // namespace platform::names
