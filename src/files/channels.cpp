#include "files/channels.h"

#include <cstring>
#include <limits>

#include "base/dos_failures.h"
#include "base/process_values.h"
#include "base/stops.h"
#include "buffers/file_buffers.h"
#include "files/full_path.h"
#include "platform/seam/services.h"

namespace {

// Records come from a small pool; the run needs three. An open that finds
// none free ends with "Out of memory".
constexpr unsigned channelRecordCount = 4;

struct ChannelRecord {
  bool open;
  bool endFlag;
  bool device;
  // The file is cut to the position at every release (cutAtEveryEnd).
  bool cutAtRelease;
  // Written since the file was last cut.
  bool cutPending;
  uint8_t number;
  uint16_t handle;
  int32_t position;
  FullPath path;
};

ChannelRecord records[channelRecordCount];

// The path an open or a comparison works on, kept off the stack (2 KiB in
// the DOS program); neither runs inside the other.
FullPath scratchPath;
char scratchAsciiz[fullPathCapacity + 1];

enum class DeviceWord : uint8_t { None, Pipe, Other };

DeviceWord deviceWordOf(const Text& name) {
  if (name.length < 5 || name.bytes[4] != ':') return DeviceWord::None;
  char word[4];
  for (int i = 0; i < 4; ++i)
    word[i] = char(upperAscii(name.bytes[i]));
  constexpr const char* others[] = {"KYBD", "SCRN", "CONS", "COM1", "COM2", "LPT1", "LPT2", "LPT3"};
  if (std::memcmp(word, "PIPE", 4) == 0) return DeviceWord::Pipe;
  for (const char* other : others) {
    if (std::memcmp(word, other, 4) == 0) return DeviceWord::Other;
  }
  return DeviceWord::None;
}

ChannelRecord* findRecord(unsigned number) {
  for (ChannelRecord& record : records) {
    if (record.open && record.number == number) return &record;
  }
  return nullptr;
}

ChannelRecord& openRecord(unsigned number) {
  ChannelRecord* record = findRecord(number);
  if (record == nullptr) raiseError(RunErrorCode::BadFileNameOrNumber);
  return *record;
}

void toAsciiz(const FullPath& path, char* asciiz) {
  std::memcpy(asciiz, path.bytes, path.length);
  asciiz[path.length] = 0;
}

// A read, write or close that the operating system refused.
[[noreturn]] void raiseTransferFailure(const platform::Result& result, bool device) {
  if (result.failure.happened) mapDeviceFailure(result.failure);
  if (isSharingViolation(result.error)) raiseError(RunErrorCode::PermissionDenied);
  raiseError(device ? RunErrorCode::DeviceIoError : RunErrorCode::PathFileAccessError);
}

void raiseIfDeviceFailure(const platform::Result& result) {
  if (result.failure.happened) mapDeviceFailure(result.failure);
}

// All three accesses were refused with "access denied".
[[noreturn]] void raiseAccessDenied() {
  if (sharingViolationReported()) raiseError(RunErrorCode::PermissionDenied);
  raiseError(RunErrorCode::PathFileAccessError);
}

// Creates the missing file and opens it again with the access that was
// refused; false when that open is refused with "access denied".
bool createThenOpen(const char* path, uint8_t access, uint16_t& handle) {
  platform::Result created = buffers::createFile(path);
  if (!platform::succeeded(created)) {
    raiseIfDeviceFailure(created);
    if (created.error == platform::dosAccessDenied) {
      bool noEntry =
          runningDosVersion.major < 3 || platform::extendedError() == platform::dosCannotMakeEntry;
      raiseError(noEntry ? RunErrorCode::TooManyFiles : RunErrorCode::PathFileAccessError);
    }
    if (created.error == platform::dosFileNotFound) raiseError(RunErrorCode::FileNotFound);
    raiseError(RunErrorCode::PathFileAccessError);
  }
  platform::Result closed = buffers::closeFile(created.value);
  if (!platform::succeeded(closed)) raiseTransferFailure(closed, false);

  platform::Result opened = buffers::openFile(path, access, platform::OpenIntent::MayCreate);
  if (platform::succeeded(opened)) {
    handle = opened.value;
    return true;
  }
  raiseIfDeviceFailure(opened);
  if (opened.error == platform::dosAccessDenied) return false;
  if (opened.error == platform::dosFileNotFound) raiseError(RunErrorCode::FileNotFound);
  raiseError(RunErrorCode::PathFileAccessError);
}

// Opens for reading and writing, else writing only, else reading only.
void openWithAccessRule(const char* path, MissingFile missing, uint16_t& handle) {
  platform::OpenIntent intent = missing == MissingFile::Refuse ? platform::OpenIntent::ReadExisting
                                                               : platform::OpenIntent::MayCreate;
  uint8_t access = platform::accessReadWrite;
  for (;;) {
    platform::Result opened = buffers::openFile(path, access, intent);
    if (platform::succeeded(opened)) {
      handle = opened.value;
      return;
    }
    raiseIfDeviceFailure(opened);
    bool denied = false;
    switch (opened.error) {
      case platform::dosPathNotFound:
        raiseError(RunErrorCode::PathNotFound);
      case platform::dosFileNotFound:
        if (missing == MissingFile::Refuse) raiseError(RunErrorCode::FileNotFound);
        if (createThenOpen(path, access, handle)) return;
        denied = true;
        break;
      case platform::dosAccessDenied:
        denied = true;
        break;
      default:
        raiseError(RunErrorCode::PathFileAccessError);
    }
    if (denied) {
      if (access == platform::accessReadOnly) raiseAccessDenied();
      --access;
    }
  }
}

[[noreturn]] void raiseFailedWriteOut(const buffers::Answer& failed);

// Moves the file pointer to the channel's position before a transfer of
// count bytes.
void seekForTransfer(const ChannelRecord& record, size_t count) {
  if (record.device) return;
  if (int64_t(record.position) + int64_t(count) > std::numeric_limits<int32_t>::max()) {
    raiseError(RunErrorCode::BadRecordNumber);
  }
  buffers::Answer moved = buffers::movePointer(record.handle, record.position);
  if (moved.writeOutFailed) raiseFailedWriteOut(moved);
  if (!platform::succeeded(moved.result)) {
    raiseIfDeviceFailure(moved.result);
    raiseError(RunErrorCode::BadRecordNumber);
  }
}

// Held bytes that never reached the file were counted in the position; the
// position goes back to where the file's written bytes end.
void dropUnwritten(ChannelRecord& record, uint16_t count) {
  if (!record.device && count <= record.position) record.position -= int32_t(count);
}

// Cuts the file to the channel's position: the first failure of the two calls.
platform::Result cutFile(const ChannelRecord& record) {
  buffers::Answer cut = buffers::movePointer(record.handle, record.position);
  if (platform::succeeded(cut.result)) cut = buffers::writeFile(record.handle, nullptr, 0);
  return cut.result;
}

bool mustCutAtRelease(const ChannelRecord& record) {
  return record.cutAtRelease && record.cutPending && !record.device;
}

// A write or write-out the system refused: where the file's written bytes
// end is then unknown, and a cut at the position could add bytes never
// written, so none is made.
[[noreturn]] void refuseWrite(ChannelRecord& record, const platform::Result& result) {
  record.cutPending = false;
  raiseTransferFailure(result, record.device);
}

// A write that came up short: a full disk, or a device that took less.
[[noreturn]] void raiseShortWrite(bool device) {
  raiseError(device ? RunErrorCode::DeviceIoError : RunErrorCode::DiskFull);
}

// A write that came up short: the bytes that fitted stay, and the channel is
// given up before the stop (its file cut to them first, when it must be).
// notWritten: held bytes, counted in the position, that did not fit.
[[noreturn]] void releaseAfterShortWrite(ChannelRecord& record, uint16_t notWritten) {
  record.open = false;
  dropUnwritten(record, notWritten);
  // A short write-out that the buffers met on the way is told here.
  platform::Result rest = buffers::writeHeldBytes(record.handle);
  if (platform::succeeded(rest)) dropUnwritten(record, rest.value);
  // The short write is the failure to report: a cut or close that fails
  // after it changes nothing the stop says.
  if (mustCutAtRelease(record)) static_cast<void>(cutFile(record));
  static_cast<void>(buffers::closeFile(record.handle));
  raiseShortWrite(record.device);
}

// The answer of a write-out of the bytes held for record: a failure is the
// failure of a write.
void judgeWriteOut(ChannelRecord& record, const platform::Result& out) {
  if (!platform::succeeded(out)) refuseWrite(record, out);
  if (out.value > 0) releaseAfterShortWrite(record, out.value);
}

// A write-out that the buffers made before another call and that failed:
// it ends the run as the write of the channel whose bytes they were.
[[noreturn]] void raiseFailedWriteOut(const buffers::Answer& failed) {
  const platform::Result& out = failed.result;
  for (ChannelRecord& record : records) {
    if (record.open && record.handle == failed.heldHandle) {
      judgeWriteOut(record, out);
      break;
    }
  }
  if (!platform::succeeded(out)) raiseTransferFailure(out, false);
  raiseError(RunErrorCode::DiskFull);
}

// A read, write or cut that failed, itself or in the write-out before it.
[[noreturn]] void raiseCallFailure(const buffers::Answer& answer, bool device) {
  if (answer.writeOutFailed) raiseFailedWriteOut(answer);
  raiseTransferFailure(answer.result, device);
}

// Bytes at hand for the channel, cut to the positions a read can reach.
buffers::BytesAtHand heldBytesAtHand(const ChannelRecord& record) {
  if (record.device) return {nullptr, 0};
  buffers::BytesAtHand at = buffers::bytesAtHand(record.handle, record.position);
  uint32_t reachable = uint32_t(std::numeric_limits<int32_t>::max() - record.position);
  if (at.count > reachable) at.count = reachable;
  return at;
}

}  // namespace

