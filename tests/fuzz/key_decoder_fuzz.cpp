// The key decoder on any terminal input: what has begun never outgrows its
// room, no byte becomes more than two keys, input without ESC is one key per
// byte with that byte as its character (Backspace's 8 for 127, Enter's 13 for
// a line feed), and after the end of the input the decoder is ready again:
// an arrow key's sequence is then that key alone.
#include <cstdint>
#include <deque>

#include "fuzz/fuzz_check.h"
#include "platform/posix/keys/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::posix::KeyDecoder decoder;
  std::deque<uint16_t> keys;
  bool escapeSeen = false;
  for (size_t i = 0; i < size; ++i) {
    size_t before = keys.size();
    feedKeyByte(decoder, data[i], keys);
    fuzzCheck(decoder.length < sizeof decoder.pending, "a sequence fits its room");
    fuzzCheck(keys.size() - before <= 2, "one byte ends at most two keys");
    if (data[i] == 0x1B) escapeSeen = true;
    if (!escapeSeen) {
      fuzzCheck(keys.size() == before + 1, "a plain byte is one key");
      uint8_t character = data[i] == 127 ? 8 : data[i] == 10 ? 13 : data[i];
      fuzzCheck(uint8_t(keys.back()) == character, "the key's character is the byte");
    }
  }
  flushKeyDecoder(decoder, keys);
  fuzzCheck(!keyDecoderWaiting(decoder), "nothing waits after the end");
  fuzzCheck(keys.size() <= size + 1, "no more keys than bytes and the flush");

  keys.clear();
  for (uint8_t byte : {uint8_t(0x1B), uint8_t('['), uint8_t('A')})
    feedKeyByte(decoder, byte, keys);
  fuzzCheck(keys.size() == 1 && keys.front() == 0x4800, "then ESC [ A is Up alone");
  return 0;
}
