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

Listing listFolder(const std::string& folder, std::vector<FolderEntry>& entries, uint32_t& error) {
  WIN32_FIND_DATAA data;
  error = platform::windows::injectedFault(platform::windows::FaultPoint::List);
  HANDLE find = INVALID_HANDLE_VALUE;
  if (error == 0) {
    find = FindFirstFileA(joinPath(folder, "*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) error = GetLastError();
  }
  if (find == INVALID_HANDLE_VALUE) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return Listing::Unlisted;
    return Listing::Refused;
  }
  do {
    std::string_view name = data.cFileName;
    if (name != "." && name != "..") entries.push_back({std::string(name), std::string(name)});
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return Listing::Listed;
}

}  // namespace platform::names
