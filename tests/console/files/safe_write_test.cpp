// WriteFileSafely: replacing by rename, the cases written in place, refusals, faults part-way
// and the removal of temporary files that saves of dead processes left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "console/dos_files.h"

namespace {

namespace fs = std::filesystem;
using console::WriteErrorMessage;
using console::WriteFileSafely;
using test_common::ReadFile;
using test_common::RunInChild;
using test_common::RunUnprivileged;
using test_common::TempDir;
using test_common::WriteFile;

// Uses lstat, so a symbolic link is described itself and not the file it names. If the call fails,
// the test is marked failed and a zeroed structure comes back.
struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

// The pid of a process that has ended (and been waited for).
pid_t DeadPid() {
  // The child leaves by _exit so that it runs none of the test program's exit handlers. The wait
  // matters as well: until it is reaped, an ended child keeps its pid and still looks present to
  // others.
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// Builds the hidden name a save uses for its new contents: a dot, the file's name, the pid of the
// saving process and a counter.
std::string TemporaryName(const std::string& file, pid_t pid, int n = 0) {
  return "." + file + ".ostrelan-" + std::to_string(pid) + "-" + std::to_string(n) + ".tmp";
}

TEST(SafeWrite, NewFileHasTheUsualPermissionsAndNothingElseIsLeft) {
  TempDir dir("write");
  // The umask belongs to the whole process, so it is fixed for this save and put back at once.
  // With 022, the usual 0666 becomes the 0644 expected below.
  const mode_t old = umask(022);
  EXPECT_EQ(WriteFileSafely(dir.File("new.ol"), "contents"), 0);
  umask(old);
  EXPECT_EQ(ReadFile(dir.File("new.ol")), "contents");
  EXPECT_EQ(StatOf(dir.File("new.ol")).st_mode & 07777, 0644u);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"new.ol"});
}

TEST(SafeWrite, ReplacedFileKeepsItsPermissionsAndANameInOtherCaseIsAnotherFile) {
  TempDir dir("write");
  WriteFile(dir.File("b.ol"), "old contents, longer than the new");
  // 0640 differs from the 0644 a new file would get under the common umask, so finding it after
  // the save shows that the mode was carried over.
  chmod(dir.File("b.ol").c_str(), 0640);
  EXPECT_EQ(WriteFileSafely(dir.File("b.ol"), "new"), 0);
  EXPECT_EQ(ReadFile(dir.File("b.ol")), "new");
  EXPECT_EQ(StatOf(dir.File("b.ol")).st_mode & 07777, 0640u);
  // Saving uses the spelling typed: B.OL is a file of its own, b.ol stays as it was.
  EXPECT_EQ(WriteFileSafely(dir.File("B.OL"), "other"), 0);
  EXPECT_EQ(ReadFile(dir.File("b.ol")), "new");
  EXPECT_EQ(ReadFile(dir.File("B.OL")), "other");
  // A directory on the way is still found without regard to case.
  dir.Sub("Sub");
  // Only the directory part is matched without regard to case; the last part is used as typed.
  EXPECT_EQ(WriteFileSafely(dir.File("SUB/c.ol"), "c"), 0);
  EXPECT_EQ(ReadFile(dir.File("Sub/c.ol")), "c");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"B.OL", "Sub", "b.ol"}));
}

TEST(SafeWrite, SymbolicLinkIsSavedToTheFileItNames) {
  TempDir dir("write");
  dir.Sub("sub");
  WriteFile(dir.File("real.ol"), "old");
  fs::create_symlink("../real.ol", dir.File("sub/link.ol"));  // relative to the link's directory
  EXPECT_EQ(WriteFileSafely(dir.File("sub/link.ol"), "new"), 0);
  // Renaming over the name given would have put a regular file in the link's place, so the link
  // must still be one.
  EXPECT_TRUE(fs::is_symlink(dir.File("sub/link.ol")));
  EXPECT_EQ(ReadFile(dir.File("real.ol")), "new");
  // A link to a file not there yet creates that file.
  fs::create_symlink("later.ol", dir.File("dangling.ol"));
  EXPECT_EQ(WriteFileSafely(dir.File("dangling.ol"), "made"), 0);
  EXPECT_TRUE(fs::is_symlink(dir.File("dangling.ol")));
  EXPECT_EQ(ReadFile(dir.File("later.ol")), "made");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"dangling.ol", "later.ol", "real.ol", "sub"}));
}

