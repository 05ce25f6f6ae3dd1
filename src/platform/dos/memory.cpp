// The memory functions GCC and the header-only library call. Built with
// -fno-tree-loop-distribute-patterns, so these loops stay loops instead of
// becoming calls to themselves.
#include <cstddef>

extern "C" {

void* memcpy(void* to, const void* from, size_t count) {
  auto* d = static_cast<unsigned char*>(to);
  auto* s = static_cast<const unsigned char*>(from);
  for (size_t i = 0; i < count; ++i)
    d[i] = s[i];
  return to;
}

void* memmove(void* to, const void* from, size_t count) {
  auto* d = static_cast<unsigned char*>(to);
  auto* s = static_cast<const unsigned char*>(from);
  if (d < s) {
    for (size_t i = 0; i < count; ++i)
      d[i] = s[i];
  } else {
    for (size_t i = count; i-- > 0;)
      d[i] = s[i];
  }
  return to;
}

void* memset(void* to, int value, size_t count) {
  auto* d = static_cast<unsigned char*>(to);
  for (size_t i = 0; i < count; ++i)
    d[i] = static_cast<unsigned char>(value);
  return to;
}

int memcmp(const void* a, const void* b, size_t count) {
  auto* x = static_cast<const unsigned char*>(a);
  auto* y = static_cast<const unsigned char*>(b);
  for (size_t i = 0; i < count; ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}

// The scan's search for the next 136: one string instruction a byte, a
// quarter of what the loop takes. ES is the program's segment, as DS is
// (the interrupt calls put it back), and the direction flag is clear.
void* memchr(const void* bytes, int value, size_t count) {
  if (count == 0) return nullptr;
  auto* p = static_cast<const unsigned char*>(bytes);
  bool found;
  asm("addr32 repne scasb"
      : "+D"(p), "+c"(count), "=@ccz"(found)
      : "a"(static_cast<unsigned char>(value)), "m"(*static_cast<const unsigned char(*)[]>(bytes)));
  return found ? const_cast<unsigned char*>(p - 1) : nullptr;
}

}  // extern "C"
