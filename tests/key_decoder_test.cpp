// Terminal input bytes decoded into PC keystrokes.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "platform/posix/keys/key_decoder.h"

namespace {

// Each call has a decoder of its own, so nothing begun in one case reaches the next. The flush
// stands for the silence after the last byte: without it a trailing ESC would stay waiting and
// give no key.
std::vector<uint16_t> decode(const std::string& bytes, bool thenTimeout = true) {
  platform::posix::KeyDecoder decoder;
  std::deque<uint16_t> keys;
  for (char c : bytes)
    platform::posix::feedKeyByte(decoder, uint8_t(c), keys);
  if (thenTimeout) platform::posix::flushKeyDecoder(decoder, keys);
  return {keys.begin(), keys.end()};
}

// A keystroke has the PC's scan code in its high byte and the character in its low byte: 'a' is
// 0x1E61, scan code 0x1E and character 0x61. Keys without a character have 0 there, as Up is
// 0x4800, and a byte above 127 has scan code 0.
TEST(KeyDecoder, TurnsSequencesIntoKeystrokes) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<uint16_t> keys;
  };
  // In sequences such as ESC [ 1 ; 5 D the number after the semicolon is 1 plus the modifiers
  // held, Shift 1, Alt 2 and Ctrl 4, so 5 is Ctrl and 7 is Ctrl-Alt. Some strings are split after
  // \x1b because a hex escape takes in every hex digit that follows: "\x1b1" would be one escape,
  // not ESC and '1'. Cases often end in a plain letter to show that decoding picks up again right
  // after a dropped sequence.
  const Case cases[] = {
      {"letters and Enter", "aZ\r", {0x1E61, 0x2C5A, 0x1C0D}},
      {"line feed is Enter, Alt with it Alt-Enter", "\n\x1b\n\x1b\r", {0x1C0D, 0x1C00, 0x1C00}},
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
      // Alt with any other key: the PC's keystroke, or none, never Esc.
      {"Alt with minus, equals and Space", "\x1b-\x1b=\x1b ", {0x8200, 0x8300, 0x3920}},
      {"Alt with other punctuation is no keystroke", "\x1b.\x1b!\x1b[\x1b~x", {0x2D78}},
      {"Ctrl-Alt with a letter is Alt with it", "\x1b\x01\x1b\x1a", {0x1E00, 0x2C00}},
      {"Alt with a character beyond ASCII goes whole", "\x1b\xc3\xa9\x1b\xe2\x82\xacx", {0x2D78}},
      {"a byte that cannot continue it is a key", "\x1b\xc3x\x1b\xc3", {0x2D78}},
      {"Ctrl-Alt with cursor keys is Alt with them",
       "\x1b[1;7D\x1b[1;7F\x1b[3;7~",
       {0x9B00, 0x9F00, 0xA300}},
      {"Ctrl-Alt with a function key is Alt with it", "\x1b[1;7P\x1b[24;7~", {0x6800, 0x8C00}},
      {"st without keypad mode: Del Ins Ctrl-End", "\x1b[P\x1b[4h\x1b[J", {0x5300, 0x5200, 0x7500}},
      {"st: Shift-Del Shift-Home Shift-End Shift-Ins",
       "\x1b[2K\x1b[2J\x1b[K\x1b[4l",
       {0x5300, 0x4700, 0x4F00, 0x5200}},
      {"urxvt: Shift with Del Home End", "\x1b[3$\x1b[7$\x1b[8$", {0x5300, 0x4700, 0x4F00}},
      {"urxvt: Shift-F11 Shift-F12 Shift-F3", "\x1b[23$\x1b[24$\x1b[25~", {0x8700, 0x8800, 0x5600}},
      {"urxvt: Ctrl-Left Ctrl-Right Ctrl-End", "\x1bOd\x1bOc\x1b[8^", {0x7300, 0x7400, 0x7500}},
      {"urxvt: shifted arrows act as the arrows", "\x1b[a\x1b[d", {0x4800, 0x4B00}},
      {"Alt with an arrow, ESC ahead of it", "\x1b\x1b[D\x1b\x1bOC", {0x9B00, 0x9D00}},
      {"xterm modifiers on Del and Home", "\x1b[3;2~\x1b[1;2H", {0x5300, 0x4700}},
      {"the Linux console's Shift-Tab", "\x1b\t", {0x0F00}},
      {"keypad digits in application mode", "\x1bOq\x1bOp\x1bOM", {0x0231, 0x0B30, 0x1C0D}},
      {"unknown sequences are dropped whole",
       "\x1b[99~x\x1b[1;5Xy\x1b[?1;2cz",
       {0x2D78, 0x1579, 0x2C7A}},
      {"a control byte breaks a sequence; ESC begins the next", "\x1b[1\x1b[D", {0x4B00}},
      {"an overlong sequence is dropped to its end",
       "\x1b[" + std::string(40, '1') + "~q",
       {0x1071}},
      {"Esc Esc then a letter", "\x1b\x1bx", {0x011B, 0x2D00}},
      {"a begun sequence that never ends is dropped", "\x1b[1;5", {}},
      {"ESC O alone is Alt-O", "\x1bO", {0x1800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Whole lists are compared, so a stray key from a sequence that should be dropped fails the
    // case as much as a missing one.
    EXPECT_EQ(decode(c.bytes), c.keys);
  }
}

// With Ctrl and Alt both held, Alt wins, as the PC's keyboard BIOS has it:
// xterm's modifiers 3 (Alt), 4 (Shift-Alt), 7 (Ctrl-Alt) and 8 (all three)
// give the key's Alt code, and so does ESC ahead of the key with Ctrl.
TEST(KeyDecoder, CtrlWithAltIsAlt) {
  struct Case {
    const char* key;
    // For the cursor and function keys in the ESC [ form this ends after the semicolon; in the SS3
    // form the modifier comes directly after ESC O, as in ESC O 3 A.
    const char* before;  // the sequence up to its modifier
    const char* after;   // its final byte
    uint16_t alt;
  };
  const Case cases[] = {
      {"Up", "\x1b[1;", "A", 0x9800},    {"Down", "\x1b[1;", "B", 0xA000},
      {"Right", "\x1b[1;", "C", 0x9D00}, {"Left", "\x1b[1;", "D", 0x9B00},
      {"Home", "\x1b[1;", "H", 0x9700},  {"End", "\x1b[1;", "F", 0x9F00},
      {"Ins", "\x1b[2;", "~", 0xA200},   {"Del", "\x1b[3;", "~", 0xA300},
      {"PgUp", "\x1b[5;", "~", 0x9900},  {"PgDn", "\x1b[6;", "~", 0xA100},
      {"F1", "\x1b[1;", "P", 0x6800},    {"F4", "\x1b[1;", "S", 0x6B00},
      {"F5", "\x1b[15;", "~", 0x6C00},   {"F10", "\x1b[21;", "~", 0x7100},
      {"F11", "\x1b[23;", "~", 0x8B00},  {"F12", "\x1b[24;", "~", 0x8C00},
      {"SS3 Up", "\x1bO", "A", 0x9800},  {"SS3 F2", "\x1bO", "Q", 0x6900},
  };
  for (const Case& c : cases) {
    // Up with modifier 7 is fed as ESC [ 1 ; 7 A and must give 0x9800 alone, the same as with 3,
    // which is Alt without Ctrl.
    for (const char* modifier : {"3", "4", "7", "8"}) {
      SCOPED_TRACE(std::string(c.key) + " with modifier " + modifier);
      EXPECT_EQ(decode(std::string(c.before) + modifier + c.after), std::vector<uint16_t>{c.alt});
    }
    SCOPED_TRACE(std::string(c.key) + ": ESC ahead of the key with Ctrl");
    // Here Alt comes from the leading ESC and Ctrl from the 5 inside the sequence: ESC ESC [ 1 ; 5
    // A is Up with both. The first ESC must not come out as an Esc key of its own.
    EXPECT_EQ(decode("\x1b" + std::string(c.before) + "5" + c.after), std::vector<uint16_t>{c.alt});
  }
  // Ctrl-Alt with a letter is Alt with it: ESC ahead of its control code.
  EXPECT_EQ(decode("\x1b\x01\x1b\x0c"), (std::vector<uint16_t>{0x1E00, 0x2600}));
}

// Decoded from the locale's set, a byte above 127 is a whole character:
// Alt with one is dropped alone, and the keys after it stay.
TEST(KeyDecoder, AltWithADecodedCharacterTakesThatByteAlone) {
  platform::posix::KeyDecoder decoder;
  // Without this, a byte such as 0xE1 after ESC begins a UTF-8 character and takes its
  // continuation bytes with it, so 0x82 would be lost. With it, Alt drops 0xE1 alone, 0x82 comes
  // out as the key 0x0082, x follows as 0x2D78, and the last ESC and 0xB3 give nothing.
  decoder.wholeCharacters = true;
  std::deque<uint16_t> keys;
  for (char c : std::string("\x1b\xe1\x82x\x1b\xb3"))  // Alt-sharp s, e acute, x, Alt-box line
    platform::posix::feedKeyByte(decoder, uint8_t(c), keys);
  platform::posix::flushKeyDecoder(decoder, keys);
  EXPECT_EQ(std::vector<uint16_t>(keys.begin(), keys.end()),
            (std::vector<uint16_t>{0x0082, 0x2D78}));
}

// ESC and '[' alone give no key, because the bytes to come decide what they mean. The final byte
// both gives the key and ends the waiting, with no flush needed.
TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  platform::posix::KeyDecoder decoder;
  std::deque<uint16_t> keys;
  platform::posix::feedKeyByte(decoder, 0x1B, keys);
  platform::posix::feedKeyByte(decoder, '[', keys);
  EXPECT_TRUE(platform::posix::keyDecoderWaiting(decoder));
  EXPECT_TRUE(keys.empty());
  platform::posix::feedKeyByte(decoder, 'D', keys);
  EXPECT_FALSE(platform::posix::keyDecoderWaiting(decoder));
  EXPECT_EQ(keys.size(), 1u);
}