TEST(SafeWrite, NamesThatAreNotRegularFilesAreRefusedAndKept) {
  TempDir dir("write");
  dir.Sub("folder");
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
  fs::create_symlink("/dev/null", dir.File("device"));
  fs::create_symlink("folder", dir.File("to-folder"));
  struct Case {
    const char* name;
    fs::file_type type;
    const char* message;
  };
  const Case cases[] = {
      {"folder", fs::file_type::directory, "Access denied (a directory)"},
      {"fifo", fs::file_type::fifo, "Access denied (not a regular file)"},
      {"device", fs::file_type::character, "Access denied (not a regular file)"},
      {"to-folder", fs::file_type::directory, "Access denied (a directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int error = WriteFileSafely(dir.File(c.name), "data");  // a FIFO must not block
    // All four names give the same 75; the message finds its detail by looking at the name again.
    EXPECT_EQ(error, 75);
    EXPECT_EQ(WriteErrorMessage(dir.File(c.name), error), c.message);
    // fs::status follows links, so for the two links this is the type of what they point to.
    EXPECT_EQ(fs::status(dir.File(c.name)).type(), c.type);
  }
  EXPECT_TRUE(fs::is_empty(dir.File("folder")));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"device", "fifo", "folder", "to-folder"}));
  EXPECT_EQ(WriteFileSafely("", "data"), 64);
  EXPECT_EQ(WriteFileSafely(dir.File("missing/x.ol"), "data"), 76);
  EXPECT_EQ(WriteErrorMessage(dir.File("missing/x.ol"), 76), "Path not found");
}

TEST(SafeWrite, FileWithSeveralNamesKeepsThemAll) {
  TempDir dir("write");
  WriteFile(dir.File("a.ol"), "old contents of both names");
  ASSERT_EQ(link(dir.File("a.ol").c_str(), dir.File("b.ol").c_str()), 0);
  // A rename would give a.ol a new inode and leave b.ol with the old contents. The same inode and
  // a link count of 2 show that the bytes were written into the existing file.
  const ino_t inode = StatOf(dir.File("a.ol")).st_ino;
  EXPECT_EQ(WriteFileSafely(dir.File("a.ol"), "new"), 0);
  EXPECT_EQ(ReadFile(dir.File("b.ol")), "new");
  EXPECT_EQ(StatOf(dir.File("a.ol")).st_ino, inode);
  EXPECT_EQ(StatOf(dir.File("a.ol")).st_nlink, 2u);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.ol", "b.ol"}));
}

// The copy of the old contents goes to the temporary directory when the file's own directory
// may not be written; it is gone once the file is saved.
TEST(SafeWrite, WritableFileInADirectoryThatIsNotWritableIsSavedInPlace) {
  TempDir dir("write");
  // Open to everyone, since the child that saves without root's rights has to create its copy of
  // the old contents here.
  const fs::path spare = dir.Sub("spare");
  chmod(spare.c_str(), 0777);
  dir.Sub("locked");
  const std::string file = dir.File("locked/data.ol");
  WriteFile(file, "old");
  chmod(file.c_str(), 0666);
  // Without write permission on the directory no temporary file can be created in it or renamed,
  // yet the file itself stays writable for all.
  chmod(dir.File("locked").c_str(), 0555);
  const int error = RunInChild(
      [&] {
        // Set inside the child, so the test program's own environment is not changed.
        setenv("TMPDIR", spare.c_str(), 1);
        return WriteFileSafely(file, "new contents");
      },
      true);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(ReadFile(file), "new contents");
  EXPECT_TRUE(fs::is_empty(spare));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.File("locked")))
    names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"data.ol"});
}

TEST(SafeWrite, RootKeepsTheOwnerAndGroupOfAnotherUsersFile) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  TempDir dir("write");
  WriteFile(dir.File("theirs.ol"), "old");
  ASSERT_EQ(chown(dir.File("theirs.ol").c_str(), 65534, 65534), 0);
  // The mode comes after the change of owner, and 0604 is unusual enough not to arise from
  // defaults.
  chmod(dir.File("theirs.ol").c_str(), 0604);
  EXPECT_EQ(WriteFileSafely(dir.File("theirs.ol"), "new"), 0);
  const struct stat st = StatOf(dir.File("theirs.ol"));
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(ReadFile(dir.File("theirs.ol")), "new");
}

