/*
 * Acts out DOS in memory: the platform services read and change one shared World instead of a
 * machine. A test calls resetWorld, puts in files, keys and faults, then enters through runProgram
 * for a whole run or runCore for a single function, and looks at the World afterwards. The file
 * calls pass through counted, which numbers them and may answer with an injected fault. Open
 * handles point straight at file entries, so what one handle writes another on the same file
 * reads. The end of the process is an exception, which unwinds the program back to the test.
 */
#include "support/test_platform.h"

#include <algorithm>
#include <cstring>

#include "base/process_values.h"
#include "buffers/file_buffers.h"
#include "process/process.h"
#include "run/fault_location.h"
#include "run/screen.h"

namespace testworld {

namespace {

// The one state behind the helpers and the services. Pointers to its file entries, from findFile
// or inside handles, hold only until resetWorld replaces it.
World current;

// File and directory keys are kept in upper case, so lookups ignore case as DOS does. Only a to z
// change; bytes above 127 stay as they are.
std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  }
  return text;
}

// "C:\GAME\A.PIC" gives "C:\GAME", but "C:\GAME" gives "C:\" with its backslash, because the root
// is listed that way among the directories. A path without a backslash gives an empty parent.
std::string parentOf(const std::string& path) {
  size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return {};
  if (slash == 2) return path.substr(0, 3);
  return path.substr(0, slash);
}

platform::Result ok(uint16_t value) {
  return {value, 0, {false, platform::FailureKind::GeneralFailure, false, false}};
}

// Also leaves the error where extendedError finds it; ok does not clear it, so the last refusal
// stays readable after later successes.
platform::Result refused(uint16_t error) {
  current.extendedError = error;
  return {0, error, {false, platform::FailureKind::GeneralFailure, false, false}};
}

// Counts a service call; an injected fault answers in its place when due.
const platform::Result* counted(const char* service) {
  // Counted before the faults are compared, so callNumber 1 means the first counted call. The
  // numbers run across all the services that come here, not for each one apart.
  ++current.callCount;
  if (current.recordCalls) current.calls.push_back({service, uint8_t(currentCallSite())});
  for (const Fault& fault : current.faults) {
    if (fault.callNumber == current.callCount) {
      current.extendedError = fault.extendedError;
      return &fault.result;
    }
  }
  return nullptr;
}

// A fault on this call that is a short write rather than a refusal.
bool isShortWrite(const platform::Result& result) {
  return result.error == 0 && !result.failure.happened;
}

// The path an open reaches: a link leads to its target. A swap that waits
// for an open of path is made first.
std::string reachedPath(const std::string& path) {
  // The swap happens once, and before the lookup below, so the very open that triggers it already
  // reaches the target. Only one link is followed: a target that is itself a link is not resolved
  // further.
  if (current.linkAtNextOpen && current.linkAtNextOpen->path == path) {
    current.links[path] = current.linkAtNextOpen->target;
    current.linkAtNextOpen.reset();
  }
  auto link = current.links.find(path);
  return link == current.links.end() ? path : link->second;
}

// Rows and columns count from 1: with 80 columns, row 2, column 1 is index 80. Nothing is checked
// here, so callers must stay within the screen.
Cell& cellAt(uint16_t row, uint16_t column) {
  return current.cells[size_t(row - 1) * current.columns + (column - 1)];
}

}  // namespace

World& world() {
  return current;
}

void resetWorld() {
  // Must come first, since it wipes all that the lines below set up.
  current = World{};
  // The world starts on the plain path, one raw operation for each service
  // call, as on DOS; a test of the host's buffers turns them on.
  buffers::resetFileBuffers();
  buffers::plainFileAccess = true;
  current.directories = {"C:\\", "C:\\GAME"};
  current.cells.assign(size_t(current.columns) * current.rows, Cell{});
}

// Adds this directory alone, not its parents; an open looks only at the immediate parent.
void addDirectory(const std::string& path) {
  current.directories.insert(upper(path));
}

// Replaces the bytes of an entry already there but keeps its other settings, such as readOnly or
// device. The parent directory is not added, and without it an open is refused.
void addFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  current.files[upper(path)].bytes = bytes;
}