TEST(KeyDecoder, WaitsBrieflyForALoneEscAndLongForABegunSequence) {
  platform::posix::KeyDecoder decoder;
  std::deque<uint16_t> keys;
  // With nothing begun there is nothing to wait for.
  EXPECT_EQ(platform::posix::keyDecoderWaitMs(decoder), 0);
  platform::posix::feedKeyByte(decoder, 0x1B, keys);
  EXPECT_LE(platform::posix::keyDecoderWaitMs(decoder), 100);
  platform::posix::feedKeyByte(decoder, 'O', keys);
  // ESC O may be Alt-O or the start of a key such as ESC O A. It gets the long wait, so that a
  // slow line does not split an arrow key into Alt-O and a letter.
  EXPECT_GE(platform::posix::keyDecoderWaitMs(decoder), 500);
}

// The waits, on a clock the test gives: what has begun is over exactly when
// its wait has passed since the last byte (a lone ESC, ESC ESC and ESC O
// after 100 ms, a begun sequence after 500 ms), and a wait for keys is cut
// to what is left of it.
TEST(KeyDecoder, EachBegunSequenceIsOverWhenItsWaitHasPassed) {
  struct Case {
    const char* bytes;
    int waitMs;
    // What the flush gives once the wait has passed: a lone ESC becomes the Esc key and ESC O
    // becomes Alt-O, while an unfinished ESC [ sequence gives nothing.
    std::vector<uint16_t> keysWhenOver;
  };
  const Case cases[] = {
      {"\x1b", 100, {0x011B}},  {"\x1b\x1b", 100, {0x011B, 0x011B}},
      {"\x1bO", 500, {0x1800}}, {"\x1b[", 500, {}},
      {"\x1b[1;5", 500, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    platform::posix::KeyDecoder decoder;
    std::deque<uint16_t> keys;
    // The loop stops at a zero byte, so a case cannot hold one.
    for (const char* b = c.bytes; *b != 0; ++b)
      platform::posix::feedKeyByte(decoder, uint8_t(*b), keys);
    // Nothing may come out while the meaning is still open; a key given now would be given again
    // by the flush below.
    ASSERT_TRUE(keys.empty());
    // The last value is one millisecond short of the limit: for a lone ESC, 99 ms gone leaves a
    // wait of 1.
    for (long elapsed : {0L, 1L, long(c.waitMs) - 1}) {
      // The -1 asks for a wait without a limit, so the result is only what is left for the begun
      // bytes.
      platform::posix::KeyWait wait = platform::posix::keyWaitAfter(decoder, elapsed, -1);
      EXPECT_FALSE(wait.over) << elapsed;
      EXPECT_EQ(wait.waitMs, c.waitMs - elapsed) << elapsed;
      // The shorter wait wins: with 30 asked for, a lone ESC gives 30 at the start but 1 after 99
      // ms.
      EXPECT_EQ(platform::posix::keyWaitAfter(decoder, elapsed, 30).waitMs,
                std::min(30L, c.waitMs - elapsed));
    }
    // The limit itself already counts as over: 100 ms for a lone ESC, not 101.
    for (long elapsed : {long(c.waitMs), long(c.waitMs) + 1, 5000L}) {
      EXPECT_TRUE(platform::posix::keyWaitAfter(decoder, elapsed, -1).over) << elapsed;
    }
    // keyWaitAfter only tells that the wait has passed; the flush is what turns the begun bytes
    // into keys and leaves the decoder ready again.
    platform::posix::flushKeyDecoder(decoder, keys);
    EXPECT_EQ(std::vector<uint16_t>(keys.begin(), keys.end()), c.keysWhenOver);
    EXPECT_FALSE(platform::posix::keyDecoderWaiting(decoder));
    // Nothing begun: the wait for keys is as asked, never over.
    EXPECT_FALSE(platform::posix::keyWaitAfter(decoder, 5000, -1).over);
    EXPECT_EQ(platform::posix::keyWaitAfter(decoder, 5000, -1).waitMs, -1);
  }
}

TEST(KeyDecoder, TakesTheTerminalsOwnSequencesFirst) {
  // Added sequences lie outside any one decoder, so the new decoder inside decode finds them. They
  // go before the built-in meaning: ESC [ 2 5 ~ is otherwise Shift-F3, 0x5600.
  platform::posix::addKeySequence("\x1b[25~", 0x3F00);  // a terminal whose F5 this is
  platform::posix::addKeySequence("\x1bZZ", 0x4800);
  EXPECT_EQ(decode("\x1b[25~\x1bZZ"), (std::vector<uint16_t>{0x3F00, 0x4800}));
  // Without the reset the added sequences would stay for the tests that run after this one in the
  // same process.
  platform::posix::resetKeySequences();
  EXPECT_EQ(decode("\x1b[25~"), (std::vector<uint16_t>{0x5600}));
}

// The call ends with the flush, so the ESC at the end comes back as the Esc key and the count is
// 3. With room for one key the result is 1: it counts the keys stored, not those that the bytes
// hold.
TEST(KeyDecoder, DecodesWithoutIo) {
  const std::string bytes = "a\x1b[A\x1b";
  uint16_t keys[4];
  size_t n = platform::posix::decodeKeyBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                                             bytes.size(), keys, 4);
  ASSERT_EQ(n, 3u);
  EXPECT_EQ(keys[0], 0x1E61);
  EXPECT_EQ(keys[1], 0x4800);
  EXPECT_EQ(keys[2], 0x011B);
  EXPECT_EQ(platform::posix::decodeKeyBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                                            bytes.size(), keys, 1),
            1u);
}

