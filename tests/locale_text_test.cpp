// Text between the locale's character set and code page 437, and DOS paths
// resolved on host folders whose names are in the locale's set.
#include "platform/posix/text/locale_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <clocale>
#include <string>

#include "platform/posix/files/path_resolution.h"
#include "platform/seam/services.h"
#include "platform/shared/names/dos_paths.h"
#include "support/host_folder.h"

namespace {

// Each test chooses its character set; the next one starts with bytes.
class LocaleText : public ::testing::Test {
 protected:
  void TearDown() override { platform::posix::setLocaleCharacterSet(nullptr); }
};

struct Case {
  const char* codeset;
  std::string locale;  // the locale's bytes
  std::string cp437;   // their code page 437 text
};

const Case decodingCases[] = {
    {"UTF-8", "SPOT.PET", "SPOT.PET"},
    {"UTF-8", "\xc3\xa9\xc3\xbc.pet", "\x82\x81.pet"},  // éü
    {"UTF-8", "\xe2\x94\x82\xe2\x96\xa0", "\xb3\xfe"},  // a box line, a square
    {"UTF-8", "\xc2\xa0\xc3\x9f", "\xff\xe1"},          // no-break space, sharp s
    {"UTF-8", "\xe2\x82\xac", "\x1a"},                  // the euro sign: none in code page 437
    {"UTF-8", "\xc3\xb8", "\x1a"},                      // ø: none either
    {"UTF-8", "\xe9x", "\x1ax"},                        // a Latin-1 byte: no UTF-8
    {"UTF-8", "\xc3x", "\x1ax"},                        // a character broken by an ASCII byte
    {"UTF-8", "\xe2\x82x", "\x1ax"},                    // ... after two of its bytes
    {"UTF-8", "\xc3\xc3\xa9", "\x1a\x82"},              // ... by the start of another
    {"UTF-8", "\xc0\xaf", "\x1a\x1a"},                  // an overlong slash
    {"UTF-8", "\xed\xa0\x80", "\x1a\x1a\x1a"},          // a surrogate
    {"UTF-8", "\xe0\x80\xaf", "\x1a\x1a\x1a"},          // a three-byte overlong slash
    {"UTF-8", "\xf4\x90\x80\x80", "\x1a\x1a\x1a\x1a"},  // past U+10FFFF
    {"UTF-8", "\xf0\x9f\x98\x80.", "\x1a."},            // a whole character past U+FFFF: one
    {"UTF-8", "ab\xc3", "ab\x1a"},                      // the text ends inside a character
    // Glyphs code page 437 shows for control codes come in as the substitute,
    // never as the codes: the note (13), the inverse bullet (8), the inverse
    // circle (10), the smiley (1), the left arrow (27), the house (127).
    {"UTF-8", "MUSIC\xe2\x99\xaa.PET", "MUSIC\x1a.PET"},
    {"UTF-8", "\xe2\x97\x98\xe2\x97\x99\xe2\x98\xba\xe2\x86\x90\xe2\x8c\x82",
     "\x1a\x1a\x1a\x1a\x1a"},
    {"UTF-8", "\r\b\x7f\x1b", "\r\b\x7f\x1b"},  // the control codes themselves stay
    {"ISO-8859-1", "\xb6", "\x1a"},             // the pilcrow: code page 437 has it only as 20
    {"ISO-8859-1", "\xe9\xfc.pet", "\x82\x81.pet"},
    {"ISO-8859-1", "\xf1\xa3\xb5", "\xa4\x9c\xe6"},      // ñ, the pound sign, micro
    {"ISO-8859-1", "\xf8\x80", "\x1a\x1a"},              // ø and a C1 control: none
    {"ANSI_X3.4-1968", "\xc3\xa9\x80", "\xc3\xa9\x80"},  // the C locale: bytes as they are
    {nullptr, "\xe9\x1a", "\xe9\x1a"},
};

TEST_F(LocaleText, LocaleBytesBecomeCodePage437) {
  for (const Case& c : decodingCases) {
    platform::posix::setLocaleCharacterSet(c.codeset);
    EXPECT_EQ(platform::posix::cp437FromLocale(c.locale), c.cp437)
        << (c.codeset ? c.codeset : "none") << " " << c.locale;
  }
}

TEST_F(LocaleText, BytesFedOneAtATimeGiveEachCharacterWhenItEnds) {
  platform::posix::setLocaleCharacterSet("UTF-8");
  platform::posix::LocaleDecoder decoder;
  uint8_t out[2];
  EXPECT_EQ(platform::posix::decodeLocaleByte(decoder, 0xE2, out), 0u);
  EXPECT_EQ(platform::posix::decodeLocaleByte(decoder, 0x94, out), 0u);
  ASSERT_EQ(platform::posix::decodeLocaleByte(decoder, 0x82, out), 1u);
  EXPECT_EQ(out[0], 0xB3);
  EXPECT_EQ(platform::posix::finishLocaleText(decoder, out), 0u);
  // A broken character: its substitute, then the byte's own character.
  EXPECT_EQ(platform::posix::decodeLocaleByte(decoder, 0xC3, out), 0u);
  ASSERT_EQ(platform::posix::decodeLocaleByte(decoder, '\r', out), 2u);
  EXPECT_EQ(out[0], platform::posix::substituteCharacter);
  EXPECT_EQ(out[1], '\r');
  EXPECT_EQ(platform::posix::decodeLocaleByte(decoder, 0xC3, out), 0u);
  ASSERT_EQ(platform::posix::finishLocaleText(decoder, out), 1u);
  EXPECT_EQ(out[0], platform::posix::substituteCharacter);
}

TEST_F(LocaleText, CodePage437BecomesLocaleBytes) {
  const Case cases[] = {
      {"UTF-8", "\xc3\xa9\xc3\xbc.BMP", "\x82\x81.BMP"},
      {"UTF-8", "\xe2\x94\x82\xe2\x96\xa0\x7f", "\xb3\xfe\x7f"},  // ASCII as it is
      {"ISO-8859-1", "\xe9\xfc.BMP", "\x82\x81.BMP"},
      {"ANSI_X3.4-1968", "\x82\x81\x1a", "\x82\x81\x1a"},
  };
  for (const Case& c : cases) {
    platform::posix::setLocaleCharacterSet(c.codeset);
    std::string bytes;
    EXPECT_TRUE(platform::posix::localeFromCp437(c.cp437, bytes)) << c.codeset;
    EXPECT_EQ(bytes, c.locale) << c.codeset;
  }
  // Latin-1 has no box line; no set spells the substitute.
  platform::posix::setLocaleCharacterSet("ISO-8859-1");
  std::string bytes;
  EXPECT_FALSE(platform::posix::localeFromCp437("a\xb3", bytes));
  platform::posix::setLocaleCharacterSet("UTF-8");
  EXPECT_FALSE(platform::posix::localeFromCp437("a\x1a", bytes));
}

TEST_F(LocaleText, OutputBytesOfEachCharacter) {
  char out[8];
  platform::posix::setLocaleCharacterSet("UTF-8");
  for (unsigned c = 0; c < 128; ++c) {
    ASSERT_EQ(platform::posix::localeBytesOf(uint8_t(c), out), 1u);
    EXPECT_EQ(uint8_t(out[0]), c);
  }
  ASSERT_EQ(platform::posix::localeBytesOf(0x82, out), 2u);
  EXPECT_EQ(std::string(out, 2), "\xc3\xa9");
  ASSERT_EQ(platform::posix::localeBytesOf(0xB3, out), 3u);
  EXPECT_EQ(std::string(out, 3), "\xe2\x94\x82");
  platform::posix::setLocaleCharacterSet("ISO-8859-1");
  ASSERT_EQ(platform::posix::localeBytesOf(0x82, out), 1u);
  EXPECT_EQ(out[0], '\xe9');
  ASSERT_EQ(platform::posix::localeBytesOf(0xB3, out), 1u);
  EXPECT_EQ(out[0], '?');
  platform::posix::setLocaleCharacterSet("ANSI_X3.4-1968");
  ASSERT_EQ(platform::posix::localeBytesOf(0x82, out), 1u);
  EXPECT_EQ(out[0], '\x82');
}

// The environment's locale is read at the first text that needs it, not at
// start: ASCII needs none. Read in the C locale, the UTF-8 below would pass
// as its bytes.
TEST_F(LocaleText, TheEnvironmentsLocaleWaitsForTheFirstTextThatNeedsIt) {
  setenv("LC_ALL", "C", 1);
  platform::posix::startLocaleText();
  EXPECT_EQ(platform::posix::cp437FromLocale("SPOT.PET\r"), "SPOT.PET\r");
  std::string bytes;
  EXPECT_TRUE(platform::posix::localeFromCp437("SPOT.BMP", bytes));
  char out[8];
  EXPECT_EQ(platform::posix::localeBytesOf('A', out), 1u);
  setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_EQ(platform::posix::cp437FromLocale("\xc3\xa9"), "\x82");
  EXPECT_FALSE(platform::posix::localeTextIsBytes());
  unsetenv("LC_ALL");
  std::setlocale(LC_CTYPE, "C");
}

// The edge of ASCII before and after the locale is read: 127 is ASCII and
// passes unread; 128 and 255 read the locale first and are decoded in it.
TEST_F(LocaleText, TheLocaleIsReadAtTheFirstByteAboveAscii) {
  struct EdgeCase {
    const char* bytes;
    const char* cp437;
  };
  const EdgeCase cases[] = {
      {"A\x7f"
       "B",
       "A\x7f"
       "B"},
      {"A\x80"
       "B",
       "A\x1a"
       "B"},  // no UTF-8: the substitute, never \x80 or \x87
      {"A\xff"
       "B",
       "A\x1a"
       "B"},
      {"A\xc3\x87"
       "B",
       "A\x80"
       "B"},  // the C cedilla is 128
      {"A\xc3\xbf"
       "B",
       "A\x98"
       "B"},  // y with diaeresis
  };
  setenv("LC_ALL", "C.UTF-8", 1);
  for (const EdgeCase& c : cases) {
    platform::posix::setLocaleCharacterSet(nullptr);
    platform::posix::startLocaleText();
    EXPECT_EQ(platform::posix::cp437FromLocale(c.bytes), c.cp437) << c.bytes;
    // Once read, the locale decodes the same bytes the same way.
    EXPECT_EQ(platform::posix::cp437FromLocale(c.bytes), c.cp437) << c.bytes;
    // 127 left the locale unread: ASCII is the same in every set.
    platform::posix::startLocaleText();
    platform::posix::LocaleDecoder decoder;
    uint8_t out[2];
    ASSERT_EQ(platform::posix::decodeLocaleByte(decoder, 0x7f, out), 1u);
    EXPECT_EQ(out[0], 0x7f);
  }
  // Byte by byte, as typed keys come: 128 first.
  platform::posix::setLocaleCharacterSet(nullptr);
  platform::posix::startLocaleText();
  platform::posix::LocaleDecoder decoder;
  uint8_t out[2];
  ASSERT_EQ(platform::posix::decodeLocaleByte(decoder, 0x80, out), 1u);
  EXPECT_EQ(out[0], platform::posix::substituteCharacter);
  EXPECT_EQ(platform::posix::decodeLocaleByte(decoder, 0xc3, out), 0u);
  ASSERT_EQ(platform::posix::decodeLocaleByte(decoder, 0x87, out), 1u);
  EXPECT_EQ(out[0], 0x80);
  unsetenv("LC_ALL");
  std::setlocale(LC_CTYPE, "C");
}

TEST_F(LocaleText, EveryCharacterComesBackAsItWent) {
  // A name goes to the disk and is found there again: each code's bytes in
  // the locale are read back as that code, in every set it has one in.
  for (const char* codeset : {"UTF-8", "ISO-8859-1", "ANSI_X3.4-1968"}) {
    platform::posix::setLocaleCharacterSet(codeset);
    unsigned spelled = 0;
    for (unsigned c = 32; c < 256; ++c) {
      std::string text(1, char(c));
      std::string bytes;
      if (!platform::posix::localeFromCp437(text, bytes)) continue;
      ++spelled;
      EXPECT_EQ(platform::posix::cp437FromLocale(bytes), text) << codeset << " " << c;
      char out[8];
      size_t length = platform::posix::localeBytesOf(uint8_t(c), out);
      EXPECT_EQ(std::string(out, length), bytes) << codeset << " " << c;
    }
    // Latin-1 spells ASCII and the 53 letters and signs above it that code page
    // 437 shares with it; UTF-8 and the C locale spell every code.
    EXPECT_EQ(spelled, std::string(codeset) == "ISO-8859-1" ? 96u + 53u : 224u) << codeset;
  }
}

// Paths on real folders with names in UTF-8.
class Utf8Folder : public HostFolder {
 protected:
  void SetUp() override {
    HostFolder::SetUp();
    platform::posix::setLocaleCharacterSet("UTF-8");
  }
  void TearDown() override {
    platform::posix::setLocaleCharacterSet(nullptr);
    HostFolder::TearDown();
  }
  // The DOS path of a folder's name given in code page 437.
  std::string dos437(const std::string& name) {
    return platform::posix::cp437FromLocale(dos("")) + name;
  }
};

TEST_F(Utf8Folder, NamesAreComparedInCodePage437) {
  make("\xc3\xa9\xc3\xbc.pet");  // éü.pet
  auto exact = platform::names::resolveDosPath(dos437("\x82\x81.pet"), false);
  EXPECT_EQ(exact.status, platform::names::Resolution::Found);
  EXPECT_EQ(exact.path, host("\xc3\xa9\xc3\xbc.pet"));
  // ASCII letters match in either case; é is no É.
  auto upper = platform::names::resolveDosPath(dos437("\x82\x81.PET"), false);
  EXPECT_EQ(upper.status, platform::names::Resolution::Found);
  EXPECT_EQ(upper.path, host("\xc3\xa9\xc3\xbc.pet"));
  EXPECT_EQ(platform::names::resolveDosPath(dos437("\x90\x9a.PET"), false).status,
            platform::names::Resolution::MissingLast);
  // A new file is made in the locale's bytes.
  auto missing = platform::names::resolveDosPath(dos437("\x82\x32.BMP"), false);
  EXPECT_EQ(missing.status, platform::names::Resolution::MissingLast);
  EXPECT_EQ(missing.path, host("\xc3\xa9\x32.BMP"));
}

TEST_F(Utf8Folder, ShortFormsCountCharacters) {
  make("\xc3\xa9t\xc3\xa9 de l'ann\xc3\xa9\x65.txt");  // été de l'année.txt
  auto read = platform::names::resolveDosPath(dos437("\x82T\x82 DE L.TXT"), true);
  EXPECT_EQ(read.status, platform::names::Resolution::Found);
  EXPECT_EQ(read.path, host("\xc3\xa9t\xc3\xa9 de l'ann\xc3\xa9\x65.txt"));
}

TEST_F(Utf8Folder, EntriesCodePage437LacksMatchNothing) {
  make("\xe2\x82\xac.pet");  // €.pet
  make("\xe9.pet");          // a Latin-1 byte
  EXPECT_EQ(platform::names::resolveDosPath(dos437("\x1a.PET"), true).status,
            platform::names::Resolution::Refused);
  EXPECT_EQ(platform::names::resolveDosPath(dos437("\x82.PET"), true).status,
            platform::names::Resolution::MissingLast);
}

// Code page 437 shows the control codes as glyphs; a name on disk holding
// one reads as the substitute, so neither the codes nor an ASCII name ever
// match it.
TEST_F(Utf8Folder, GlyphsOfControlCodesMatchNothing) {
  make("\xe2\x8c\x82.pet");  // the house, 127
  make("\xe2\x99\xa5.pet");  // the heart, 3
  EXPECT_EQ(platform::names::resolveDosPath(dos437("\x7f.PET"), false).status,
            platform::names::Resolution::MissingLast);
  EXPECT_EQ(platform::names::resolveDosPath(dos437("\x03.PET"), false).status,
            platform::names::Resolution::MissingLast);
  EXPECT_EQ(platform::names::resolveDosPath(dos437("\x1a.PET"), true).status,
            platform::names::Resolution::Refused);
}

TEST_F(Utf8Folder, TheWorkingDirectoryKeepsItsHostSpelling) {
  // A folder whose name code page 437 lacks a character of is reached
  // through the working directory, whose form holds the substitute.
  folder("\xe2\x82\xac uro");
  make("\xe2\x82\xac uro/x.pet", "x");
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(chdir(host("\xe2\x82\xac uro").c_str()), 0);
  char directory[4096];
  bool found = platform::succeeded(platform::currentDirectory(3, directory, sizeof directory));
  auto resolved =
      platform::names::resolveDosPath(std::string("C:\\") + directory + "\\X.PET", true);
  ASSERT_EQ(chdir(before), 0);
  ASSERT_TRUE(found);
  EXPECT_EQ(std::string(directory),
            platform::posix::cp437FromLocale(dos("").substr(3)) + "\x1a uro");
  EXPECT_EQ(resolved.status, platform::names::Resolution::Found);
  EXPECT_EQ(resolved.path, host("\xe2\x82\xac uro/x.pet"));
}

}  // namespace
