// In-place saves killed at random points, 100 times each (a few seconds: labelled slow): afterwards
// the file holds its old contents or its new ones, or a copy of the old ones is found to be
// offered, and restoring it gives the old file back; never a file torn between the two without a
// copy. A save that completes leaves no copy.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/temp_dir.h"
#include "console/dos_files.h"

namespace {

namespace fs = std::filesystem;
using test_common::ReadFile;
using test_common::RunUnprivileged;
using test_common::TempDir;

constexpr std::size_t kSize = 1 << 20;  // 1 MiB: a save takes long enough to be hit part-way
constexpr int kKills = 100;

std::string Contents(char c) {
  std::string text(kSize, c);
  for (std::size_t i = 0; i < kSize; i += 4096) text[i] = '\n';
  return text;
}

// Saves the new contents in a child, in pieces of 4 KiB (as the data file's writer hands them
// over), and kills it after the given time. Returns when the child is gone.
void KillASave(const std::string& path, const std::string& contents,
               std::chrono::microseconds after) {
  const pid_t pid = fork();
  if (pid == 0) {
    console::WriteFileSafely(path, [&](const console::ByteSink& sink) {
      for (std::size_t i = 0; i < contents.size(); i += 4096)
        if (!sink(std::string_view(contents).substr(i, 4096))) return;
    });
    _exit(0);
  }
  std::this_thread::sleep_for(after);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

struct Tally {
  int oldFile = 0, newFile = 0, offered = 0;
};

// One kill and what it left: a failure message, or empty when it is one of the allowed states.
// The file is put back to its old contents for the next round.
std::string KillAndJudge(const std::string& path, std::chrono::microseconds after, Tally& tally) {
  static const std::string oldText = Contents('o'), newText = Contents('n');
  KillASave(path, newText, after);
  const std::vector<std::string> copies = console::FindInterruptedSaves(path);
  const std::string now = ReadFile(path);
  if (!copies.empty()) {
    if (ReadFile(copies.front()) != oldText) return "the copy does not hold the old contents";
    if (console::RestoreInterruptedSave(path, copies.front()) != 0) return "restore failed";
    if (ReadFile(path) != oldText) return "restored, but not to the old contents";
    if (!console::FindInterruptedSaves(path).empty()) return "a copy left after restoring";
    ++tally.offered;
  } else if (now == oldText) {
    ++tally.oldFile;
  } else if (now == newText) {
    ++tally.newFile;
  } else {
    return "a torn file of " + std::to_string(now.size()) + " bytes and no copy";
  }
  if (ReadFile(path) != oldText) {
    if (console::WriteFileSafely(path, oldText) != 0) return "could not put the old one back";
  }
  return {};
}

// Measures a whole save, so that the kills spread over its length (and a little beyond).
std::chrono::microseconds SaveTime(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(console::WriteFileSafely(path, Contents('n')), 0);
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  EXPECT_EQ(console::WriteFileSafely(path, Contents('o')), 0);
  return std::max(took, std::chrono::microseconds(200));
}

std::string RunKills(const std::string& path, Tally& tally) {
  const auto span = SaveTime(path) * 5 / 4;
  std::mt19937 random(12345);
  std::uniform_int_distribution<long> at(0, span.count());
  for (int i = 0; i < kKills; ++i) {
    const std::string why = KillAndJudge(path, std::chrono::microseconds(at(random)), tally);
    if (!why.empty()) return "kill " + std::to_string(i) + ": " + why;
  }
  return {};
}

// No copy of old contents, finished or not, anywhere a save puts one.
std::vector<std::string> CopiesIn(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.find(".ostrelan-") != std::string::npos) found.push_back(name);
  }
  return found;
}

TEST(InterruptedSave, AFileWithSeveralNamesIsOldNewOrOffered) {
  TempDir dir("killed");
  const std::string path = dir.File("data.OL");
  test_common::WriteFile(path, Contents('o'));
  fs::create_hard_link(path, dir.File("other name.OL"));
  Tally tally;
  EXPECT_EQ(RunKills(path, tally), "");
  EXPECT_EQ(tally.oldFile + tally.newFile + tally.offered, kKills);
  EXPECT_GT(tally.offered, 0) << "no kill fell inside the write";
  std::printf("kills: %d old file, %d new file, %d offered the old one back\n", tally.oldFile,
              tally.newFile, tally.offered);
  EXPECT_EQ(ReadFile(dir.File("other name.OL")), ReadFile(path)) << "still one file";
  // A save that completes leaves no copy behind, finished or not.
  EXPECT_EQ(console::WriteFileSafely(path, "new"), 0);
  EXPECT_EQ(CopiesIn(dir.str()), std::vector<std::string>{});
  EXPECT_EQ(ReadFile(dir.File("other name.OL")), "new");
}

TEST(InterruptedSave, AFileInADirectoryThatMayNotBeWrittenIsOldNewOrOffered) {
  TempDir dir("killed"), tmp("killed-tmp");
  const std::string path = dir.File("data.OL");
  test_common::WriteFile(path, Contents('o'));
  chmod(path.c_str(), 0666);
  chmod(tmp.str().c_str(), 0777);
  chmod(dir.str().c_str(), 0555);  // the copies go to TMPDIR
  const int status = RunUnprivileged([&] {
    setenv("TMPDIR", tmp.str().c_str(), 1);
    Tally tally;
    const std::string why = RunKills(path, tally);
    if (!why.empty()) {
      std::fprintf(stderr, "%s\n", why.c_str());
      return 1;
    }
    if (tally.offered == 0) return 2;
    if (console::WriteFileSafely(path, "new") != 0) return 3;
    if (!CopiesIn(tmp.str()).empty() || !CopiesIn(dir.str()).empty()) return 4;
    return ReadFile(path) == "new" ? 0 : 5;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
