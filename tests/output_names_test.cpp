// Output names cut from the input name, and the command tail as a name.
#include <gtest/gtest.h>

#include "run/output_names.h"
#include "support/test_platform.h"

using namespace testworld;

namespace {

struct Names {
  std::optional<int> stopped;
  std::string first;
  std::string second;
  std::string stdoutBytes;
};

Names makeNames(const std::string& input) {
  resetWorld();
  Names names;
  Text in, first, second;
  setText(in, input);
  clearText(first);
  clearText(second);
  names.stopped = runCore([&] {
    makeFirstOutputName(in, first);
    makeSecondOutputName(in, second);
  });
  names.first = std::string(textView(first));
  names.second = std::string(textView(second));
  names.stdoutBytes = world().stdoutBytes;
  return names;
}

TEST(OutputNames, CutCharactersFromTheEndWhateverTheyAre) {
  struct Case {
    const char* input;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {"MYPET.PET", "MYPET.bmp", "MYPE2.bmp"},
      {"C:\\GAME\\SPOT.DOG", "C:\\GAME\\SPOT.bmp", "C:\\GAME\\SPO2.bmp"},
      {"ABCDE", "ABbmp", "2.bmp"},
      {"NOEXTENSION", "NOEXTENSbmp", "NOEXTE2.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Names names = makeNames(c.input);
    EXPECT_FALSE(names.stopped);
    EXPECT_EQ(names.first, c.first);
    EXPECT_EQ(names.second, c.second);
  }
}

TEST(OutputNames, NamesTooShortToCutStopWithIllegalFunctionCall) {
  for (const char* input : {"", "A", "AB", "ABC", "ABCD"}) {
    SCOPED_TRACE(input);
    Names names = makeNames(input);
    EXPECT_EQ(names.stopped, 5);
    EXPECT_EQ(names.stdoutBytes.substr(0, 23), "\r\nIllegal function call");
  }
  // Three or four characters make the first name before the second fails.
  EXPECT_EQ(makeNames("ABCD").first, "Abmp");
  EXPECT_EQ(makeNames("ABC").first, "bmp");
}

TEST(CommandTail, BecomesTheInputName) {
  struct Case {
    std::string tail;
    std::string name;
  };
  const Case cases[] = {
      {" spot.pet", "SPOT.PET"},
      {"   c:\\game\\spot.pet", "C:\\GAME\\SPOT.PET"},
      {" \tspot.pet", "\tSPOT.PET"},      // a tab is not skipped
      {" two words  ", "TWO WORDS  "},    // several words stay one; trailing blanks stay
      {" \"quoted\"", "\"QUOTED\""},      // double quotes are ordinary
      {"    ", ""},                       // blanks only: empty
      {" ab\rcd", "AB"},                  // up to the first carriage return
      {std::string(" ab\0cd", 6), "AB"},  // or code 0
      {" caf\xc3\xa9", "CAF\xc3\xa9"},    // only a to z change
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    Text name;
    takeCommandTail(reinterpret_cast<const uint8_t*>(c.tail.data()), uint8_t(c.tail.size()), name);
    EXPECT_EQ(std::string(textView(name)), c.name);
  }
}

}  // namespace
