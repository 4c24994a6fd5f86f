// The copies of old contents that in-place saves killed part-way leave: only a finished copy of
// the same file by a process that no longer runs is offered; unfinished ones are removed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "console/dos_files.h"

namespace {

namespace fs = std::filesystem;
using test_common::TempDir;

TEST(InterruptedSave, CopiesOfOtherFilesAndOfRunningProgramsAreNotOffered) {
  TempDir dir("killed");
  const std::string path = dir.File("data.OL");
  test_common::WriteFile(path, "now");
  fs::create_hard_link(path, dir.File("link.OL"));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  const std::string ino = std::to_string(st.st_ino) + "d" + std::to_string(st.st_dev);
  const auto copy = [&](const std::string& name) { test_common::WriteFile(dir.File(name), "old"); };
  copy("data.OL.ostrelan-" + std::to_string(getpid()) + "-i" + ino + ".old");  // running
  copy("data.OL.ostrelan-" + std::to_string(dead) + "-i1" + ino + ".old");     // another file
  copy("data.OL.ostrelan-" + std::to_string(dead) + "-i" + ino + ".part");     // unfinished
  EXPECT_EQ(console::FindInterruptedSaves(path), std::vector<std::string>{});
  const std::string left = "data.OL.ostrelan-" + std::to_string(dead) + "-i" + ino + "-2.old";
  copy(left);
  EXPECT_EQ(console::FindInterruptedSaves(path), std::vector<std::string>{dir.File(left)});
  EXPECT_EQ(console::FindInterruptedSaves(dir.File("link.OL")),
            std::vector<std::string>{dir.File(left)})
      << "the same file by its other name";
  // A save removes the unfinished copy of the dead process, and keeps the finished one.
  EXPECT_EQ(console::WriteFileSafely(path, "new"), 0);
  EXPECT_FALSE(
      fs::exists(dir.File("data.OL.ostrelan-" + std::to_string(dead) + "-i" + ino + ".part")));
  EXPECT_TRUE(fs::exists(dir.File(left)));
  console::DiscardInterruptedSaves({dir.File(left)});
  EXPECT_FALSE(fs::exists(dir.File(left)));
}

}  // namespace
