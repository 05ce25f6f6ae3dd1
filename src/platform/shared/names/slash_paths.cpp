// The DOS-path walk's folders on a file system of "/" paths, the POSIX
// host's and the page's alike: drive C: alone, whose root is the file
// system's and whose current folder is the working directory.
#include "platform/shared/names/dos_paths.h"

namespace platform::names {

bool startFolder(char drive, bool fromRoot, std::string& folder, uint32_t& error) {
  error = 0;
  if (drive != 0 && drive != 'C') return false;
  folder.assign(1, fromRoot ? '/' : '.');
  return true;
}

std::string joinPath(const std::string& folder, std::string_view hostName) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path.append(hostName);
  return path;
}

}  // namespace platform::names
