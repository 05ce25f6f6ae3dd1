// The DOS and PC BIOS services the program calls, declared once: the raw
// file calls, the console and the process services.
//
// Each target links its own implementation: the POSIX host layer, the DOS
// layer, the Windows layer, the page's layer or the in-memory test platform.
// The calls are plain functions, so the core pays nothing for the seam.
// Nothing here holds bytes back: the core's buffer layer (src/buffers/)
// does, over these calls.
#pragma once

#include <cstdint>

namespace platform {

// The room DOS gives a current directory (function 47h fills 64 bytes); the
// path rules count a current directory as at most this long.
inline constexpr uint16_t dosDirectoryLength = 64;

// The longest current directory a drive can report, without its leading
// backslash. A host working directory can be far longer than DOS's, and a
// full path must still have room for it.
#if defined(WEXAIMGR_DOS)
inline constexpr uint16_t currentDirectoryCapacity = dosDirectoryLength;
#else
inline constexpr uint16_t currentDirectoryCapacity = 4096;
#endif

// DOS error codes the program tells apart.
inline constexpr uint16_t dosFileNotFound = 2;
inline constexpr uint16_t dosPathNotFound = 3;
inline constexpr uint16_t dosTooManyOpenFiles = 4;
inline constexpr uint16_t dosAccessDenied = 5;
inline constexpr uint16_t dosInvalidHandle = 6;
inline constexpr uint16_t dosInvalidDrive = 0x0F;
inline constexpr uint16_t dosSharingViolation = 0x20;
inline constexpr uint16_t dosLockViolation = 0x21;
inline constexpr uint16_t dosCannotMakeEntry = 0x52;

// What DOS's critical-error interrupt reports about a failed device.
enum class FailureKind : uint8_t {
  WriteProtect = 0,
  UnknownUnit = 1,
  NotReady = 2,
  UnknownCommand = 3,
  CrcError = 4,
  BadRequest = 5,
  SeekError = 6,
  UnknownMedia = 7,
  SectorNotFound = 8,
  OutOfPaper = 9,
  WriteFault = 10,
  ReadFault = 11,
  GeneralFailure = 12,
};

struct DeviceFailure {
  bool happened;
  FailureKind kind;
  bool onDisk;
  bool characterDevice;
};

// The answer of a file service: a value (handle, byte count, device
// information) when error is 0 and no device failure happened.
struct [[nodiscard]] Result {
  uint16_t value;
  uint16_t error;
  DeviceFailure failure;
};

inline bool succeeded(const Result& result) {
  return result.error == 0 && !result.failure.happened;
}

inline Result succeededWith(uint16_t value) {
  return {value, 0, {false, FailureKind::GeneralFailure, false, false}};
}

// Device-information bits (function 4400h).
inline constexpr uint16_t deviceIsConsoleInput = 0x0001;
inline constexpr uint16_t deviceIsConsoleOutput = 0x0002;
inline constexpr uint16_t deviceIsNul = 0x0004;
inline constexpr uint16_t deviceIsCharacter = 0x0080;

// Open access codes (function 3Dh).
inline constexpr uint8_t accessReadOnly = 0;
inline constexpr uint8_t accessWriteOnly = 1;
inline constexpr uint8_t accessReadWrite = 2;

// How a name may be matched when the open does not find it spelled exactly.
// Short forms of long host names are trusted only for files that are read.
enum class OpenIntent : uint8_t { ReadExisting, MayCreate };

struct [[nodiscard]] DosVersion {
  uint8_t major;
  uint8_t minor;
};

// --- Process (INT 21h functions 30h, 4Ah, 33h, 0Dh, 4Ch; INT 20h; INT 24h) ---
DosVersion dosVersion();
void resizeMemoryBlock();
uint8_t getBreakChecking();
void setBreakChecking(uint8_t setting);
void installCriticalErrorHandler();
void restoreCriticalErrorHandler();
// While set, a device failure that DOS's critical-error interrupt reports is
// answered with Ignore, so that the call under way completes (the write-out
// of held bytes and the disk reset after a write-protect failure). Nothing
// to do where there is no such interrupt.
void ignoreDeviceFailures(bool ignore);
// DOS writes out its own disk buffers (function 0Dh); a device failure met
// meanwhile is answered with Ignore.
void diskReset();
[[noreturn]] void endProcess(uint8_t status);
[[noreturn]] void endProcessDos1();

// Copies the command tail (the bytes at offset 81h of the program segment
// prefix, as many as its length byte says) and returns how many there are.
uint8_t commandTail(uint8_t* bytes, uint8_t capacity);
// The carriage return with which DOS ends the command tail.
inline constexpr uint8_t commandTailEnd = 0x0D;

// --- Files (INT 21h functions 19h, 47h, 3Dh, 3Ch, 3Eh, 42h, 3Fh, 40h, 44h, 59h) ---
// Each call goes straight to the operating system, with the meaning of the
// DOS service of the same name.
uint8_t currentDrive();  // 0 is A:
// The current directory of drive (1 is A:), without drive and leading
// backslash, as ASCIIZ; refused (error not 0) when there is no such drive,
// or with the device failure DOS met while reading it.
Result currentDirectory(uint8_t drive, char* path, uint16_t capacity);
Result openFile(const char* path, uint8_t access, OpenIntent intent);
Result createFile(const char* path);
Result closeFile(uint16_t handle);
Result movePointer(uint16_t handle, int32_t offset);
Result readFile(uint16_t handle, uint8_t* bytes, uint16_t count);
// The read that fills the buffer layer's read cache: readFile with a count
// that may pass 16 bits (a host's cache block); got says how many bytes it
// gave. Each platform makes it one read, as readFile is, on the same terms.
Result readFileBlock(uint16_t handle, uint8_t* bytes, uint32_t count, uint32_t& got);
// A write of 0 bytes sets the file's length to the file pointer, as on DOS.
Result writeFile(uint16_t handle, const uint8_t* bytes, uint16_t count);
Result deviceInformation(uint16_t handle);
Result setRawMode(uint16_t handle);
uint16_t extendedError();

// Which file a handle is open on: two handles with the same identity reach
// the same bytes.
struct FileIdentity {
  uint64_t device;
  uint64_t inode;
};
// The identity of a plain disk file; false for anything else (a character
// device, a FIFO), whose bytes the buffer layer never holds.
bool fileIdentity(uint16_t handle, FileIdentity& identity);
// Whether path, resolved as an open that may create would resolve it, names
// the file open on handle.
bool sameFile(uint16_t handle, const char* path);
// Whether two open handles reach the same file. Where files have no other
// names than their full paths (DOS has no links), the name decides: false.
bool sameOpenFile(uint16_t handle, uint16_t other);
// Whether standard output or standard error goes to the file open on handle
// (the same file, however reached; never a character device). For the
// input (isInput) the answer also settles standard output's text that a
// host holds until then: dropped, now and from then on, when it would go
// into the input; else written out.
#if defined(WEXAIMGR_DOS)
// DOS gives no identity of a redirected handle's file: never known.
inline bool standardOutputReaches(uint16_t, bool) {
  return false;
}
#else
bool standardOutputReaches(uint16_t handle, bool isInput);
#endif
// At an end of the process that the core never sees (a fatal signal, a
// console control event), the file open on handle is cut to the bytes
// written through it, if any were, held bytes (platform/seam/held_write.h)
// included; the mark goes with the handle's close. Nothing to do where no
// such end is.
void cutAtAbruptEnd(uint16_t handle);

// --- Standard handles and the keyboard through DOS (06h, 3Fh, 0Ch) ---
void writeStandardOutput(uint8_t byte);
// One byte of standard input; false at its end.
bool readStandardInput(uint8_t& byte);
void flushKeyboard();
// A keystroke read without echo (0Ch with 07h); waits for it.
void readKeyWithoutEcho();
// The pause before the key prompt discards typed-ahead keys.
void keyPromptPause();

// --- BIOS video (INT 10h and the text-mode memory); rows and columns from 1 ---
struct [[nodiscard]] VideoState {
  uint16_t columns;
  uint16_t rows;
  uint16_t cursorRow;
  uint16_t cursorColumn;
};
// Notes the screen's mode, size and cursor; called once, at start.
VideoState videoState();
void writeCell(uint16_t row, uint16_t column, uint8_t character, uint8_t attribute);
// Scrolls rows top..bottom up by one, the new bottom row blank.
void scrollUp(uint16_t top, uint16_t bottom, uint8_t attribute);
void clearRows(uint16_t top, uint16_t bottom, uint8_t attribute);
void setCursor(uint16_t row, uint16_t column);
void showCursor(bool visible);
// Sounds the bell at the console, whatever standard output is.
void beep();
// Gives the cursor back the shape it had at start (a restoring step).
void restoreCursorShape();

// --- BIOS keyboard (INT 16h) ---
// A keystroke is the scan code in the high byte and the character in the low.
bool keystrokeWaiting();
uint16_t readKeystroke();  // waits for one
// Waits until a keystroke is waiting, without taking it.
void awaitKeystroke();

}  // namespace platform
