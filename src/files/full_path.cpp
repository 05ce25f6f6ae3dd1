#include "files/full_path.h"

#include "base/dos_failures.h"
#include "base/stops.h"

namespace {

constexpr uint16_t maxBaseLength = 8;
constexpr uint16_t maxExtensionLength = 3;

bool isSeparator(uint8_t c) {
  return c == '\\' || c == '/';
}

bool isForbiddenInPart(uint8_t c) {
  if (c < 32) return true;
  switch (c) {
    case '"':
    case '+':
    case ',':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '[':
    case ']':
    case '|':
      return true;
    default:
      return false;
  }
}

enum class PartKind : uint8_t { Name, Dot, DotDot };

// Checks one part of the name (already in upper case) and cuts it to the DOS
// form of an 8-character base and a 3-character extension.
PartKind cutPart(const uint8_t* part, uint16_t length, bool isLast, Text& cut) {
  clearText(cut);
  if (length == 1 && part[0] == '.') return PartKind::Dot;
  if (length == 2 && part[0] == '.' && part[1] == '.') return PartKind::DotDot;
  if (part[0] == '.') raiseError(RunErrorCode::BadFileName);

  uint16_t dots = 0;
  uint16_t dotAt = length;
  for (uint16_t i = 0; i < length; ++i) {
    uint8_t c = part[i];
    if (isForbiddenInPart(c)) raiseError(RunErrorCode::BadFileName);
    if (isLast && (c == '*' || c == '?')) raiseError(RunErrorCode::BadFileName);
    if (c == '.') {
      if (++dots > 1) raiseError(RunErrorCode::BadFileName);
      dotAt = i;
    }
  }

  uint16_t baseLength = dotAt;
  uint16_t extensionStart = dotAt + 1;
  if (dots == 0 && length > maxBaseLength) {
    // A ninth base-name character begins the extension.
    baseLength = maxBaseLength;
    extensionStart = maxBaseLength;
  } else if (baseLength > maxBaseLength) {
    raiseError(RunErrorCode::BadFileName);
  }
  appendBytes(cut, part, baseLength);
  if (extensionStart < length) {
    uint16_t extensionLength = uint16_t(length - extensionStart);
    if (extensionLength > maxExtensionLength) extensionLength = maxExtensionLength;
    appendByte(cut, '.');
    appendBytes(cut, part + extensionStart, extensionLength);
  }
  return PartKind::Name;
}

// Takes the last part off the path; false when only the root is left.
bool dropLastPart(FullPath& path, uint16_t rootLength) {
  if (path.length <= rootLength) return false;
  uint16_t end = path.length;
  while (end > rootLength && path.bytes[end - 1] != '\\')
    --end;
  path.length = end > rootLength ? uint16_t(end - 1) : rootLength;
  return true;
}

}  // namespace

void buildFullPath(const Text& name, FullPath& path) {
  clearText(path);
  uint16_t at = 0;
  uint8_t drive;
  if (name.length >= 2 && name.bytes[1] == ':') {
    drive = upperAscii(name.bytes[0]);
    at = 2;
  } else {
    drive = uint8_t('A' + platform::currentDrive());
  }
  appendByte(path, drive);
  appendByte(path, ':');
  appendByte(path, '\\');
  constexpr uint16_t rootLength = 3;

  // The characters that came from the current directory; on a host they may
  // be more than DOS's 64, and count toward the limit as 64 at most.
  uint16_t directoryEnd = rootLength;
  if (at >= name.length || !isSeparator(name.bytes[at])) {
    // Large scratch buffers are static: the DOS program's stack is 2 KiB.
    static char directory[platform::currentDirectoryCapacity + 1];
    bool letter = drive >= 'A' && drive <= 'Z';
    if (!letter) raiseError(RunErrorCode::DeviceUnavailable);
    platform::Result found =
        platform::currentDirectory(uint8_t(drive - 'A' + 1), directory, sizeof directory);
    // A DOS that reads the disk to find the directory can meet a failed
    // device there; it ends the run as at any other file service.
    if (found.failure.happened) mapDeviceFailure(found.failure);
    if (!platform::succeeded(found)) raiseError(RunErrorCode::DeviceUnavailable);
    for (uint16_t i = 0; i < platform::currentDirectoryCapacity && directory[i] != 0; ++i) {
      appendByte(path, uint8_t(directory[i]));
    }
    directoryEnd = path.length;
  }

  static uint8_t part[textCapacity];
  static Text cut;
  while (at < name.length) {
    while (at < name.length && isSeparator(name.bytes[at]))
      ++at;
    uint16_t length = 0;
    while (at < name.length && !isSeparator(name.bytes[at])) {
      part[length++] = upperAscii(name.bytes[at++]);
    }
    if (length == 0) break;
    bool isLast = true;
    for (uint16_t i = at; i < name.length; ++i) {
      if (!isSeparator(name.bytes[i])) {
        isLast = false;
        break;
      }
    }
    switch (cutPart(part, length, isLast, cut)) {
      case PartKind::Dot:
        break;
      case PartKind::DotDot:
        if (!dropLastPart(path, rootLength)) raiseError(RunErrorCode::BadFileName);
        if (path.length < directoryEnd) directoryEnd = path.length;
        break;
      case PartKind::Name:
        if (path.length > rootLength) appendByte(path, '\\');
        appendText(path, cut);
        break;
    }
  }

  uint16_t directoryLength = uint16_t(directoryEnd - rootLength);
  uint16_t counted = path.length;
  if (directoryLength > platform::dosDirectoryLength)
    counted -= uint16_t(directoryLength - platform::dosDirectoryLength);
  if (counted > maxFullPathLength) raiseError(RunErrorCode::BadFileName);
}