// A user who may write another user's file but not give a new file that owner writes in place.
TEST(SafeWrite, OwnerThatCannotBeGivenToANewFileIsKeptByWritingInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a file of another user";
  TempDir dir("write");
  // Anyone may create files here, so a rename would be possible; only the owner of the new file
  // would be wrong.
  chmod(dir.str().c_str(), 0777);
  WriteFile(dir.File("shared.ol"), "old");
  chmod(dir.File("shared.ol").c_str(), 0666);  // root's, writable by all
  EXPECT_EQ(RunInChild([&] { return WriteFileSafely(dir.File("shared.ol"), "new"); }, true), 0);
  // Still root's file, although another user saved it: a file created by that user and renamed
  // into place would carry that user's id.
  EXPECT_EQ(StatOf(dir.File("shared.ol")).st_uid, 0u);
  EXPECT_EQ(ReadFile(dir.File("shared.ol")), "new");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"shared.ol"});
}

TEST(SafeWrite, WriteProtectedFileIsRefused) {
  TempDir dir("write");
  // In a writable directory a rename could replace even a file of mode 0444, so the refusal has to
  // come from the file's own permissions.
  chmod(dir.str().c_str(), 0777);
  WriteFile(dir.File("ro.ol"), "keep me");
  chmod(dir.File("ro.ol").c_str(), 0444);
  EXPECT_EQ(RunUnprivileged([&] { return WriteFileSafely(dir.File("ro.ol"), "new"); }), 75);
  EXPECT_EQ(ReadFile(dir.File("ro.ol")), "keep me");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"ro.ol"});
}

// A producer that gives its bytes in pieces of 1,000.
console::ByteProducer Pieces(int count, char fill) {
  // Stops as soon as the sink returns false, so a failed write ends the production early.
  return [count, fill](const console::ByteSink& sink) {
    const std::string piece(1000, fill);
    for (int i = 0; i < count && sink(piece); ++i) {
    }
  };
}

// The file size limit makes the write fail part-way ("Disk is full"), by rename and in place.
TEST(SafeWrite, WriteFailingPartWayLeavesTheOldContents) {
  TempDir dir("write");
  // one.ol has a single name and is replaced by rename; linked.ol gets a second name below and is
  // therefore written in place. Both ways must end with the same old bytes.
  WriteFile(dir.File("one.ol"), std::string(1500, 'o'));
  WriteFile(dir.File("linked.ol"), std::string(1500, 'o'));
  ASSERT_EQ(link(dir.File("linked.ol").c_str(), dir.File("other.ol").c_str()), 0);
  for (const char* name : {"one.ol", "linked.ol"}) {
    SCOPED_TRACE(name);
    const int error = RunInChild(
        [&] {
          // Going over the file size limit raises SIGXFSZ, which ends the process by default.
          // Ignored, it leaves the write to fail with an error that the save can report.
          signal(SIGXFSZ, SIG_IGN);
          // The 10,000 new bytes pass 4,096 part-way, while a copy of the 1,500 old ones still
          // fits. The hard limit is lowered too and an ordinary process cannot raise it again,
          // which is one reason for using a child.
          const struct rlimit limit = {4096, 4096};
          setrlimit(RLIMIT_FSIZE, &limit);
          return WriteFileSafely(dir.File(name), Pieces(10, 'n'));
        },
        false);
    EXPECT_EQ(error, 61);
    EXPECT_EQ(ReadFile(dir.File(name)), std::string(1500, 'o'));
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"linked.ol", "one.ol", "other.ol"}));
}

