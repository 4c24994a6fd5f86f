/*
 * Checks file lookup, counting, listing and the drive and directory queries against real files on
 * disk. A fixture fills a temporary directory before each test, and the tests reach it through
 * relative names, so they depend on the process's working directory. Each service returns its
 * answer and leaves an error number in the same DosFiles object, which must be read before the
 * next call replaces it. Permission cases run through a helper without privileges and use an
 * object of their own.
 */
#include "console/dos_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/temp_dir.h"

namespace {

using console::DosFiles;
using test_common::ReadFile;
using TempDir = test_common::TempCwd;
using test_common::WriteFile;

class DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory("Sub");
    std::filesystem::create_directory("dir.ol");  // a directory is never a match
    // Three names match *.OL. data.old has a longer extension, readme has none, and Sub/In.txt is
    // seen only through a pattern that names Sub.
    for (const char* name : {"a.ol", "B.OL", "study one.ol", "data.old", "readme", "Sub/In.txt"}) {
      WriteFile(name, "1\r\n");
    }
  }
  TempDir dir_;
  DosFiles dos_;
};

TEST_F(DosFilesTest, FileExistsAnswersAndErrors) {
  const struct {
    std::string name;
    int result;
    int error;
  } cases[] = {
      {"a.ol", -1, 0},
      {"A.OL", -1, 0},  // found without regard to case
      {"SUB/IN.TXT", -1, 0},
      {"missing.ol", 0, 0},
      {"Sub", 0, 0},  // a directory is not a file
      {"*.OL", -1, 0},
      {"*.XYZ", 0, 0},
      {"nodir/x.ol", 0, 76},
      {"nodir/*.ol", 0, 76},
      {"a.ol/x", 0, 76},
      {"", 0, 64},
      {std::string(256, 'x'), 0, 64},  // a part over the system's 255 bytes
      {std::string(255, 'x'), 0, 0},   // long, but a name
      {std::string(65, 'x') + ".OL", 0, 0},
      {std::string(4097, '/'), 0, 64},  // over 4,096 bytes
      {std::string("a.ol\0x", 6), 0, 64},
  };
  for (const auto& c : cases) {
    dos_.SetDosErrorNumber(99);  // every service starts from 0
    EXPECT_EQ(dos_.FileExists(c.name), c.result) << c.name;
    EXPECT_EQ(dos_.DosErrorNumber(), c.error) << c.name;
    EXPECT_EQ(dos_.DosFailed(), c.error != 0 ? -1 : 0) << c.name;
  }
}

TEST_F(DosFilesTest, CountFilesCountsRegularFilesOnly) {
  // "*.*" gives 5 because all the regular files at the top count and the two directories do not;
  // "*" gives 1 because only readme has no extension.
  const struct {
    const char* pattern;
    int count;
    int error;
  } cases[] = {
      {"*.OL", 3, 0}, {"*.ol", 3, 0},    {"*.*", 5, 0},     {"*", 1, 0},
      {"*.X", 0, 0},  {"SUB/*.*", 1, 0}, {"no/*.*", 0, 76}, {"", 0, 64},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dos_.CountFiles(c.pattern), c.count) << c.pattern;
    EXPECT_EQ(dos_.DosErrorNumber(), c.error) << c.pattern;
  }
}

TEST_F(DosFilesTest, ListFilesFillsElementsPaddedToTwelve) {
  std::vector<std::string> items(4, std::string(12, ' '));
  // Element 0 carries the pattern in and is left as it is; the names found go into the elements
  // from 1 on.
  items[0] = "*.OL";
  dos_.ListFiles(items);
  EXPECT_EQ(dos_.DosErrorNumber(), 0);
  EXPECT_EQ(items,
            (std::vector<std::string>{"*.OL", "a.ol        ", "B.OL        ", "study one.ol"}));
}

TEST_F(DosFilesTest, ListFilesStopsAtShortElementsOrTheArraysEnd) {
  // Three names match, but the element for the second holds 4 characters, fewer than 12. The
  // listing stops there with 83 and does not go on to the long enough element after it.
  std::vector<std::string> shortOne = {"*.OL", std::string(12, ' '), "tiny", std::string(12, ' ')};
  dos_.ListFiles(shortOne);
  EXPECT_EQ(dos_.DosErrorNumber(), 83);
  EXPECT_EQ(shortOne[1], "a.ol        ");
  EXPECT_EQ(shortOne[2], "tiny");
  EXPECT_EQ(shortOne[3], std::string(12, ' '));

  std::vector<std::string> tooFew = {"*.OL", std::string(12, ' ')};
  dos_.ListFiles(tooFew);
  EXPECT_EQ(dos_.DosErrorNumber(), 83);
  EXPECT_EQ(tooFew[1], "a.ol        ");
}

TEST_F(DosFilesTest, LongNamesAreListedWhole) {
  WriteFile("a rather long name.ol", "");
  // Four files match now, so four elements follow the pattern. The long name has 21 characters and
  // replaces its 12-character element uncut.
  std::vector<std::string> items(5, std::string(12, ' '));
  items[0] = "*.ol";
  dos_.ListFiles(items);
  EXPECT_EQ(items[1], "a rather long name.ol");
  EXPECT_EQ(dos_.FileExists("A RATHER LONG NAME.OL"), -1);
}

TEST_F(DosFilesTest, DriveAndDirectory) {
  EXPECT_EQ(dos_.CurrentDrive(), 'C');
  EXPECT_EQ(dos_.CurrentDirectory(""), dir_.str());
  EXPECT_EQ(dos_.CurrentDirectory("c"), dir_.str());
  EXPECT_EQ(dos_.DosErrorNumber(), 0);
  EXPECT_EQ(dos_.CurrentDirectory("D"), "");
  EXPECT_EQ(dos_.DosErrorNumber(), 77);
  std::filesystem::current_path("/");
  EXPECT_EQ(dos_.CurrentDirectory("C"), "/");
  std::filesystem::current_path(dir_.str());
  EXPECT_GE(dos_.DosVersion(), 300);
}

TEST_F(DosFilesTest, CurrentDirectoryThatWasRemovedFails) {
  std::filesystem::create_directory("gone");
  std::filesystem::current_path("gone");
  // The process still stands in the directory when it is removed, so the system can no longer name
  // it.
  std::filesystem::remove(dir_.str() + "/gone");
  EXPECT_EQ(dos_.CurrentDirectory(""), "");
  EXPECT_EQ(dos_.DosErrorNumber(), 76);
  std::filesystem::current_path(dir_.str());
}

TEST_F(DosFilesTest, UnreadableDirectoryIsAccessDenied) {
  std::filesystem::create_directory("locked");
  WriteFile("locked/x.ol", "");
  chmod("locked", 0);
  // Root passes over permission bits, so the call runs unprivileged. 200 marks a call that did not
  // return 0, and cannot be mistaken for the 75 expected.
  int counted = test_common::RunUnprivileged([] {
    DosFiles dos;
    return dos.CountFiles("locked/*.OL") == 0 ? dos.DosErrorNumber() : 200;
  });
  EXPECT_EQ(counted, 75);
  int exists = test_common::RunUnprivileged([] {
    DosFiles dos;
    return dos.FileExists("locked/x.ol") == 0 ? dos.DosErrorNumber() : 200;
  });
  EXPECT_EQ(exists, 75);
}

}  // namespace