void openChannel(const Text& name, unsigned number, MissingFile missing) {
  if (name.length == 0) raiseError(RunErrorCode::BadFileNameOrNumber);
  DeviceWord word = deviceWordOf(name);
  FullPath& path = scratchPath;
  clearText(path);
  if (word == DeviceWord::None) buildFullPath(name, path);
  if (number == 0 || number > maxChannelNumber) raiseError(RunErrorCode::BadFileNameOrNumber);
  if (findRecord(number) != nullptr) raiseError(RunErrorCode::FileAlreadyOpen);
  if (word == DeviceWord::Pipe) raiseError(RunErrorCode::DeviceUnavailable);
  if (word == DeviceWord::Other) raiseError(RunErrorCode::BadFileMode);

  char* asciiz = scratchAsciiz;
  toAsciiz(path, asciiz);
  uint16_t handle = 0;
  openWithAccessRule(asciiz, missing, handle);

  ChannelRecord* record = nullptr;
  for (ChannelRecord& candidate : records) {
    if (!candidate.open) {
      record = &candidate;
      break;
    }
  }
  if (record == nullptr) {
    // Nothing was written through the handle: its close has nothing to
    // lose, and the lack of a record is the failure to report.
    static_cast<void>(buffers::closeFile(handle));
    raiseError(RunErrorCode::OutOfMemory);
  }
  record->open = true;
  record->endFlag = false;
  record->device = false;
  record->cutAtRelease = false;
  record->cutPending = false;
  record->number = uint8_t(number);
  record->handle = handle;
  record->position = 0;
  record->path = path;

  platform::Result info = platform::deviceInformation(handle);
  raiseIfDeviceFailure(info);
  if (platform::succeeded(info) && (info.value & platform::deviceIsCharacter) != 0) {
    record->device = true;
    platform::Result raw = platform::setRawMode(handle);
    if (!platform::succeeded(raw)) {
      raiseIfDeviceFailure(raw);
      raiseError(RunErrorCode::DeviceIoError);
    }
  }
}

