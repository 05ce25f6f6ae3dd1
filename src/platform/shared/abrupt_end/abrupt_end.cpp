#include "platform/shared/abrupt_end/abrupt_end.h"

#include <atomic>

#include "platform/seam/held_write.h"
#include "platform/seam/services.h"

namespace {

// The run marks at most its two picture files; a few more cost nothing.
// Marked from the run's thread, read by a signal's handler or a control
// handler's thread: lock-free atomics serve both.
constexpr int markCapacity = 8;
constexpr int32_t noMark = -1;
std::atomic<int32_t> marks[markCapacity] = {noMark, noMark, noMark, noMark,
                                            noMark, noMark, noMark, noMark};
static_assert(std::atomic<int32_t>::is_always_lock_free);
// Whether each mark's file has yet to receive its first byte.
std::atomic<bool> untouched[markCapacity] = {};

// An existing, longer file is cut to where the first write through a marked
// handle begins, before that write: from then on the file holds a prefix of
// what the run writes, whatever ends the process (a kill, a power loss, as
// far as the file system keeps the order of a cut and a write).
// A write at the file pointer gives atPointer. False when the file's
// length cannot be read or the cut fails: the file is left untouched, and
// its first write must not be made.
constexpr int64_t atPointer = -1;
bool cutIfUntouched(int mark, uint16_t handle, int64_t at) {
  if (!untouched[mark].exchange(false)) return true;
  int64_t pointer = 0;
  int64_t length = 0;
  bool known = platform::abrupt_end::pointerAndLength(handle, pointer, length);
  if (at == atPointer) at = pointer;
  bool cut = known && (at >= length || platform::abrupt_end::cutTo(handle, at));
  if (!cut) untouched[mark].store(true);
  return cut;
}

int markOf(uint16_t handle) {
  for (int i = 0; i < markCapacity; ++i) {
    if (marks[i].load() == int32_t(handle)) return i;
  }
  return -1;
}

}  // namespace

namespace platform::abrupt_end {

void forgetCut(uint16_t handle) {
  for (std::atomic<int32_t>& mark : marks) {
    int32_t marked = handle;
    mark.compare_exchange_strong(marked, noMark);
  }
}

bool cutBeforeWrite(uint16_t handle) {
  int mark = markOf(handle);
  if (mark < 0 || !untouched[mark].load()) return true;
  return cutIfUntouched(mark, handle, atPointer);
}

void settleFiles() {
  const platform::HeldWrite& held = platform::heldWrite;
  size_t count = held.count;
  int32_t heldHandle = noMark;
  int64_t heldEnd = -1;
  int heldMark = count > 0 ? markOf(held.handle) : -1;
  // Held bytes that would land before an older tail that cannot be cut stay
  // unwritten: the file keeps what it held.
  if (count > 0 && (heldMark < 0 || cutIfUntouched(heldMark, held.handle, held.offset))) {
    heldHandle = held.handle;
    heldEnd = held.offset + int64_t(writeAt(held.handle, held.bytes, count, held.offset));
  }
  for (std::atomic<int32_t>& mark : marks) {
    int32_t handle = mark.load();
    int64_t pointer = 0;
    int64_t length = 0;
    if (handle < 0 || !pointerAndLength(uint16_t(handle), pointer, length)) continue;
    // A picture file is written from its start, in order: what reached it
    // ends where the handle's file pointer stands, or further where held
    // bytes went out just now. A file that received nothing has its
    // pointer at 0.
    int64_t end = pointer;
    if (handle == heldHandle && heldEnd > end) end = heldEnd;
    // Only ever shorter: a cut never adds bytes the run did not write.
    if (end > 0 && end < length) cutTo(uint16_t(handle), end);
  }
}

}  // namespace platform::abrupt_end

namespace platform {

void cutAtAbruptEnd(uint16_t handle) {
  platform::abrupt_end::forgetCut(handle);
  for (int i = 0; i < markCapacity; ++i) {
    if (marks[i].load() != noMark) continue;
    // Marked from the run's thread alone: the slot stays free meanwhile.
    untouched[i].store(true);
    int32_t free = noMark;
    if (marks[i].compare_exchange_strong(free, int32_t(handle))) return;
  }
}

}  // namespace platform
