// The file buffers over the raw file operations (see file_buffers.h).
//
// Each open handle is noted with the file it is on and two pointers: the
// DOS file pointer the core moves, and where the operating system's own
// pointer stands, so that a seek is made only when a raw transfer needs it
// (on DOS, before every raw transfer).
// One cache block holds bytes of one file; one buffer holds bytes written
// through one handle, in one run from one offset, described for a fatal
// signal's handler in platform::heldWrite.
#include "buffers/file_buffers.h"

#include <atomic>
#include <cstring>

#include "platform/seam/held_write.h"
#include "platform/seam/services.h"

namespace buffers {

bool plainFileAccess = false;
uint32_t readBlockLength = uint32_t(readBlockCapacity);
uint16_t writeBufferLength = uint16_t(writeBufferCapacity);

}  // namespace buffers

namespace {

using buffers::Answer;
using platform::FileIdentity;
using platform::heldWrite;
using platform::Result;

constexpr unsigned noteCapacity = 8;
constexpr int64_t unknownPointer = -1;

struct HandleNote {
  bool inUse;
  bool diskFile;  // a plain disk file: its bytes may be cached and held
  uint16_t handle;
  FileIdentity identity;
  int64_t pointer;     // the DOS file pointer
  int64_t rawPointer;  // the operating system's pointer, or unknownPointer
  // A write-out of this handle's bytes that failed where no caller could be
  // told (an open that found no free note): told by the next call that
  // writes this handle's bytes out.
  bool failedWriteOut;
  Result failure;
};

struct ReadCache {
  bool valid;
  FileIdentity identity;
  int64_t start;
  size_t length;
  // After a read-ahead failed, reads up to this offset ask for exactly what
  // the core asks, so no failure is met before the core's own read meets it.
  bool exactValid;
  FileIdentity exactIdentity;
  int64_t exactUntil;
};

// Where the held run starts and how long it is are heldWrite's offset and
// count.
struct WriteBuffer {
  HandleNote* owner;  // nullptr: nothing held
  uint8_t bytes[buffers::writeBufferCapacity];
};

HandleNote notes[noteCapacity];
ReadCache cache;
alignas(buffers::readBlockAlignment) uint8_t cacheBytes[buffers::readBlockCapacity];
WriteBuffer held;
// Set when a handle found no free note: from then on every call goes
// straight through, as on the plain path.
bool buffersGivenUp = false;

Answer own(const Result& result) {
  return {result, false, 0};
}

bool sameIdentity(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode;
}

HandleNote* noteOf(uint16_t handle) {
  for (HandleNote& note : notes) {
    if (note.inUse && note.handle == handle) return &note;
  }
  return nullptr;
}

bool buffersServe() {
  return !buffers::plainFileAccess && !buffersGivenUp;
}

// A disk file's note when the buffers serve this handle.
HandleNote* bufferedNote(uint16_t handle) {
  if (!buffersServe()) return nullptr;
  HandleNote* note = noteOf(handle);
  return note != nullptr && note->diskFile ? note : nullptr;
}

void forgetCachedFile(const FileIdentity& identity) {
  if (cache.valid && sameIdentity(cache.identity, identity)) cache.valid = false;
  if (cache.exactValid && sameIdentity(cache.exactIdentity, identity)) cache.exactValid = false;
}

bool holdsBytesOf(const FileIdentity& identity) {
  return held.owner != nullptr && sameIdentity(held.owner->identity, identity);
}

// --- Raw transfers at an offset, keeping the raw pointer ---

Result rawSeekTo(HandleNote& note, int64_t offset) {
  if (!buffers::seekBeforeEveryTransfer && note.rawPointer == offset)
    return platform::succeededWith(0);
  Result moved = platform::movePointer(note.handle, int32_t(offset));
  note.rawPointer = platform::succeeded(moved) ? offset : unknownPointer;
  return moved;
}

Result rawReadAt(HandleNote& note, int64_t offset, uint8_t* bytes, uint16_t count) {
  Result moved = rawSeekTo(note, offset);
  if (!platform::succeeded(moved)) return moved;
  Result read = platform::readFile(note.handle, bytes, count);
  note.rawPointer = platform::succeeded(read) ? offset + read.value : unknownPointer;
  return read;
}

// The read that fills the cache, of up to a whole block.
Result rawFillAt(HandleNote& note, int64_t offset, uint32_t count, uint32_t& got) {
  got = 0;
  Result moved = rawSeekTo(note, offset);
  if (!platform::succeeded(moved)) return moved;
  Result read = platform::readFileBlock(note.handle, cacheBytes, count, got);
  note.rawPointer = platform::succeeded(read) ? offset + int64_t(got) : unknownPointer;
  return read;
}

Result rawWriteAt(HandleNote& note, int64_t offset, const uint8_t* bytes, uint16_t count) {
  // Whatever the write does to the file, the cache no longer knows it.
  forgetCachedFile(note.identity);
  Result moved = rawSeekTo(note, offset);
  if (!platform::succeeded(moved)) return moved;
  Result written = platform::writeFile(note.handle, bytes, count);
  note.rawPointer = platform::succeeded(written) ? offset + written.value : unknownPointer;
  return written;
}

// --- The write buffer ---

void emptyHeld() {
  heldWrite.count = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  held.owner = nullptr;
}

// Writes the held bytes to their file; nothing is held afterwards, whatever
// the write answers. value: how many held bytes did not fit.
Result writeOutHeld() {
  HandleNote* owner = held.owner;
  size_t length = heldWrite.count;
  if (owner == nullptr || length == 0) {
    emptyHeld();
    return platform::succeededWith(0);
  }
  Result written = rawWriteAt(*owner, heldWrite.offset, held.bytes, uint16_t(length));
  emptyHeld();
  if (!platform::succeeded(written)) return written;
  return platform::succeededWith(uint16_t(length - written.value));
}

bool failedOrShort(const Result& result) {
  return !platform::succeeded(result) || result.value > 0;
}

// A write-out whose failure no caller can be told now: it is kept for the
// handle whose bytes they were.
void writeOutForAnother() {
  HandleNote* owner = held.owner;
  Result result = writeOutHeld();
  if (owner != nullptr && failedOrShort(result)) {
    owner->failedWriteOut = true;
    owner->failure = result;
  }
}

// Before a read or seek through note: held bytes of its file go out first.
void writeOutBeforeTouching(const HandleNote& note) {
  if (holdsBytesOf(note.identity)) writeOutForAnother();
}

// A failure kept from an earlier write-out, taken once.
bool takeFailedWriteOut(HandleNote& note, Result& failure) {
  if (!note.failedWriteOut) return false;
  note.failedWriteOut = false;
  failure = note.failure;
  return true;
}

// Writes out what note's handle holds and takes a failure kept for it.
Result writeOutNote(HandleNote& note) {
  Result failure;
  if (takeFailedWriteOut(note, failure)) return failure;
  if (held.owner != &note) return platform::succeededWith(0);
  return writeOutHeld();
}

// The answer of a call whose write-out failed: the call did nothing else.
Answer failedFirst(uint16_t handle, const Result& writeOut) {
  return {writeOut, true, handle};
}

// Before a call that needs them out: every handle's held bytes (but those
// of except) reach their file. False, with the call's answer, when that
// fails.
bool writeOutEveryHandle(const HandleNote* except, Answer& answer) {
  if (!buffersServe()) return true;
  for (HandleNote& note : notes) {
    if (!note.inUse || &note == except) continue;
    if (held.owner != &note && !note.failedWriteOut) continue;
    Result out = writeOutNote(note);
    if (failedOrShort(out)) {
      answer = failedFirst(note.handle, out);
      return false;
    }
  }
  return true;
}

// Before another handle touches their file: its held bytes go out.
bool writeOutBeforeOtherHandle(const HandleNote& note, Answer& answer) {
  HandleNote* owner = held.owner;
  if (owner == nullptr || owner == &note || !holdsBytesOf(note.identity)) return true;
  Result out = writeOutHeld();
  if (!failedOrShort(out)) return true;
  answer = failedFirst(owner->handle, out);
  return false;
}

void holdBytes(HandleNote& note, const uint8_t* bytes, uint16_t count) {
  if (held.owner == nullptr) {
    heldWrite.offset = note.pointer;
    heldWrite.handle = note.handle;
    heldWrite.bytes = held.bytes;
    held.owner = &note;
  }
  std::memcpy(held.bytes + heldWrite.count, bytes, count);
  // The bytes are in place before the count says so: a signal's handler may
  // write them out at any moment.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  heldWrite.count += count;
  note.pointer += count;
}

bool appendsToHeld(const HandleNote& note, uint16_t count) {
  return held.owner == &note && note.pointer == heldWrite.offset + int64_t(heldWrite.count) &&
         heldWrite.count + count <= buffers::writeBufferLength;
}

// A short write-out of note's bytes, told by its next writeHeldBytes.
void keepShortWriteOut(HandleNote& note, const Result& result) {
  note.failedWriteOut = true;
  note.failure = result;
}

// The cut: the file ends at the pointer, after every held byte is in it.
// A write-out of them that fails, now or earlier, fails the cut first.
void bufferedCut(HandleNote& note, Answer& answer) {
  Result failure;
  if (takeFailedWriteOut(note, failure)) {
    answer = failedFirst(note.handle, failure);
    return;
  }
  if (held.owner != nullptr && held.owner != &note) writeOutForAnother();
  if (held.owner == &note) {
    Result out = writeOutHeld();
    if (failedOrShort(out)) {
      answer = failedFirst(note.handle, out);
      return;
    }
  }
  answer.result = rawWriteAt(note, note.pointer, nullptr, 0);
}

// A write of count bytes, count > 0.
Result bufferedWrite(HandleNote& note, const uint8_t* bytes, uint16_t count) {
  Result failure;
  if (takeFailedWriteOut(note, failure)) {
    // Bytes written earlier did not all reach the file: none of these do.
    if (!platform::succeeded(failure)) return failure;
    // How many did not fit stays for the next writeHeldBytes to tell.
    keepShortWriteOut(note, failure);
    return platform::succeededWith(0);
  }
  if (held.owner != nullptr && held.owner != &note) writeOutForAnother();
  if (appendsToHeld(note, count)) {
    holdBytes(note, bytes, count);
    return platform::succeededWith(count);
  }
  if (held.owner == &note) {
    // Full, or the pointer moved: the held run goes out first.
    Result out = writeOutHeld();
    if (!platform::succeeded(out)) return out;
    if (out.value > 0) {
      keepShortWriteOut(note, out);
      return platform::succeededWith(0);
    }
  }
  if (count > buffers::writeBufferLength) {
    Result written = rawWriteAt(note, note.pointer, bytes, count);
    if (platform::succeeded(written)) note.pointer += written.value;
    return written;
  }
  holdBytes(note, bytes, count);
  return platform::succeededWith(count);
}

// --- Noting the handles ---

void noteOpened(const Result& opened) {
  if (buffers::plainFileAccess || buffersGivenUp || !platform::succeeded(opened)) return;
  for (HandleNote& note : notes) {
    if (!note.inUse) {
      note = HandleNote{};
      note.inUse = true;
      note.handle = opened.value;
      note.diskFile = platform::fileIdentity(opened.value, note.identity);
      note.pointer = 0;
      note.rawPointer = 0;
      return;
    }
  }
  // More handles than notes: what is held goes out, nothing is kept, and
  // the system's pointers are put where the DOS pointers are.
  writeOutForAnother();
  cache.valid = false;
  cache.exactValid = false;
  // A seek that fails here is met again: from now on the channels' move
  // before each transfer goes straight to the system.
  for (HandleNote& note : notes) {
    if (note.inUse && note.diskFile) static_cast<void>(rawSeekTo(note, note.pointer));
  }
  buffersGivenUp = true;
}

// --- The read cache ---

bool cacheCovers(const HandleNote& note, int64_t position, size_t count) {
  return cache.valid && sameIdentity(cache.identity, note.identity) && position >= cache.start &&
         position + int64_t(count) <= cache.start + int64_t(cache.length);
}

bool mustReadExactly(const HandleNote& note, int64_t position) {
  return cache.exactValid && sameIdentity(cache.exactIdentity, note.identity) &&
         position < cache.exactUntil;
}

Result exactRead(HandleNote& note, uint8_t* bytes, uint16_t count) {
  Result read = rawReadAt(note, note.pointer, bytes, count);
  if (platform::succeeded(read)) note.pointer += read.value;
  return read;
}

// The read through a noted handle; its answer goes into result.
void bufferedRead(HandleNote& note, uint8_t* bytes, uint16_t count, Result& result) {
  writeOutBeforeTouching(note);
  int64_t position = note.pointer;
  if (cacheCovers(note, position, count)) {
    std::memcpy(bytes, cacheBytes + (position - cache.start), count);
    note.pointer += count;
    result = platform::succeededWith(count);
    return;
  }
  if (count > buffers::readBlockLength || mustReadExactly(note, position)) {
    result = exactRead(note, bytes, count);
    return;
  }
  // Reading on from the block before: a whole block; else a first one.
  bool readingOn = cache.valid && sameIdentity(cache.identity, note.identity) &&
                   position == cache.start + int64_t(cache.length);
  uint32_t fill = buffers::readBlockLength;
  if (!readingOn && fill > buffers::firstReadBlockCapacity) {
    fill = uint32_t(buffers::firstReadBlockCapacity);
  }
  cache.valid = false;
  uint32_t filled = 0;
  result = rawFillAt(note, position, fill, filled);
  if (platform::succeeded(result)) {
    cache.valid = true;
    cache.identity = note.identity;
    cache.start = position;
    cache.length = filled;
    uint16_t got = count < filled ? count : uint16_t(filled);
    std::memcpy(bytes, cacheBytes, got);
    note.pointer += got;
    result = platform::succeededWith(got);
    return;
  }
  if (buffers::deviceFailureEndsReadAhead && result.failure.happened) return;
  // The read-ahead failed: the bytes asked for may still be readable.
  cache.exactValid = true;
  cache.exactIdentity = note.identity;
  cache.exactUntil = position + int64_t(fill);
  result = exactRead(note, bytes, count);
}

}  // namespace

