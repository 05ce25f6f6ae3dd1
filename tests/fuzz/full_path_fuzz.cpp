// The path rules on any name: a full path that is built obeys the rules (a
// drive, a root, parts cut to 8.3 in upper case with no forbidden character,
// at most 129 characters as counted) and builds to itself again; a name that
// is refused is refused as a bad name or an unavailable drive.
#include <cstdint>
#include <cstring>
#include <string>

#include "base/error_codes.h"
#include "files/full_path.h"
#include "fuzz/fuzz_check.h"
#include "support/test_platform.h"

namespace {

// Current directories of drive C:, the last longer than DOS allows (a host's).
const char* const directories[] = {
    "GAME",
    "",
    "ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\X",
    "ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\"
    "ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\X.Y",
};

bool forbidden(uint8_t c) {
  return c < 32 || std::strchr("\"+,:;<=>[]|/", c) != nullptr;
}

// Each part after the root: not empty, not . or .., a base of 1 to 8
// characters and an extension of 1 to 3 after one dot, no lower-case letter.
void checkParts(const std::string& path) {
  size_t start = 3;
  while (start < path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    fuzzCheck(!part.empty() && part != "." && part != "..", "parts are names");
    size_t dot = part.find('.');
    std::string base = part.substr(0, dot);
    fuzzCheck(base.size() >= 1 && base.size() <= 8, "a base of 1 to 8 characters");
    if (dot != std::string::npos) {
      std::string extension = part.substr(dot + 1);
      fuzzCheck(extension.size() >= 1 && extension.size() <= 3, "an extension of 1 to 3");
      fuzzCheck(extension.find('.') == std::string::npos, "one dot at most");
    }
    for (char c : part) {
      fuzzCheck(!(c >= 'a' && c <= 'z'), "upper case");
      fuzzCheck(!forbidden(uint8_t(c)), "no forbidden character");
    }
    start = end + 1;
  }
}

// Builds the full path of name; false when the name was refused.
bool build(const std::string& name, FullPath& path, int& status) {
  Text text;
  setText(text, name);
  std::optional<int> ended = testworld::runCore([&] { buildFullPath(text, path); });
  if (ended) status = *ended;
  return !ended;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 + textCapacity) return 0;
  testworld::resetWorld();
  const char* directory = directories[data[0] % std::size(directories)];
  testworld::world().currentDirectory = directory;
  std::string name(reinterpret_cast<const char*>(data + 1), size - 1);

  static FullPath path;
  int status = 0;
  if (!build(name, path, status)) {
    fuzzCheck(
        status == int(RunErrorCode::BadFileName) || status == int(RunErrorCode::DeviceUnavailable),
        "a refusal is a bad name or an unavailable drive");
    return 0;
  }
  std::string built(reinterpret_cast<const char*>(path.bytes), path.length);
  fuzzCheck(built.size() >= 3 && built[1] == ':' && built[2] == '\\', "a drive and a root");
  bool hasDrive = name.size() >= 2 && name[1] == ':';
  char drive = hasDrive ? name[0] : 'C';
  if (drive >= 'a' && drive <= 'z') drive = char(drive - 32);
  fuzzCheck(built[0] == drive, "the drive named, else the current one");
  fuzzCheck(built.size() == 3 || built.back() != '\\', "no backslash at the end");
  checkParts(built);

  // The current directory counts as 64 characters at most. What is left of
  // it is at most the longest run of its leading parts the path begins with.
  std::string kept;
  if (!hasDrive || name.size() < 3 || (name[2] != '\\' && name[2] != '/')) {
    std::string rest = built.substr(3);
    std::string candidate = directory;
    for (;;) {
      if (rest.compare(0, candidate.size(), candidate) == 0 &&
          (rest.size() == candidate.size() || rest[candidate.size()] == '\\')) {
        kept = candidate;
        break;
      }
      size_t cut = candidate.rfind('\\');
      if (cut == std::string::npos) break;
      candidate.resize(cut);
    }
  }
  size_t counted = built.size();
  if (kept.size() > 64) counted -= kept.size() - 64;
  fuzzCheck(counted <= maxFullPathLength, "129 characters at most, as counted");

  // A full path that needs no current directory builds to itself; wildcards
  // are refused in a last part only, so a path that ends in one is not.
  if (built.size() <= maxFullPathLength && built.find_first_of("*?") == std::string::npos) {
    static FullPath again;
    int againStatus = 0;
    fuzzCheck(build(built, again, againStatus), "a full path is a good name");
    fuzzCheck(sameBytes(again, path), "a full path builds to itself");
  }
  return 0;
}