void readBytes(unsigned number, std::span<uint8_t> buffer) {
  ChannelRecord& record = openRecord(number);
  if (buffer.empty()) return;
  seekForTransfer(record, buffer.size());
  buffers::Answer read = buffers::readFile(record.handle, buffer.data(), uint16_t(buffer.size()));
  if (read.writeOutFailed || !platform::succeeded(read.result))
    raiseCallFailure(read, record.device);
  size_t got = read.result.value;
  // A device has no file pointer, so its position is not kept.
  if (!record.device) record.position += int32_t(got);
  if (got < buffer.size()) {
    for (size_t i = got; i < buffer.size(); ++i)
      buffer[i] = 0;
    record.endFlag = true;
  } else {
    record.endFlag = false;
  }
}

void writeBytes(unsigned number, std::span<const uint8_t> bytes) {
  ChannelRecord& record = openRecord(number);
  if (bytes.empty()) return;
  seekForTransfer(record, bytes.size());
  buffers::Answer answer = buffers::writeFile(record.handle, bytes.data(), uint16_t(bytes.size()));
  // A write-out of held bytes that failed first is their channel's failure.
  if (answer.writeOutFailed) raiseFailedWriteOut(answer);
  const platform::Result& written = answer.result;
  if (!platform::succeeded(written)) refuseWrite(record, written);
  if (!record.device) record.position += int32_t(written.value);
  record.endFlag = false;
  if (written.value > 0) record.cutPending = true;
  if (written.value < bytes.size()) releaseAfterShortWrite(record, 0);
}