TEST(SafeWrite, ProducerThatThrowsLeavesTheOldContents) {
  TempDir dir("write");
  WriteFile(dir.File("a.ol"), "old a");
  WriteFile(dir.File("b.ol"), "old b");
  ASSERT_EQ(link(dir.File("b.ol").c_str(), dir.File("c.ol").c_str()), 0);
  // Hands over 5,000 bytes before throwing, so the save has already begun. The exception must
  // reach the caller, and the old contents must be back by then.
  const console::ByteProducer failing = [](const console::ByteSink& sink) {
    sink(std::string(5000, 'x'));
    throw std::runtime_error("no more");
  };
  EXPECT_THROW(WriteFileSafely(dir.File("a.ol"), failing), std::runtime_error);
  EXPECT_THROW(WriteFileSafely(dir.File("b.ol"), failing), std::runtime_error);
  EXPECT_EQ(ReadFile(dir.File("a.ol")), "old a");
  // Read through the second name: b.ol was written in place, so c.ol would show any damage to the
  // shared contents.
  EXPECT_EQ(ReadFile(dir.File("c.ol")), "old b");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.ol", "b.ol", "c.ol"}));
}

TEST(SafeWrite, NextSaveRemovesTemporaryFilesOfProcessesThatEnded) {
  TempDir dir("write");
  const pid_t dead = DeadPid();
  // Neither name belongs to y.ol, the file saved below: the removal covers the whole directory,
  // whatever file the temporary was for and whatever its counter.
  const std::vector<std::string> stale = {TemporaryName("x.ol", dead),
                                          TemporaryName("other name.csv", dead, 7)};
  const std::vector<std::string> kept = {
      TemporaryName("x.ol", 1),                             // init still runs
      "x.ol.ostrelan-" + std::to_string(dead) + "-0.tmp",   // not hidden: not ours
      ".x.ol.ostrelan-" + std::to_string(dead) + "-a.tmp",  // no number
      "x.ol.ostrelan-" + std::to_string(dead) + ".old",     // a copy of old contents
  };
  for (const std::string& n : stale) WriteFile(dir.File(n), "left behind");
  for (const std::string& n : kept) WriteFile(dir.File(n), "someone's");
  EXPECT_EQ(WriteFileSafely(dir.File("y.ol"), "new"), 0);
  std::vector<std::string> want = kept;
  want.push_back("y.ol");
  // The names in the directory are compared in sorted order, so the expected list has to be sorted
  // after y.ol is added.
  std::sort(want.begin(), want.end());
  EXPECT_EQ(dir.Names(), want);
}

// A save killed part-way leaves its temporary file (or, in place, its copy of the old contents);
// the next save into the directory removes the temporary file.
TEST(SafeWrite, SaveKilledPartWayLeavesNoTemporaryFileAfterTheNextSave) {
  TempDir dir("write");
  WriteFile(dir.File("data.ol"), "old");
  WriteFile(dir.File("linked.ol"), "old linked");
  ASSERT_EQ(link(dir.File("linked.ol").c_str(), dir.File("twin.ol").c_str()), 0);
  // SIGKILL cannot be caught, so no cleanup runs after the first mebibyte has been handed over.
  const console::ByteProducer killed = [](const console::ByteSink& sink) {
    sink(std::string(1 << 20, 'k'));
    kill(getpid(), SIGKILL);
  };
  // The linked file goes first on purpose. Were data.ol killed first, this next save into the
  // directory would already remove its temporary file, and only one leftover would be found below.
  // 254 is what RunInChild gives for a child that was killed.
  EXPECT_EQ(RunInChild([&] { return WriteFileSafely(dir.File("linked.ol"), killed); }, false), 254);
  EXPECT_EQ(RunInChild([&] { return WriteFileSafely(dir.File("data.ol"), killed); }, false), 254);
  // The new bytes had gone only to the temporary file, so the name still leads to the old
  // contents.
  EXPECT_EQ(ReadFile(dir.File("data.ol")), "old");
  std::vector<std::string> left;
  std::string aside;
  for (const std::string& n : dir.Names()) {
    if (n.find(".ostrelan-") == std::string::npos) continue;
    left.push_back(n);
    if (n.ends_with(".old")) aside = n;
  }
  // One leftover is the temporary file of data.ol, the other the finished copy of linked.ol's old
  // contents, ending in .old.
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(ReadFile(dir.File(aside)), "old linked");
  EXPECT_EQ(WriteFileSafely(dir.File("data.ol"), "new"), 0);
  EXPECT_EQ(ReadFile(dir.File("data.ol")), "new");
  // The temporary file is gone, but the copy stays: it may be the only complete record of the
  // contents that the killed save was overwriting.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"data.ol", "linked.ol", aside, "twin.ol"}));
}

}  // namespace
