// An in-memory platform for the core's tests: DOS files and folders, the
// standard handles, a text screen and a keyboard, with failures on demand.
//
// Each test sets up the world, runs the program (or a core operation) and
// looks at what is left. The process's end unwinds back to the test.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/seam/services.h"

namespace testworld {

enum class Device { None, Null, Full, Zero };

struct FileEntry {
  std::vector<uint8_t> bytes;
  bool readOnly = false;   // refuses write access
  bool writeOnly = false;  // refuses read access
  Device device = Device::None;
};

struct OpenHandle {
  std::string path;
  uint8_t access;
  int64_t pointer;
  FileEntry* file;  // the entry of path: entries stay where they are
};

// A service call that fails: the callNumber-th counted call (from 1) gives
// result instead of doing its work. For a write with no error, result.value
// is how many bytes fit (a short write).
struct Fault {
  uint64_t callNumber;
  platform::Result result;
  uint16_t extendedError = 0;
};

// A fault tied to a byte of a file rather than to a call's number, so that
// runs that reach the file through different calls meet it at the same
// byte: every read of the file that takes in the byte at offset fails.
struct ReadFault {
  std::string path;  // upper-case full path
  int64_t offset;
  platform::Result result;
  uint16_t extendedError = 0;
};

// One counted service call, with the run sequence's call under way.
struct CallRecord {
  const char* service;
  uint8_t site;
};

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
};

// A link that another process makes while the program runs: the moment an
// open or create of path begins, path leads to target's entry.
struct LinkSwap {
  std::string path;    // upper-case full path
  std::string target;  // upper-case full path
};

struct World {
  std::map<std::string, FileEntry> files;  // by upper-case full path
  std::set<std::string> directories;       // upper-case, without a final backslash but "C:\"
  std::string currentDirectory = "GAME";   // of drive C:, without leading backslash
  uint8_t currentDrive = 2;
  platform::DosVersion version = {5, 0};
  uint8_t breakChecking = 1;
  std::vector<uint8_t> breakCheckingSettings;  // every setting made, in order
  bool criticalHandlerInstalled = false;
  int diskResets = 0;
  // The files as the last disk reset found them, and whether device
  // failures were being answered with Ignore (ignoreDeviceFailures).
  std::map<std::string, FileEntry> filesAtDiskReset;
  bool ignoringDeviceFailures = false;
  // How many raw writes were made while device failures were ignored.
  int writesIgnoringDeviceFailures = 0;

  std::string commandTail;
  bool stdinIsConsole = false;
  bool stdoutIsConsole = false;
  std::string stdinBytes;
  size_t stdinPosition = 0;
  std::string stdoutBytes;
  // The upper-case full path of the file standard output goes to, if any.
  std::string stdoutFile;

  uint16_t columns = 80;
  uint16_t rows = 25;
  uint16_t startRow = 1;
  uint16_t startColumn = 1;
  std::vector<Cell> cells;
  uint16_t cursorRow = 1;
  uint16_t cursorColumn = 1;
  bool cursorVisible = true;
  bool cursorShapeRestored = false;
  int beeps = 0;
  std::deque<uint16_t> keys;
  // Keys pressed once the key prompt's pause is over and typed-ahead keys are
  // discarded.
  std::deque<uint16_t> keysAfterPause;
  bool paused = false;
  bool endedThroughDos1 = false;  // the process ended as under DOS 1, with no status
  int keyboardFlushes = 0;

  // Names that lead to another file's entry, as symbolic links do.
  std::map<std::string, std::string> links;
  std::optional<LinkSwap> linkAtNextOpen;
  // Handles whose files a fatal signal's end would cut (cutAtAbruptEnd).
  std::set<uint16_t> abruptCuts;

  std::map<uint16_t, OpenHandle> handles;
  uint16_t nextHandle = 5;
  uint16_t extendedError = 0;

  uint64_t callCount = 0;         // counted service calls so far
  std::vector<CallRecord> calls;  // every counted call, in order: calls[n - 1] is call n
  bool recordCalls = true;        // false: calls are only counted (long runs of many calls)
  std::vector<Fault> faults;
  std::vector<ReadFault> readFaults;
  // Bytes the disk can still take, when limited: a write that would make
  // the files grow by more writes what fits (a short write).
  std::optional<uint64_t> diskRoom;
};

World& world();
// A fresh world: drive C: with folders C:\ and C:\GAME, an empty 80 x 25 screen.
void resetWorld();

void addDirectory(const std::string& path);
void addFile(const std::string& path, const std::vector<uint8_t>& bytes);
void addFile(const std::string& path, const std::string& bytes);
FileEntry* findFile(const std::string& path);

// The characters of a screen row, as they stand (W bytes).
std::string screenRow(uint16_t row);
// The same without trailing blanks.
std::string screenText(uint16_t row);

// How many counted calls were made of a service.
int callsOf(const char* service);

// What the keyboard gives, as BIOS keystrokes.
uint16_t key(char c);
inline constexpr uint16_t ctrlBreakKey = 0x0000;

struct ProcessEnded {
  int status;
  bool dos1;
};

struct KeyboardExhausted {};

// Runs the program from its start to its end; returns the exit status.
int runProgram();

// Runs fn, an operation of the core that may end the process; returns the
// exit status, or nullopt when fn returned.
std::optional<int> runCore(const std::function<void()>& fn);

}  // namespace testworld
