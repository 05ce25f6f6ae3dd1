// The rules that make a full DOS path of a name.
#include <gtest/gtest.h>

#include "files/full_path.h"
#include "support/test_platform.h"

using namespace testworld;

namespace {

// An empty stopped means that the build returned; otherwise it holds the status with which the run
// ended.
struct Built {
  std::optional<int> stopped;
  std::string path;
};

// Each call starts from a fresh world, so the directory must be set after the reset. It is given
// without drive or leading backslash.
Built build(const std::string& name, const std::string& directory = "GAME") {
  resetWorld();
  world().currentDirectory = directory;
  Built built;
  Text text;
  setText(text, name);
  FullPath path;
  // Emptied before the run because the path is read back even when the build stops.
  clearText(path);
  built.stopped = runCore([&] { buildFullPath(text, path); });
  built.path = std::string(textView(path));
  return built;
}

TEST(FullPath, BuildsDriveDirectoryAndEightDotThreeParts) {
  struct Case {
    const char* name;
    const char* path;
  };
  // LONGFILENAME has no dot, so its first eight characters become the name and the next three the
  // extension, and the final E is dropped. In the sub row the first ".." undoes SUB and the second
  // leaves GAME, which ends at the root.
  const Case cases[] = {
      {"spot.dog", "C:\\GAME\\SPOT.DOG"},
      {"..\\x.bmp", "C:\\X.BMP"},
      {"d:\\a\\.\\b.dat", "D:\\A\\B.DAT"},
      {"LONGFILENAME", "C:\\GAME\\LONGFILE.NAM"},
      {"x.abcd", "C:\\GAME\\X.ABC"},
      {"/pets/spot.pet", "C:\\PETS\\SPOT.PET"},
      {"c:spot.pet", "C:\\GAME\\SPOT.PET"},
      {"my pet.dog", "C:\\GAME\\MY PET.DOG"},
      {"sub\\..\\..\\top.dat", "C:\\TOP.DAT"},
      {"dog*\\x.dat", "C:\\GAME\\DOG*\\X.DAT"},  // wildcards only matter in the last part
      {"caf\xe9.pet", "C:\\GAME\\CAF\xe9.PET"},
      {"a\\\\b", "C:\\GAME\\A\\B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Built built = build(c.name);
    EXPECT_FALSE(built.stopped);
    EXPECT_EQ(built.path, c.path);
  }
}

TEST(FullPath, RefusesBadNames) {
  // A name of over eight characters is refused once a dot follows it, unlike the undotted one
  // above. From GAME, a second ".." would climb above the root.
  const char* refused[] = {
      "longfilename.dat",
      "a.b.c",
      "dog*.dat",
      ".dat",
      "dog?.pet",
      "..\\..\\x",
      "a+b.pet",
      "a,b.pet",
      "a;b",
      "a<b",
      "a=b",
      "a>b",
      "a[b",
      "a]b",
      "a|b",
      "a\"b",
      "...",
      "..x",
      "x\\.y\\z",
      "a\x01",
      "ab:c",
      "\\..\\x",
  };
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    EXPECT_EQ(build(name).stopped, 64);
  }
}

// A digit before the colon ends with the same status as a drive letter without a directory, not
// with the bad name's 64.
TEST(FullPath, ADriveWithoutCurrentDirectoryIsUnavailable) {
  EXPECT_EQ(build("d:spot.pet").stopped, 68);
  EXPECT_EQ(build("1:spot.pet").stopped, 68);
}

TEST(FullPath, LimitsThePathTo129Characters) {
  std::string directory(60, 'D');  // "C:\" and 60 characters, then a backslash: 64
  std::string parts;
  for (int i = 0; i < 7; ++i)
    parts += "AAAAAAAA\\";  // 63 more
  // 64 + 63 + 2 = 129 characters just fit; a third B makes 130.
  Built limit = build(parts + "BB", directory);
  EXPECT_FALSE(limit.stopped);
  EXPECT_EQ(limit.path.size(), 129u);
  EXPECT_EQ(build(parts + "BBB", directory).stopped, 64);
}

TEST(FullPath, AHostDirectoryCountsAsAtMost64Characters) {
  std::string longDirectory = "home\\" + std::string(200, 'd');
  std::string parts;
  for (int i = 0; i < 6; ++i)
    parts += "AAAAAAAA\\";
  // Counted: 3 + 64 + 1 + 54 + 7 = 129.
  Built limit = build(parts + "BBBBBBB", longDirectory);
  EXPECT_FALSE(limit.stopped);
  // The real path has 3 + 205 + 1 + 54 + 7 = 270 characters and comes back whole: the cap of 64
  // affects the count, not the text.
  EXPECT_EQ(limit.path, "C:\\" + longDirectory + "\\" + parts + "BBBBBBB");
  // One more B counts as 130. After the "..", only "home" is left, and the count is 3 + 4 + 1 + 54
  // + 8 = 70.
  EXPECT_EQ(build(parts + "BBBBBBBB", longDirectory).stopped, 64);
  // A ".." that climbs out of the long directory leaves less of it to count.
  EXPECT_EQ(build("..\\" + parts + "BBBBBBBB", longDirectory).path,
            "C:\\home\\" + parts + "BBBBBBBB");
}

}  // namespace
