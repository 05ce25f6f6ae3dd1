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

}  // namespace

namespace platform::abrupt_end {

void forgetCut(uint16_t handle) {
  for (std::atomic<int32_t>& mark : marks) {
    int32_t marked = handle;
    mark.compare_exchange_strong(marked, noMark);
  }
}

void settleFiles() {
  const platform::HeldWrite& held = platform::heldWrite;
  size_t count = held.count;
  int32_t heldHandle = noMark;
  int64_t heldEnd = -1;
  if (count > 0) {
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
  for (std::atomic<int32_t>& mark : marks) {
    int32_t free = noMark;
    if (mark.compare_exchange_strong(free, int32_t(handle))) return;
  }
}

}  // namespace platform
