// Terminal input bytes decoded into PC keystrokes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/key_decoder.h"

namespace {

std::vector<uint16_t> decode(const std::string& bytes, bool thenTimeout = true) {
  host::KeyDecoder decoder;
  std::deque<uint16_t> keys;
  for (char c : bytes)
    host::feedKeyByte(decoder, uint8_t(c), keys);
  if (thenTimeout) host::flushKeyDecoder(decoder, keys);
  return {keys.begin(), keys.end()};
}

TEST(KeyDecoder, TurnsSequencesIntoKeystrokes) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<uint16_t> keys;
  };
  const Case cases[] = {
      {"letters and Enter", "aZ\r", {0x1E61, 0x2C5A, 0x1C0D}},
      {"Backspace as 127 and 8", std::string("\x7f\x08"), {0x0E08, 0x0E08}},
      {"Ctrl-C is a plain character", "\x03", {0x2E03}},
      {"Tab", "\t", {0x0F09}},
      {"a byte above 127 stays itself", "\xc3\xa9", {0x00C3, 0x00A9}},
      {"lone Esc", "\x1b", {0x011B}},
      {"two Esc", "\x1b\x1b", {0x011B, 0x011B}},
      {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
      {"application-mode arrows", "\x1bOD\x1bOC", {0x4B00, 0x4D00}},
      {"Home End", "\x1b[H\x1b[F\x1b[1~\x1b[4~", {0x4700, 0x4F00, 0x4700, 0x4F00}},
      {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0x5200, 0x5300, 0x4900, 0x5100}},
      {"Ctrl-Left Ctrl-Right", "\x1b[1;5D\x1b[1;5C", {0x7300, 0x7400}},
      {"Ctrl-End Ctrl-Home", "\x1b[1;5F\x1b[1;5H", {0x7500, 0x7700}},
      {"Ctrl-PgUp Ctrl-PgDn", "\x1b[5;5~\x1b[6;5~", {0x8400, 0x7600}},
      {"F1 to F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
      {"F5 F10 F11 F12", "\x1b[15~\x1b[21~\x1b[23~\x1b[24~", {0x3F00, 0x4400, 0x8500, 0x8600}},
      {"Shift-F1 Ctrl-F2 Alt-F3", "\x1b[1;2P\x1b[1;5Q\x1b[1;3R", {0x5400, 0x5F00, 0x6A00}},
      {"Shift-F12 Alt-F11", "\x1b[24;2~\x1b[23;3~", {0x8800, 0x8B00}},
      {"Shift-Tab", "\x1b[Z", {0x0F00}},
      {"Alt with a letter and a digit",
       "\x1bx\x1b"
       "1\x1b"
       "0",
       {0x2D00, 0x7800, 0x8100}},
      {"Linux console F1", "\x1b[[A", {0x3B00}},
      {"a cursor report is no key", "\x1b[12;40R", {}},
      {"Esc and a character that is not a key's", "\x1b-", {0x011B, 0x002D}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decode(c.bytes), c.keys);
  }
}

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  host::KeyDecoder decoder;
  std::deque<uint16_t> keys;
  host::feedKeyByte(decoder, 0x1B, keys);
  host::feedKeyByte(decoder, '[', keys);
  EXPECT_TRUE(host::keyDecoderWaiting(decoder));
  EXPECT_TRUE(keys.empty());
  host::feedKeyByte(decoder, 'D', keys);
  EXPECT_FALSE(host::keyDecoderWaiting(decoder));
  EXPECT_EQ(keys.size(), 1u);
}

TEST(CursorReport, IsParsed) {
  int row = 0, column = 0;
  std::string report = "\x1b[24;7R";
  EXPECT_TRUE(host::parseCursorReport(reinterpret_cast<const uint8_t*>(report.data()),
                                      uint8_t(report.size()), row, column));
  EXPECT_EQ(row, 24);
  EXPECT_EQ(column, 7);
  std::string notReport = "\x1b[?1;2c";
  EXPECT_FALSE(host::parseCursorReport(reinterpret_cast<const uint8_t*>(notReport.data()),
                                       uint8_t(notReport.size()), row, column));
}

}  // namespace