namespace buffers {

void resetFileBuffers() {
  readBlockLength = uint32_t(readBlockCapacity);
  writeBufferLength = uint16_t(writeBufferCapacity);
  for (HandleNote& note : notes)
    note.inUse = false;
  cache.valid = false;
  cache.exactValid = false;
  emptyHeld();
  buffersGivenUp = false;
}

void writeOutHeldBytesAtEnd() {
  // The process is ending: no one is left to tell of a failure.
  static_cast<void>(writeOutHeld());
}

Result openFile(const char* path, uint8_t access, platform::OpenIntent intent) {
  Result opened = platform::openFile(path, access, intent);
  noteOpened(opened);
  return opened;
}

Result createFile(const char* path) {
  Result created = platform::createFile(path);
  noteOpened(created);
  return created;
}

Result closeFile(uint16_t handle) {
  HandleNote* note = noteOf(handle);
  if (note == nullptr) return platform::closeFile(handle);
  Result out = platform::succeededWith(0);
  if (held.owner == note) {
    out = writeOutHeld();
  } else {
    takeFailedWriteOut(*note, out);
  }
  forgetCachedFile(note->identity);
  note->inUse = false;
  Result closed = platform::closeFile(handle);
  if (!platform::succeeded(out)) return out;
  // Bytes that did not fit make the close fail, as a close fails when the
  // system cannot write a file's last bytes.
  if (out.value > 0) return {0, 0, {true, platform::FailureKind::GeneralFailure, true, false}};
  return closed;
}

// Each call below fills one answer, the call's own result unless a
// write-out it had to make first failed.
Answer movePointer(uint16_t handle, int32_t offset) {
  Answer answer = own(platform::succeededWith(0));
  HandleNote* note = bufferedNote(handle);
  if (note == nullptr || offset < 0) {
    answer.result = platform::movePointer(handle, offset);
  } else if (writeOutBeforeOtherHandle(*note, answer)) {
    // Only where the next raw transfer needs it does the system's pointer
    // move.
    note->pointer = offset;
  }
  return answer;
}

Answer readFile(uint16_t handle, uint8_t* bytes, uint16_t count) {
  Answer answer = own(platform::succeededWith(0));
  HandleNote* note = bufferedNote(handle);
  if (note == nullptr) {
    // A read the operating system serves may fail: every held byte reaches
    // the system first, so that a full disk is met before it.
    if (writeOutEveryHandle(nullptr, answer))
      answer.result = platform::readFile(handle, bytes, count);
    return answer;
  }
  if (!writeOutBeforeOtherHandle(*note, answer)) return answer;
  bool fromCache = !holdsBytesOf(note->identity) && cacheCovers(*note, note->pointer, count);
  if (fromCache || writeOutEveryHandle(nullptr, answer)) {
    bufferedRead(*note, bytes, count, answer.result);
  }
  return answer;
}

Answer writeFile(uint16_t handle, const uint8_t* bytes, uint16_t count) {
  Answer answer = own(platform::succeededWith(0));
  HandleNote* note = bufferedNote(handle);
  // The write buffer holds one handle's bytes: every other handle's go out
  // first, as they would have gone out before this write without it.
  if (!writeOutEveryHandle(note, answer)) return answer;
  if (note == nullptr) {
    answer.result = platform::writeFile(handle, bytes, count);
  } else if (count == 0) {
    bufferedCut(*note, answer);
  } else {
    answer.result = bufferedWrite(*note, bytes, count);
  }
  return answer;
}

BytesAtHand bytesAtHand(uint16_t handle, int32_t position) {
  HandleNote* note = bufferedNote(handle);
  if (note == nullptr || holdsBytesOf(note->identity) || !cacheCovers(*note, position, 1)) {
    return {nullptr, 0};
  }
  int64_t offset = position - cache.start;
  return {cacheBytes + offset, uint32_t(cache.length - size_t(offset))};
}

Result writeHeldBytes(uint16_t handle) {
  HandleNote* note = bufferedNote(handle);
  if (note == nullptr) return platform::succeededWith(0);
  return writeOutNote(*note);
}

}  // namespace buffers
