// DOS paths resolved on real host folders, and the host's file services.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/posix/files/path_resolution.h"
#include "platform/seam/services.h"
#include "platform/shared/names/dos_paths.h"
#include "support/host_folder.h"

namespace {

// The cut is eight characters of name and three of extension, in capitals. A name without a dot
// runs on into its extension: "longfilename" becomes LONGFILE and NAM, and "Long Folder Name"
// takes "der" from its ninth character on. Of several dots the first splits the name and the next
// ends the extension, so "a.b.c" is A.B. An empty form, as for ".hidden", means that the name has
// none.
TEST(ShortForm, CutsHostNamesAsDosWould) {
  const std::pair<const char*, const char*> cases[] = {
      {"longfilename", "LONGFILE.NAM"},
      {"my-pet-dalmatian.dog", "MY-PET-D.DOG"},
      {"short.txt", "SHORT.TXT"},
      {"x.abcd", "X.ABC"},
      {"a.b.c", "A.B"},
      {"abc.", "ABC"},
      {".hidden", ""},
      {"Long Folder Name", "LONG FOL.DER"},
  };
  for (auto [name, form] : cases)
    EXPECT_EQ(platform::posix::shortFormOf(name), form) << name;
}

// The forms come back in the order of the entries, but numbers go out in byte order of the names:
// "Spot the Dog (1).pet" gets ~1 though it is listed after "(2)". A number that a real entry
// already uses is passed over, and 2 is given out in no case here, so the next after ~1 is ~3.
// Characters such as '[' and '+' become '_'. An empty string marks an entry that gets no numbered
// form, such as one that its plain short form reaches alone.
TEST(NumberedForm, GoesToEachEntryItsPlainShortFormDoesNotReach) {
  using Names = std::vector<std::string>;
  // (a folder's entries, the numbered form of each)
  const std::pair<Names, Names> cases[] = {
      {{"Spot the Dog (2).pet", "Spot the Dog (1).pet", "short.txt"},
       {"SPOT T~3.PET", "SPOT T~1.PET", ""}},
      {{"my-pet-dalmatian.dog", "MY-PET-D.DOG"}, {"MY-PET~1.DOG", ""}},
      {{"Spot the Dog (1).pet", "Spot the Dog (2).pet", "spot t~1.pet"},
       {"SPOT T~3.PET", "SPOT T~4.PET", ""}},
      {{"Long Folder Name", "Long Folder Names", "Longer"}, {"LONG F~1.DER", "LONG F~3.DER", ""}},
      {{"alone-in-its-folder.dog"}, {""}},
      {{"Spot [copy].pet", "a+b.pet", "A_B~1.PET"}, {"SPOT _~1.PET", "A_B~3.PET", ""}},
      {{".hidden-one", ".hidden-two"}, {"", ""}},
  };
  for (const auto& [entries, forms] : cases)
    EXPECT_EQ(platform::names::numberedForms(entries), forms) << entries[0];
  // All thirty names share the plain form PROGRAMS.FOL, more than single digits can number on one
  // stem.
  Names many;
  for (int i = 0; i < 30; ++i)
    many.push_back("programsfolder" + std::to_string(i));
  Names numbered = platform::names::numberedForms(many);
  EXPECT_EQ(numbered[0], "PROGRA~1.FOL");
  // A set drops duplicates, so it is as large as the list only if no two forms are equal.
  EXPECT_EQ(std::set<std::string>(numbered.begin(), numbered.end()).size(), many.size());
}

// Both names cut to SPOT THE.PET, so that plain form reaches neither, even for reading. By byte
// order "(1)" holds ~1 and "(2)" holds ~3. The second argument of resolveDosPath decides whether
// the last part may be matched by a short or numbered form: with true ~3 finds the file, with
// false the same name counts as missing.
TEST_F(HostFolder, ANumberedFormIsReadButNeverWritten) {
  make("Spot the Dog (1).pet");
  make("Spot the Dog (2).pet");
  auto read = platform::names::resolveDosPath(dos("SPOT T~3.PET"), true);
  EXPECT_EQ(read.status, platform::names::Resolution::Found);
  EXPECT_EQ(read.path, host("Spot the Dog (2).pet"));
  EXPECT_EQ(platform::names::resolveDosPath(dos("SPOT T~3.PET"), false).status,
            platform::names::Resolution::MissingLast);
  EXPECT_EQ(platform::names::resolveDosPath(dos("SPOT THE.PET"), true).status,
            platform::names::Resolution::MissingLast);
}

TEST_F(HostFolder, CaseDoesNotMatter) {
  make("Spot.Pet");
  auto resolved = platform::names::resolveDosPath(dos("SPOT.PET"), false);
  EXPECT_EQ(resolved.status, platform::names::Resolution::Found);
  EXPECT_EQ(resolved.path, host("Spot.Pet"));
}

// This needs a host file system that tells case apart, since otherwise the three names would be
// one file. 'S' (0x53) sorts before 's' (0x73), so with no exact match SPOT.PET goes to
// "Spot.pet", though "spot.pet" was made first. Once an exact spelling exists it wins over the
// byte order.
TEST_F(HostFolder, ExactSpellingFirstThenFirstInByteOrder) {
  make("spot.pet");
  make("Spot.pet");
  EXPECT_EQ(platform::names::resolveDosPath(dos("SPOT.PET"), false).path, host("Spot.pet"));
  make("SPOT.PET");
  EXPECT_EQ(platform::names::resolveDosPath(dos("SPOT.PET"), false).path, host("SPOT.PET"));
  EXPECT_EQ(platform::names::resolveDosPath(dos("spot.pet"), false).path, host("spot.pet"));
}

TEST_F(HostFolder, ShortFormsReachLongNamesForReadingOnly) {
  make("my-pet-dalmatian.dog");
  auto read = platform::names::resolveDosPath(dos("MY-PET-D.DOG"), true);
  EXPECT_EQ(read.status, platform::names::Resolution::Found);
  EXPECT_EQ(read.path, host("my-pet-dalmatian.dog"));
  // A file that may be created never goes to a long name by its short form.
  auto write = platform::names::resolveDosPath(dos("MY-PET-D.DOG"), false);
  EXPECT_EQ(write.status, platform::names::Resolution::MissingLast);
  // A path comes back even with nothing found: the folder with the name as DOS spells it, which is
  // where a new file goes.
  EXPECT_EQ(write.path, host("MY-PET-D.DOG"));
}

// Both names cut to LONGFILE.NAM. Taking either one would be a guess, so the result is as if no
// file were there.
TEST_F(HostFolder, AShortFormThatFitsSeveralFitsNone) {
  make("longfilename1");
  make("longfilename2");
  EXPECT_EQ(platform::names::resolveDosPath(dos("LONGFILE.NAM"), true).status,
            platform::names::Resolution::MissingLast);
}

// The false argument limits only the last part: a folder on the way is still found by its short
// form, while "pic.dat" matches PIC.DAT by case alone.
TEST_F(HostFolder, FoldersResolveByShortFormToo) {
  folder("Long Folder Name");
  make("Long Folder Name/pic.dat");
  auto resolved = platform::names::resolveDosPath(dos("LONG FOL.DER\\PIC.DAT"), false);
  EXPECT_EQ(resolved.status, platform::names::Resolution::Found);
  EXPECT_EQ(resolved.path, host("Long Folder Name/pic.dat"));
}

// A folder part is missing both when nothing has its name and when the name belongs to a plain
// file, as with FILE\X. Only a missing last part gives MissingLast, which leaves a caller free to
// create it.
TEST_F(HostFolder, MissingPartsAndDrives) {
  make("file");
  EXPECT_EQ(platform::names::resolveDosPath(dos("NONE\\X"), true).status,
            platform::names::Resolution::MissingDirectory);
  EXPECT_EQ(platform::names::resolveDosPath(dos("FILE\\X"), true).status,
            platform::names::Resolution::MissingDirectory);
  EXPECT_EQ(platform::names::resolveDosPath(dos("X"), true).status,
            platform::names::Resolution::MissingLast);
  EXPECT_EQ(platform::names::resolveDosPath("D:\\X", true).status,
            platform::names::Resolution::NoSuchDrive);
}

// DOS's own create call empties an existing file; here its bytes must stay.
TEST_F(HostFolder, CreateNeverTruncatesAndUsesTheDosSpelling) {
  make("KEEP.BMP", "old bytes");
  platform::Result created = platform::createFile(dos("KEEP.BMP").c_str());
  ASSERT_TRUE(platform::succeeded(created));
  EXPECT_TRUE(platform::succeeded(platform::closeFile(created.value)));
  EXPECT_EQ(read("KEEP.BMP"), "old bytes");

  created = platform::createFile(dos("NEW.BMP").c_str());
  ASSERT_TRUE(platform::succeeded(created));
  EXPECT_TRUE(platform::succeeded(platform::closeFile(created.value)));
  struct stat st;
  EXPECT_EQ(stat(host("NEW.BMP").c_str(), &st), 0);

  // Creating makes no folders on the way.
  EXPECT_EQ(platform::createFile(dos("NONE\\NEW.BMP").c_str()).error, platform::dosPathNotFound);
}

// The kinds of refusal stay apart: a folder is access denied, a missing file and a missing folder
// have their own DOS error codes, and a drive that does not exist is told through the result's
// failure and its kind.
TEST_F(HostFolder, OpenRefusals) {
  folder("DIR.PET");
  // The host's own open takes a folder for reading, so the read-only case holds only if the file
  // service looks for folders itself.
  for (uint8_t access :
       {platform::accessReadWrite, platform::accessWriteOnly, platform::accessReadOnly}) {
    EXPECT_EQ(platform::openFile(dos("DIR.PET").c_str(), access, platform::OpenIntent::ReadExisting)
                  .error,
              platform::dosAccessDenied);
  }
  // MayCreate does not make the file: opening a missing one still fails, and creating is left to
  // createFile.
  EXPECT_EQ(platform::openFile(dos("NONE.PET").c_str(), 2, platform::OpenIntent::MayCreate).error,
            platform::dosFileNotFound);
  EXPECT_EQ(platform::openFile(dos("NONE\\X").c_str(), 2, platform::OpenIntent::MayCreate).error,
            platform::dosPathNotFound);
  platform::Result other = platform::openFile("D:\\X", 2, platform::OpenIntent::MayCreate);
  EXPECT_TRUE(other.failure.happened);
  EXPECT_EQ(other.failure.kind, platform::FailureKind::UnknownUnit);
}

TEST_F(HostFolder, AFifoIsADeviceOpenedForReadingOnly) {
  ASSERT_EQ(mkfifo(host("PIPE.DAT").c_str(), 0644), 0);
  // The test holds both ends of the pipe open without blocking. Without a writer, the read-only
  // open below would wait for one.
  int writer = open(host("PIPE.DAT").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  platform::Result opened =
      platform::openFile(dos("PIPE.DAT").c_str(), 2, platform::OpenIntent::ReadExisting);
  ASSERT_TRUE(platform::succeeded(opened));
  // Read-write (2) was asked for, but a device is opened read-only. The handle's value is also the
  // host's file descriptor, which lets fcntl look at it.
  EXPECT_EQ(fcntl(opened.value, F_GETFL) & O_ACCMODE, O_RDONLY);
  EXPECT_TRUE(platform::deviceInformation(opened.value).value & platform::deviceIsCharacter);
  ASSERT_EQ(write(writer, "ab", 2), 2);
  uint8_t byte = 0;
  EXPECT_EQ(platform::readFile(opened.value, &byte, 1).value, 1);
  EXPECT_EQ(byte, 'a');
  // A device gives what it has: a read of more ends with the bytes at hand.
  // Made non-blocking here, so that a read that waited for more fails at once.
  ASSERT_EQ(write(writer, "cde", 3), 3);
  ASSERT_EQ(fcntl(opened.value, F_SETFL, fcntl(opened.value, F_GETFL) | O_NONBLOCK), 0);
  uint8_t bytes[8] = {};
  platform::Result rest = platform::readFile(opened.value, bytes, sizeof bytes);
  EXPECT_TRUE(platform::succeeded(rest));
  // The 'b' left from the first write and the new "cde" make four bytes of the eight asked for.
  EXPECT_EQ(rest.value, 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 4), "bcde");
  EXPECT_TRUE(platform::succeeded(platform::closeFile(opened.value)));
  close(writer);
}

TEST_F(HostFolder, WritesAndTheCut) {
  make("OUT.BMP", "0123456789");
  platform::Result opened =
      platform::openFile(dos("OUT.BMP").c_str(), 2, platform::OpenIntent::MayCreate);
  ASSERT_TRUE(platform::succeeded(opened));
  EXPECT_EQ(platform::deviceInformation(opened.value).value & platform::deviceIsCharacter, 0);
  EXPECT_TRUE(platform::succeeded(platform::movePointer(opened.value, 0)));
  EXPECT_EQ(platform::writeFile(opened.value, reinterpret_cast<const uint8_t*>("ab"), 2).value, 2);
  EXPECT_EQ(read("OUT.BMP"), "ab23456789");
  // A write of no bytes cuts the file at the file pointer, as in DOS. The pointer stands at 2
  // after "ab", so "23456789" goes; the null pointer is fine because no byte is read from it.
  EXPECT_TRUE(platform::succeeded(platform::writeFile(opened.value, nullptr, 0)));
  EXPECT_EQ(read("OUT.BMP"), "ab");
  EXPECT_TRUE(platform::succeeded(platform::closeFile(opened.value)));
}

// The paths lead to the host's /dev/full and /dev/null, in either case of letters. Each write to
// /dev/full fails for lack of space, which must come back as DOS reports a full disk: success with
// fewer bytes written than asked. A read of /dev/null is at the end at once and gives 0 bytes.
TEST(HostDevices, FullAndNull) {
  platform::Result full = platform::openFile("C:\\dev\\full", 2, platform::OpenIntent::MayCreate);
  ASSERT_TRUE(platform::succeeded(full));
  EXPECT_TRUE(platform::deviceInformation(full.value).value & platform::deviceIsCharacter);
  platform::Result written =
      platform::writeFile(full.value, reinterpret_cast<const uint8_t*>("x"), 1);
  EXPECT_TRUE(platform::succeeded(written));
  EXPECT_EQ(written.value, 0);  // a short write
  EXPECT_TRUE(platform::succeeded(platform::closeFile(full.value)));

  platform::Result null =
      platform::openFile("C:\\DEV\\NULL", 2, platform::OpenIntent::ReadExisting);
  ASSERT_TRUE(platform::succeeded(null));
  uint8_t byte;
  EXPECT_EQ(platform::readFile(null.value, &byte, 1).value, 0);
  EXPECT_TRUE(platform::succeeded(platform::closeFile(null.value)));
}

TEST(HostDirectory, CurrentDirectoryInDosForm) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The DOS form has neither a drive nor a leading backslash, so the first slash is dropped:
  // "/home/x" is expected as "home\x".
  std::string expected = std::string(cwd).substr(1);
  for (char& c : expected) {
    if (c == '/') c = '\\';
  }
  char dosForm[4097];
  // Drives count from 1 here, so 3 is C and 4, which must fail, is D. currentDrive below counts
  // from 0, where C is 2.
  ASSERT_TRUE(platform::succeeded(platform::currentDirectory(3, dosForm, sizeof dosForm)));
  EXPECT_EQ(dosForm, expected);
  EXPECT_FALSE(platform::succeeded(platform::currentDirectory(4, dosForm, sizeof dosForm)));
  EXPECT_EQ(platform::currentDrive(), 2);
}

