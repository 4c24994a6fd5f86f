/*
 * Checks DosFiles::CopyFile on files in a temporary directory that is the current one during each
 * test. CopyFile returns the stage it reached: 0 for the buffer, 1 for the source, 2 for the
 * destination. A finished copy also gives 2, so only DosErrorNumber, 0 or an error, tells success
 * from failure. Checks that need fewer rights or a size limit can run in a child process, which
 * leaves the test program unchanged.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>

#include "common/temp_dir.h"
#include "console/dos_files.h"

namespace {

// A path of n bytes whose parts are all within the system's 255.
std::string LongPath(std::size_t n) {
  std::string path;
  while (path.size() < n) path += std::string(200, 'p') + "/";
  // For 4097 bytes the loop makes 21 parts of 201 bytes, and the cut leaves 20 whole parts (4020)
  // and 77 bytes, so only the total length is too great.
  return path.substr(0, n);
}

using console::DosFiles;
using test_common::ReadFile;
using TempDir = test_common::TempCwd;
using test_common::WriteFile;

std::string Blanks(std::size_t n) {
  return std::string(n, ' ');
}

TEST(CopyFile, CopiesInChunksAndKeepsTheTime) {
  TempDir dir;
  std::string bytes;
  // This makes 30 + 360 + 4500 = 4890 bytes: four buffers of 1024 and a last, partly filled one of
  // 794.
  for (int i = 0; i < 1000; ++i) bytes += std::to_string(i) + "\r\n";  // several buffers' worth
  WriteFile("data.ol", bytes);
  WriteFile("data.ol~", "an older and much longer backup that must be replaced entirely");
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  // The time is set after writing, which would change it, and lies far enough back not to be
  // mistaken for the time of the copy.
  utimensat(AT_FDCWD, "data.ol", old, 0);
  int discarded = 0;
  DosFiles dos([&] { ++discarded; });
  std::string buffer = Blanks(1024);
  EXPECT_EQ(dos.CopyFile("DATA.OL", "data.ol~", buffer), 2);
  EXPECT_EQ(dos.DosErrorNumber(), 0);
  EXPECT_EQ(ReadFile("data.ol~"), bytes);
  EXPECT_EQ(discarded, 1);
  struct stat st;
  stat("data.ol~", &st);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
}

TEST(CopyFile, FailuresGiveStageAndError) {
  TempDir dir;
  WriteFile("src.ol", "1\r\n");
  WriteFile("ro.ol", "keep");
  // Root is not given up in this test, so the refusal is expected even for root, whom the system
  // would let write.
  chmod("ro.ol", 0444);
  std::filesystem::create_directory("sub");
  const struct {
    const char* name;
    std::string source, destination;
    std::size_t buffer;
    int stage, error;
  } cases[] = {
      {"buffer of 64", "src.ol", "dst.ol", 64, 0, 83},
      {"missing source", "none.ol", "dst.ol", 1024, 1, 53},
      {"source directory missing", "no/src.ol", "dst.ol", 1024, 1, 76},
      {"source is a directory", "sub", "dst.ol", 1024, 1, 75},
      {"empty source name", "", "dst.ol", 1024, 1, 64},
      {"read-only destination", "src.ol", "ro.ol", 1024, 2, 87},
      {"destination directory missing", "src.ol", "no/dst.ol", 1024, 2, 76},
      {"destination is a directory", "src.ol", "sub", 1024, 2, 75},
      {"onto itself", "src.ol", "SRC.OL", 1024, 2, 82},
      {"destination name part over 255 bytes", "src.ol", std::string(256, 'd'), 1024, 2, 64},
      {"destination path over 4,096 bytes", "src.ol", LongPath(4097), 1024, 2, 64},
  };
  for (const auto& c : cases) {
    // A new object for each case keeps an earlier error number from passing for this one.
    DosFiles dos;
    std::string buffer = Blanks(c.buffer);
    EXPECT_EQ(dos.CopyFile(c.source, c.destination, buffer), c.stage) << c.name;
    EXPECT_EQ(dos.DosErrorNumber(), c.error) << c.name;
  }
  EXPECT_EQ(ReadFile("ro.ol"), "keep");
  // Copying a file onto itself must be refused before the destination is emptied, or the source
  // would be lost here.
  EXPECT_EQ(ReadFile("src.ol"), "1\r\n");
  EXPECT_FALSE(std::filesystem::exists("dst.ol"));
}

TEST(CopyFile, PermissionRefusalsWithoutRoot) {
  TempDir dir;
  WriteFile("src.ol", "1\r\n");
  WriteFile("theirs.ol", "keep");  // root's file, not writable by others
  chmod("theirs.ol", 0644);
  std::filesystem::create_directory("closed");
  chmod("closed", 0755);
  auto copyTo = [](const char* destination) {
    return test_common::RunUnprivileged([destination] {
      DosFiles dos;
      std::string buffer(1024, ' ');
      // Only one small number comes back from a child, so a wrong stage is reported as 200, which
      // neither expected error equals.
      return dos.CopyFile("src.ol", destination, buffer) == 2 ? dos.DosErrorNumber() : 200;
    });
  };
  EXPECT_EQ(copyTo("theirs.ol"), 87);
  EXPECT_EQ(copyTo("closed/new.ol"), 75);
  EXPECT_EQ(ReadFile("theirs.ol"), "keep");
}

TEST(CopyFile, FullDiskGivesDiskFullAndLeavesTheDevice) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  WriteFile("src.ol", std::string(5000, 'x'));
  DosFiles dos;
  std::string buffer = Blanks(1024);
  EXPECT_EQ(dos.CopyFile("src.ol", "/dev/full", buffer), 2);
  EXPECT_EQ(dos.DosErrorNumber(), 61);
  EXPECT_TRUE(std::filesystem::exists("/dev/full"));  // only unfinished files are deleted
}

TEST(CopyFile, CopyCutShortIsDeleted) {
  TempDir dir;
  WriteFile("src.ol", std::string(5000, 'x'));
  // A file size limit stands in for a disk that fills up during the copy.
  int error = test_common::RunInChild(
      [] {
        // By default this signal would kill the child at the limit; when it is ignored, the write
        // fails and CopyFile can clean up.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit = {2000, 2000};
        setrlimit(RLIMIT_FSIZE, &limit);
        DosFiles dos;
        std::string buffer(1024, ' ');
        dos.CopyFile("src.ol", "dst.ol", buffer);
        return dos.DosErrorNumber();
      },
      false);
  EXPECT_EQ(error, 61);
  EXPECT_FALSE(std::filesystem::exists("dst.ol"));
}

}  // namespace