bool atEnd(unsigned number) {
  return openRecord(number).endFlag;
}

ChannelBytes channelBytesAtHand(unsigned number) {
  buffers::BytesAtHand at = heldBytesAtHand(openRecord(number));
  return {at.bytes, at.count};
}

void takeBytesAtHand(unsigned number, uint32_t count) {
  ChannelRecord& record = openRecord(number);
  if (count == 0) return;
  record.position += int32_t(count);
  record.endFlag = false;
}

void writeOutChannel(unsigned number) {
  ChannelRecord& record = openRecord(number);
  judgeWriteOut(record, buffers::writeHeldBytes(record.handle));
}

void closeChannel(unsigned number) {
  ChannelRecord* record = findRecord(number);
  if (record == nullptr) return;
  // The number is free whatever the close answers; held bytes go out first,
  // then the file is cut where it must be, and the first failure is the one
  // to report.
  record->open = false;
  platform::Result out = buffers::writeHeldBytes(record->handle);
  if (platform::succeeded(out)) {
    dropUnwritten(*record, out.value);
  } else {
    record->cutPending = false;
  }
  platform::Result cut = platform::succeededWith(0);
  if (mustCutAtRelease(*record)) cut = cutFile(*record);
  platform::Result closed = buffers::closeFile(record->handle);
  if (!platform::succeeded(out)) raiseTransferFailure(out, record->device);
  if (out.value > 0) raiseShortWrite(record->device);
  // The cut comes right after this handle's own write-out and meets no
  // write-out of another's bytes: its failure is this file's.
  if (!platform::succeeded(cut)) raiseTransferFailure(cut, false);
  if (!platform::succeeded(closed)) raiseTransferFailure(closed, record->device);
}

void cutAtPosition(unsigned number) {
  ChannelRecord& record = openRecord(number);
  if (record.device) return;
  seekForTransfer(record, 0);
  buffers::Answer cut = buffers::writeFile(record.handle, nullptr, 0);
  if (cut.writeOutFailed || !platform::succeeded(cut.result)) raiseCallFailure(cut, false);
  record.cutPending = false;
}

bool channelHoldsFile(unsigned number, const Text& name) {
  ChannelRecord* record = findRecord(number);
  if (record == nullptr || name.length == 0 || deviceWordOf(name) != DeviceWord::None) {
    return false;
  }
  FullPath& path = scratchPath;
  buildFullPath(name, path);
  if (sameBytes(path, record->path)) return true;
  if (record->device) return false;
  char* asciiz = scratchAsciiz;
  toAsciiz(path, asciiz);
  return platform::sameFile(record->handle, asciiz);
}

bool channelsShareFile(unsigned number, unsigned other) {
  ChannelRecord* first = findRecord(number);
  ChannelRecord* second = findRecord(other);
  // A device holds no bytes to overwrite: two channels may write to one.
  if (first == nullptr || second == nullptr || first->device || second->device) return false;
  return platform::sameOpenFile(first->handle, second->handle);
}

#if !defined(WEXAIMGR_DOS)
bool channelReachesStandardOutput(unsigned number, bool isInput) {
  ChannelRecord* record = findRecord(number);
  return record != nullptr && platform::standardOutputReaches(record->handle, isInput);
}
#endif

void cutAtEveryEnd(unsigned number) {
  ChannelRecord& record = openRecord(number);
  if (record.device) return;
  record.cutAtRelease = true;
  platform::cutAtAbruptEnd(record.handle);
}

int32_t channelPosition(unsigned number) {
  ChannelRecord* record = findRecord(number);
  return record == nullptr ? -1 : record->position;
}

void resetChannels() {
  for (ChannelRecord& record : records)
    record.open = false;
}
