// The block scan where no vector kernel is built: the DOS program's
// attempts from each 136 memchr finds, else the portable kernel, plain C++
// over 64-bit words, eight bytes of a block to a word.
#include "extract/marker_blocks.h"

#if !defined(WEXAIMGR_X86_BLOCKS) && !defined(WEXAIMGR_MEMCHR_BLOCKS) && \
    !defined(WEXAIMGR_NEON_BLOCKS) && !defined(WEXAIMGR_WASM_BLOCKS)

namespace {

using namespace blockscan;

constexpr uint64_t lowBits = 0x0101010101010101ull, highBits = 0x8080808080808080ull;

struct WordKernel {
  using Bytes = Bits<uint64_t>;  // eight bytes, the first in the low bits
  static Bytes load(const uint8_t* bytes) {
    uint64_t word;
    __builtin_memcpy(&word, bytes, sizeof word);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return {word};
  }
  // The high bit of each byte that equals value.
  static Bytes equal(Bytes word, uint8_t value) {
    uint64_t x = word.v ^ (lowBits * value);
    return {~(((x & ~highBits) + ~highBits) | x) & highBits};
  }
  // The high bits of the eight bytes gathered into bits 0 to 7.
  static unsigned bitsOf(Bytes high) {
    return unsigned(((high.v >> 7) * 0x0102040810204080ull) >> 56);
  }
  static bool isZero(Bytes x) { return x.v == 0; }
  static uint64_t blockMask(const uint8_t* b, uint8_t v) { return bytesMask<WordKernel>(b, v); }
  static constexpr size_t stretch = 2 * blockLength;
  static unsigned plainBits(const uint8_t* b) { return plainBitsOf<WordKernel>(b); }
  using Lanes = WordLanes;
};

}  // namespace

MarkerBlocksEnd scanMarkerBlocks(const uint8_t* bytes, size_t count) {
  return scanWith<WordKernel>(bytes, count);
}

#elif defined(WEXAIMGR_MEMCHR_BLOCKS)

MarkerBlocksEnd scanMarkerBlocks(const uint8_t* bytes, size_t count) {
  return blockscan::attemptsOneByOne(bytes, count, 0);
}

#endif