void addFile(const std::string& path, const std::string& bytes) {
  addFile(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

FileEntry* findFile(const std::string& path) {
  auto found = current.files.find(upper(path));
  return found == current.files.end() ? nullptr : &found->second;
}

std::string screenRow(uint16_t row) {
  std::string text;
  for (uint16_t column = 1; column <= current.columns; ++column) {
    text += char(cellAt(row, column).character);
  }
  return text;
}

std::string screenText(uint16_t row) {
  std::string text = screenRow(row);
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

// Counts only calls made while recordCalls was set; those answered by a fault are among them.
int callsOf(const char* service) {
  int count = 0;
  for (const CallRecord& call : current.calls)
    count += std::strcmp(call.service, service) == 0;
  return count;
}

uint16_t key(char c) {
  // Through uint8_t, so that a character above 127 is not sign-extended where char is signed: 0xE9
  // becomes 0x00E9, not 0xFFE9.
  return uint8_t(c);
}

int runProgram() {
  // A test may change columns or rows after resetWorld; the cells must match before anything
  // draws. When the count already fits, what the test put on the screen stays.
  if (current.cells.size() != size_t(current.columns) * current.rows) {
    current.cells.assign(size_t(current.columns) * current.rows, Cell{});
  }
  try {
    // Only ProcessEnded is caught, so a KeyboardExhausted goes on to the test.
    startProcess();
  } catch (const ProcessEnded& ended) {
    current.endedThroughDos1 = ended.dos1;
    return ended.status;
  }
}

// Runs fn on the process state that is set up here from the World, without startProcess. Gives the
// exit status if fn ended the process, or nullopt if it simply returned. Unlike runProgram, it
// does not record which way the process ended.
std::optional<int> runCore(const std::function<void()>& fn) {
  if (current.cells.size() != size_t(current.columns) * current.rows) {
    current.cells.assign(size_t(current.columns) * current.rows, Cell{});
  }
  resetProcess();
  runningDosVersion = current.version;
  stdinIsConsole = current.stdinIsConsole;
  stdoutIsConsole = current.stdoutIsConsole;
  startConsole();
  try {
    fn();
  } catch (const ProcessEnded& ended) {
    return ended.status;
  }
  return std::nullopt;
}

}  // namespace testworld

using testworld::current;

namespace platform {

DosVersion dosVersion() {
  return current.version;
}

void resizeMemoryBlock() {}

uint8_t getBreakChecking() {
  return current.breakChecking;
}

void setBreakChecking(uint8_t setting) {
  current.breakChecking = setting;
  current.breakCheckingSettings.push_back(setting);
}

void installCriticalErrorHandler() {
  current.criticalHandlerInstalled = true;
}

void restoreCriticalErrorHandler() {
  current.criticalHandlerInstalled = false;
}

void diskReset() {
  ++current.diskResets;
  // A copy, so a test can tell what had been written by the time of the reset from what came
  // later.
  current.filesAtDiskReset = current.files;
}

[[noreturn]] void endProcess(uint8_t status) {
  // Thrown through the program's own frames to runProgram or runCore, so nothing on the way may be
  // noexcept or swallow it.
  throw testworld::ProcessEnded{status, false};
}

[[noreturn]] void endProcessDos1() {
  throw testworld::ProcessEnded{0, true};
}

uint8_t commandTail(uint8_t* bytes, uint8_t capacity) {
  // A longer tail is cut to capacity, which also keeps the count within a byte. No terminator is
  // added.
  size_t count = std::min<size_t>(current.commandTail.size(), capacity);
  std::memcpy(bytes, current.commandTail.data(), count);
  return uint8_t(count);
}

uint8_t currentDrive() {
  return current.currentDrive;
}

Result currentDirectory(uint8_t drive, char* path, uint16_t capacity) {
  // Drive 3 is C, counting from A as 1. The path needs room for its closing zero too: five
  // characters need a capacity of at least 6.
  if (drive != 3 || current.currentDirectory.size() >= capacity) {
    return {0, dosInvalidDrive, {}};
  }
  std::memcpy(path, current.currentDirectory.c_str(), current.currentDirectory.size() + 1);
  return testworld::ok(0);
}

Result deviceInformation(uint16_t handle) {
  if (auto fault = testworld::counted("deviceInformation")) return *fault;
  // Handles 0 and 1 answer from the World's console flags and need no entry in the handle table.
  if (handle == 0) return testworld::ok(current.stdinIsConsole ? 0x81 : 0x02);
  if (handle == 1) return testworld::ok(current.stdoutIsConsole ? 0x82 : 0x02);
  auto found = current.handles.find(handle);
  if (found == current.handles.end()) return testworld::refused(dosInvalidHandle);
  bool device = current.files[found->second.path].device != testworld::Device::None;
  return testworld::ok(device ? deviceIsCharacter : 0x02);
}

Result setRawMode(uint16_t) {
  if (auto fault = testworld::counted("setRawMode")) return *fault;
  return testworld::ok(0);
}

uint16_t extendedError() {
  return current.extendedError;
}

// The handle already holds the path its open reached, so the name is led through its link as well
// before the two are compared. A swap still waiting for an open is not made here.
bool sameFile(uint16_t handle, const char* dosPath) {
  auto found = current.handles.find(handle);
  if (found == current.handles.end()) return false;
  std::string path = testworld::upper(dosPath);
  auto link = current.links.find(path);
  return found->second.path == (link == current.links.end() ? path : link->second);
}

bool sameOpenFile(uint16_t handle, uint16_t other) {
  auto first = current.handles.find(handle);
  auto second = current.handles.find(other);
  return first != current.handles.end() && second != current.handles.end() &&
         first->second.file == second->second.file;
}

bool standardOutputReaches(uint16_t handle, bool) {
  auto found = current.handles.find(handle);
  if (found == current.handles.end() || current.stdoutFile.empty()) return false;
  // Looked up as written, without upper, so stdoutFile must be given in the upper case of the file
  // keys.
  auto named = current.files.find(current.stdoutFile);
  return named != current.files.end() && &named->second == found->second.file;
}

void cutAtAbruptEnd(uint16_t handle) {
  // Closing the handle takes it out again, so the set holds those still open.
  current.abruptCuts.insert(handle);
}

void ignoreDeviceFailures(bool ignore) {
  current.ignoringDeviceFailures = ignore;
}

void writeStandardOutput(uint8_t byte) {
  current.stdoutBytes += char(byte);
}

bool readStandardInput(uint8_t& byte) {
  // At the end of the input, byte is left untouched.
  if (current.stdinPosition >= current.stdinBytes.size()) return false;
  byte = uint8_t(current.stdinBytes[current.stdinPosition++]);
  return true;
}

void flushKeyboard() {
  ++current.keyboardFlushes;
  current.keys.clear();
  // Keys typed ahead are lost, but those meant for after the pause arrive with the first flush
  // that follows it, as if pressed once the prompt was up. They are handed over once; a second
  // flush drops them.
  if (current.paused) {
    current.keys.insert(current.keys.end(), current.keysAfterPause.begin(),
                        current.keysAfterPause.end());
    current.keysAfterPause.clear();
  }
}

void readKeyWithoutEcho() {
  // Waiting for a key that will never come would hang the test, so an empty queue throws instead.
  if (current.keys.empty()) throw testworld::KeyboardExhausted{};
  current.keys.pop_front();
}

void keyPromptPause() {
  current.paused = true;
}

VideoState videoState() {
  return {current.columns, current.rows, current.startRow, current.startColumn};
}

void writeCell(uint16_t row, uint16_t column, uint8_t character, uint8_t attribute) {
  // Writes outside the screen are dropped, because cellAt would index past the cells.
  if (row < 1 || row > current.rows || column < 1 || column > current.columns) return;
  testworld::cellAt(row, column) = {character, attribute};
}

void scrollUp(uint16_t top, uint16_t bottom, uint8_t attribute) {
  // Runs from the top down so that each row is copied before it is overwritten. With top 2 and
  // bottom 4, row 3 goes to 2, row 4 to 3, and row 4 is then blanked. Both rows must lie on the
  // screen.
  for (uint16_t row = top; row < bottom; ++row) {
    for (uint16_t column = 1; column <= current.columns; ++column) {
      testworld::cellAt(row, column) = testworld::cellAt(uint16_t(row + 1), column);
    }
  }
  for (uint16_t column = 1; column <= current.columns; ++column) {
    testworld::cellAt(bottom, column) = {' ', attribute};
  }
}

void clearRows(uint16_t top, uint16_t bottom, uint8_t attribute) {
  // A bottom below the screen is cut to the last row; top must be at least 1.
  for (uint16_t row = top; row <= bottom && row <= current.rows; ++row) {
    for (uint16_t column = 1; column <= current.columns; ++column) {
      testworld::cellAt(row, column) = {' ', attribute};
    }
  }
}

void setCursor(uint16_t row, uint16_t column) {
  current.cursorRow = row;
  current.cursorColumn = column;
}

void showCursor(bool visible) {
  current.cursorVisible = visible;
}

void beep() {
  ++current.beeps;
}

void restoreCursorShape() {
  current.cursorShapeRestored = true;
}

bool keystrokeWaiting() {
  return !current.keys.empty();
}

uint16_t readKeystroke() {
  if (current.keys.empty()) throw testworld::KeyboardExhausted{};
  uint16_t k = current.keys.front();
  current.keys.pop_front();
  return k;
}

void awaitKeystroke() {
  // Leaves the key in the queue for readKeystroke to take.
  if (current.keys.empty()) throw testworld::KeyboardExhausted{};
}

// The raw file calls, under the core's buffer layer.

platform::Result openFile(const char* dosPath, uint8_t access, platform::OpenIntent) {
  // Before the path is looked at, so an open answered by a fault leaves a waiting link swap for a
  // later one.
  if (auto fault = testworld::counted("openFile")) return *fault;
  std::string path = testworld::reachedPath(testworld::upper(dosPath));
  if (path.size() < 3 || path[0] != 'C') {
    // A drive other than C is a device failure rather than a refusal: the error stays 0 and the
    // extended error is not touched.
    return {0, 0, {true, platform::FailureKind::UnknownUnit, true, false}};
  }
  if (current.directories.count(path)) return testworld::refused(platform::dosAccessDenied);
  if (!current.directories.count(testworld::parentOf(path))) {
    return testworld::refused(platform::dosPathNotFound);
  }
  testworld::FileEntry* file = testworld::findFile(path);
  if (file == nullptr) return testworld::refused(platform::dosFileNotFound);
  if (file->readOnly && access != platform::accessReadOnly)
    return testworld::refused(platform::dosAccessDenied);
  if (file->writeOnly && access != platform::accessWriteOnly)
    return testworld::refused(platform::dosAccessDenied);
  // Numbers are not used again within a world, so a handle used after its close is refused instead
  // of reaching another file.
  uint16_t handle = current.nextHandle++;
  current.handles[handle] = {path, access, 0, file};
  return testworld::ok(handle);
}

platform::Result createFile(const char* dosPath) {
  if (auto fault = testworld::counted("createFile")) return *fault;
  std::string path = testworld::reachedPath(testworld::upper(dosPath));
  if (!current.directories.count(testworld::parentOf(path))) {
    return testworld::refused(platform::dosPathNotFound);
  }
  if (current.directories.count(path)) return testworld::refused(platform::dosAccessDenied);
  // An entry already there keeps its bytes, since try_emplace adds only what is missing; a write
  // of zero bytes is what cuts it.
  testworld::FileEntry* file = &current.files.try_emplace(path).first->second;
  uint16_t handle = current.nextHandle++;
  current.handles[handle] = {path, platform::accessReadWrite, 0, file};
  return testworld::ok(handle);
}

platform::Result closeFile(uint16_t handle) {
  // Held back rather than returned at once, so that the handle is given up first.
  auto fault = testworld::counted("closeFile");
  // A close that fails still gives the handle up.
  bool known = current.handles.erase(handle) > 0;
  current.abruptCuts.erase(handle);
  if (fault) return *fault;
  return known ? testworld::ok(0) : testworld::refused(platform::dosInvalidHandle);
}

platform::Result movePointer(uint16_t handle, int32_t offset) {
  if (auto fault = testworld::counted("movePointer")) return *fault;
  auto found = current.handles.find(handle);
  if (found == current.handles.end()) return testworld::refused(platform::dosInvalidHandle);
  // Measured from the start of the file and not held to its size: a read past the end gets
  // nothing, and a write there fills the gap with zeros.
  found->second.pointer = offset;
  return testworld::ok(0);
}

// Both reads count as the one service readFile, the cache's fills included.
platform::Result readFileBlock(uint16_t handle, uint8_t* bytes, uint32_t count, uint32_t& got) {
  got = 0;
  if (auto fault = testworld::counted("readFile")) {
    // A fault may also be a success with a count of its own; got then reports that count, though
    // no bytes are copied and the pointer stays.
    if (platform::succeeded(*fault)) got = fault->value;
    return *fault;
  }
  auto found = current.handles.find(handle);
  if (found == current.handles.end()) return testworld::refused(platform::dosInvalidHandle);
  testworld::OpenHandle& open = found->second;
  if (open.access == platform::accessWriteOnly)
    return testworld::refused(platform::dosAccessDenied);
  testworld::FileEntry& file = *open.file;
  if (file.device == testworld::Device::Null) return testworld::ok(0);
  if (file.device == testworld::Device::Zero || file.device == testworld::Device::Full) {
    std::memset(bytes, 0, count);
    got = count;
    return testworld::ok(0);
  }
  // With 10 bytes in the file, pointer 4 and count 100 give 6; pointer 12 makes this -2, which the
  // clamp turns into 0, the end of the file.
  int64_t available = int64_t(file.bytes.size()) - open.pointer;
  got = uint32_t(std::clamp<int64_t>(available, 0, count));
  for (const testworld::ReadFault& fault : current.readFaults) {
    // A bad spot at offset 100 does not disturb a read of bytes 0 to 99, but fails one that takes
    // in byte 100. The pointer stays put, so reading there again fails again.
    if (fault.path == open.path && fault.offset >= open.pointer &&
        fault.offset < open.pointer + got) {
      current.extendedError = fault.extendedError;
      got = platform::succeeded(fault.result) ? fault.result.value : 0;
      return fault.result;
    }
  }
  // An empty vector's data() may be null, which memcpy may not be given.
  if (got > 0) std::memcpy(bytes, file.bytes.data() + open.pointer, got);
  open.pointer += got;
  return testworld::ok(0);
}

platform::Result readFile(uint16_t handle, uint8_t* bytes, uint16_t count) {
  uint32_t got = 0;
  platform::Result read = readFileBlock(handle, bytes, count, got);
  // The block read passes its count through got, not value; it fits 16 bits because count does.
  if (platform::succeeded(read)) read.value = uint16_t(got);
  return read;
}

platform::Result writeFile(uint16_t handle, const uint8_t* bytes, uint16_t count) {
  auto fault = testworld::counted("writeFile");
  if (current.ignoringDeviceFailures) ++current.writesIgnoringDeviceFailures;
  // A refusal ends the call here; a short write goes on, to store the part that fitted.
  if (fault && !testworld::isShortWrite(*fault)) return *fault;
  auto found = current.handles.find(handle);
  if (found == current.handles.end()) return testworld::refused(platform::dosInvalidHandle);
  testworld::OpenHandle& open = found->second;
  if (open.access == platform::accessReadOnly) return testworld::refused(platform::dosAccessDenied);
  testworld::FileEntry& file = *open.file;
  // A short write leaves out what did not fit; a cut has nothing to leave out.
  if (fault && count > 0) count = std::min<uint16_t>(count, fault->value);
  // A full device reports success with nothing written, as DOS reports a full disk.
  if (file.device == testworld::Device::Full) return testworld::ok(0);
  if (file.device != testworld::Device::None) return testworld::ok(count);
  if (count == 0) {
    // As on DOS, a write of zero bytes sets the file's size to the pointer: at 4, a file of 10
    // bytes keeps its first 4.
    file.bytes.resize(size_t(open.pointer));
    return testworld::ok(0);
  }
  if (current.diskRoom) {
    int64_t size = int64_t(file.bytes.size());
    // Room is spent only on growth; overwriting is free. With 100 bytes in the file, room for 10
    // and the pointer at 95, a write of 20 is cut to 15: 5 over old bytes and 10 new, which uses
    // up the room.
    int64_t fits = size + int64_t(*current.diskRoom) - open.pointer;
    if (open.pointer + count > size + int64_t(*current.diskRoom)) {
      count = uint16_t(std::max<int64_t>(fits, 0));
    }
    int64_t grown = open.pointer + count - size;
    if (grown > 0) *current.diskRoom -= uint64_t(grown);
    if (count == 0) return testworld::ok(0);
  }
  size_t end = size_t(open.pointer) + count;
  // Grows but never shrinks, so a write in the middle keeps the bytes after it.
  if (file.bytes.size() < end) file.bytes.resize(end);
  std::memcpy(file.bytes.data() + open.pointer, bytes, count);
  open.pointer = int64_t(end);
  return testworld::ok(count);
}

// Handles opened through a link and by the target's own name get the same identity, since each
// holds the path reached. Unknown handles and devices have none, and identity is then left as it
// was.
bool fileIdentity(uint16_t handle, FileIdentity& identity) {
  auto found = current.handles.find(handle);
  if (found == current.handles.end()) return false;
  testworld::FileEntry& file = current.files[found->second.path];
  if (file.device != testworld::Device::None) return false;
  // A file entry stays where it is for the world's life.
  identity = {0, uint64_t(reinterpret_cast<uintptr_t>(&file))};
  return true;
}

}  // namespace platform