// Function keys are numbered in groups of twelve: kf13 is Shift-F1, kf25 Ctrl-F1 and kf49 Alt-F1.
// With vt220 set the shifted group starts at kf11, so kf13 is Shift-F3, kf22 Shift-F12 and kf23
// Ctrl-F1. In the cursor keys' names a final 5 means Ctrl and 3 means Alt, while Shift alone
// leaves the key as it is: kLFT is Left. The result 0 means that the name stands for no key here.
TEST(KeyCapabilities, NameTheirKeys) {
  struct Case {
    const char* name;
    bool vt220;
    uint16_t key;
  };
  const Case cases[] = {
      {"kcub1", false, 0x4B00}, {"kdch1", false, 0x5300}, {"kf1", false, 0x3B00},
      {"kf12", false, 0x8600},  {"kf13", false, 0x5400},  {"kf25", false, 0x5E00},
      {"kf49", false, 0x6800},  {"kf63", false, 0x6A00},  {"kf13", true, 0x5600},
      {"kf22", true, 0x8800},   {"kf23", true, 0x5E00},   {"kLFT5", false, 0x7300},
      {"kRIT5", false, 0x7400}, {"kEND5", false, 0x7500}, {"kLFT", false, 0x4B00},
      {"kDC2", false, 0x5300},  {"kUP3", false, 0x9800},  {"kmous", false, 0},
      {"kf64", false, 0},       {"kbs", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::posix::keyOfCapability(c.name, c.vt220), c.key);
  }
}

TEST(CursorReport, IsParsed) {
  int row = 0, column = 0;
  // A report is ESC [ row ; column R, with the row first; the two numbers differ so that swapping
  // them would fail.
  std::string report = "\x1b[24;7R";
  EXPECT_TRUE(platform::posix::parseCursorReport(reinterpret_cast<const uint8_t*>(report.data()),
                                                 uint8_t(report.size()), row, column));
  EXPECT_EQ(row, 24);
  EXPECT_EQ(column, 7);
  // This reply also begins with ESC [ and holds two numbers, but it has a '?' and ends in 'c', so
  // it must not pass for a cursor position.
  std::string notReport = "\x1b[?1;2c";
  EXPECT_FALSE(platform::posix::parseCursorReport(
      reinterpret_cast<const uint8_t*>(notReport.data()), uint8_t(notReport.size()), row, column));
}

}  // namespace