// A hard link gives one file two names, so comparing paths would miss it. The second name is
// resolved as a DOS path, whatever its case, and a name with no file behind it is simply not the
// same file.
TEST_F(HostFolder, SameFileByIdentity) {
  make("A.PET", "x");
  ASSERT_EQ(link(host("A.PET").c_str(), host("B.BMP").c_str()), 0);
  platform::Result opened =
      platform::openFile(dos("A.PET").c_str(), 0, platform::OpenIntent::ReadExisting);
  ASSERT_TRUE(platform::succeeded(opened));
  EXPECT_TRUE(platform::sameFile(opened.value, dos("b.bmp").c_str()));
  EXPECT_FALSE(platform::sameFile(opened.value, dos("C.BMP").c_str()));
  EXPECT_TRUE(platform::succeeded(platform::closeFile(opened.value)));
}

// B.BMP is a symbolic link, which opening follows to A.PET. C.BMP holds the same single byte, so
// only the file's identity, not its contents, can tell it from A.PET.
TEST_F(HostFolder, SameOpenFileByIdentity) {
  make("A.PET", "x");
  make("C.BMP", "x");
  ASSERT_EQ(symlink("A.PET", host("B.BMP").c_str()), 0);
  auto open = [&](const char* name) {
    platform::Result opened =
        platform::openFile(dos(name).c_str(), 0, platform::OpenIntent::ReadExisting);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda must
    // return the handle.
    EXPECT_TRUE(platform::succeeded(opened)) << name;
    return opened.value;
  };
  uint16_t a = open("A.PET"), b = open("B.BMP"), c = open("C.BMP");
  EXPECT_TRUE(platform::sameOpenFile(a, b));
  EXPECT_FALSE(platform::sameOpenFile(a, c));
  for (uint16_t handle : {a, b, c})
    EXPECT_TRUE(platform::succeeded(platform::closeFile(handle)));
}

}  // namespace
