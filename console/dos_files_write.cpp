// Writing a whole file safely: a temporary file renamed over the old one or, where a rename
// would lose something (other names of the file, its owner, a directory the program may not
// write), a write in place after a copy of the old contents was put aside.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/dos_errors.h"
#include "console/dos_files.h"

namespace console {
namespace {

constexpr int kErrorBadName = dos_error::kBadFileName;
constexpr int kErrorAccessDenied = dos_error::kAccessDenied;
constexpr int kErrorPathNotFound = dos_error::kPathNotFound;
constexpr int kMaxLinksFollowed = 40;
constexpr const char* kLinkLoopText = "Symbolic links go round in a loop";
constexpr std::size_t kMaxBaseInName = 120;  // keeps the names made from a name short enough
constexpr int kNameAttempts = 100;
constexpr std::size_t kCopyChunk = std::size_t{1} << 16;
constexpr std::string_view kTag = ".ostrelan-";
constexpr std::string_view kTemporaryEnd = ".tmp";
constexpr std::string_view kPartEnd = ".part";  // a copy of old contents being made
constexpr std::string_view kOldEnd = ".old";    // a copy of old contents, complete
constexpr int kWriteInPlace = -1;  // WriteByRename's answer when the rename must not be used

// A descriptor closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now; 0 or the errno value of the close's failure.
  int Close() {
    const int rc = close(fd_);
    fd_ = -1;
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// A file removed when it goes out of scope, unless kept.
class Scratch {
 public:
  explicit Scratch(std::string name) : name_(std::move(name)) {}
  ~Scratch() {
    if (!name_.empty()) unlink(name_.c_str());
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  void Keep() { name_.clear(); }

 private:
  std::string name_;
};

// The error number for errno err met while writing a file (every missing name on the way is a
// missing directory: the file itself is created when missing).
int ErrorFor(int err) {
  return err == ENOENT ? kErrorPathNotFound : DosErrorFromErrno(err);
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a name stands for, symbolic links followed (a relative link counts from the link's
// directory); nullopt with errno set when a link cannot be read or links go round.
std::optional<std::string> FollowLinks(std::string path) {
  for (int i = 0; i < kMaxLinksFollowed; ++i) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char buffer[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
    if (n < 0) return std::nullopt;
    if (static_cast<std::size_t>(n) == sizeof buffer) {
      errno = ENAMETOOLONG;
      return std::nullopt;
    }
    std::string link(buffer, static_cast<std::size_t>(n));
    path = link.starts_with('/') ? link : DirectoryOf(path) + "/" + link;
  }
  errno = ELOOP;
  return std::nullopt;
}

// The name to write: its directory found as ResolveFileName finds it, its own last part as
// typed (a file whose name differs only in case is another file).
std::string AsTypedInItsDirectory(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return std::string(path);
  return ResolveFileName(path.substr(0, slash)) + std::string(path.substr(slash));
}

bool AllDigits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process id in the name of a temporary file of a save, 0 when the name is not one.
pid_t TemporaryOwner(std::string_view name) {
  if (!name.starts_with('.') || !name.ends_with(kTemporaryEnd)) return 0;
  name.remove_suffix(kTemporaryEnd.size());
  const std::size_t tag = name.rfind(kTag);
  if (tag == std::string_view::npos || tag == 0) return 0;
  const std::string_view numbers = name.substr(tag + kTag.size());
  const std::size_t dash = numbers.find('-');
  if (dash == std::string_view::npos || !AllDigits(numbers.substr(0, dash)) ||
      !AllDigits(numbers.substr(dash + 1)))
    return 0;
  pid_t pid = 0;
  const auto [end, ec] = std::from_chars(numbers.data(), numbers.data() + dash, pid);
  return ec == std::errc() ? pid : 0;
}

// The process id in the name of an unfinished copy of old contents ("...-iINOdDEV[-n].part"), 0
// when the name is not one.
pid_t PartOwner(std::string_view name) {
  if (!name.ends_with(kPartEnd)) return 0;
  name.remove_suffix(kPartEnd.size());
  const std::size_t tag = name.rfind(kTag);
  if (tag == std::string_view::npos) return 0;
  const std::string_view rest = name.substr(tag + kTag.size());
  pid_t pid = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  if (ec != std::errc() || end == rest.data() || std::string_view(end).substr(0, 2) != "-i")
    return 0;
  return pid;
}

bool IsRunning(pid_t pid) {
  return pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH;  // running, or not ours to ask
}

// Removes from dir the temporary files of saves by processes that no longer run, and their
// unfinished copies of old contents.
void RemoveStaleTemporaries(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (const dirent* e = readdir(d)) {
    pid_t owner = TemporaryOwner(e->d_name);
    if (owner <= 0) owner = PartOwner(e->d_name);
    if (owner <= 0 || owner == getpid()) continue;
    if (kill(owner, 0) == 0 || errno != ESRCH) continue;  // running, or not ours to ask
    struct stat st;
    if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      unlinkat(dirfd(d), e->d_name, 0);
  }
  closedir(d);
}

// Creates a new file exclusively under the first free name that name(attempt) gives.
template <typename NameFor>
int CreateExclusive(NameFor&& nameFor, mode_t mode, std::string& name) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = nameFor(attempt);
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// A temporary file beside target: "." + name + ".ostrelan-" + pid + "-" + n + ".tmp".
int CreateTemporary(const std::string& target, mode_t mode, std::string& name) {
  const std::string prefix = DirectoryOf(target) + "/." + BaseOf(target).substr(0, kMaxBaseInName) +
                             std::string(kTag) + std::to_string(getpid()) + "-";
  return CreateExclusive(
      [&](int n) { return prefix + std::to_string(n) + std::string(kTemporaryEnd); }, mode, name);
}

void SyncDirectory(const std::string& dir);

// Where the copy of target's old contents goes: its directory when that may be written, else
// the temporary directory.
std::string TemporaryDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

// What names the file in the names of its copies: "-i" + inode + "d" + device.
std::string FileTag(const struct stat& st) {
  return "-i" + std::to_string(st.st_ino) + "d" + std::to_string(st.st_dev);
}

// The start of the names of target's copies: name + ".ostrelan-" + pid + FileTag.
std::string AsidePrefix(const std::string& target, pid_t pid, const struct stat& st) {
  return BaseOf(target).substr(0, kMaxBaseInName) + std::string(kTag) + std::to_string(pid) +
         FileTag(st);
}

// A file for the old contents of target, made under the name + kPartEnd while it is filled;
// PublishAside renames it to the name + ".old" once it holds them all.
int CreateAside(const std::string& target, const struct stat& st, std::string& name) {
  const std::string base = AsidePrefix(target, getpid(), st);
  auto in = [&](const std::string& dir) {
    return CreateExclusive(
        [&](int n) {
          return dir + "/" + base + (n == 0 ? "" : "-" + std::to_string(n)) + std::string(kPartEnd);
        },
        0600, name);
  };
  const int fd = in(DirectoryOf(target));
  if (fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS)) return fd;
  return in(TemporaryDirectory());
}

// The aside copy, complete and flushed, gets its ".old" name: from now on it is what an
// interrupted save leaves to restore. The new name, or empty on failure.
std::string PublishAside(const std::string& part) {
  const std::string old = part.substr(0, part.size() - kPartEnd.size()) + std::string(kOldEnd);
  if (rename(part.c_str(), old.c_str()) != 0) return {};
  SyncDirectory(DirectoryOf(old));
  return old;
}

// Flushes a directory, so that a rename in it is on disk too.
void SyncDirectory(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Hands the producer a sink that writes to fd; 0 or the errno value of the first failure.
int WriteContents(int fd, const ByteProducer& produce, std::uint64_t& written) {
  int err = 0;
  written = 0;
  produce([&](std::string_view piece) {
    err = WriteAll(fd, piece);
    if (err == 0) written += piece.size();
    return err == 0;
  });
  return err;
}

// Copies everything from in to out, both from their start; 0 or an errno value.
int CopyAll(int in, int out) {
  if (lseek(in, 0, SEEK_SET) < 0 || lseek(out, 0, SEEK_SET) < 0) return errno;
  std::string buffer(kCopyChunk, '\0');
  while (true) {
    const long n = ReadAll(in, buffer.data(), buffer.size());
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (const int err = WriteAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(n))))
      return err;
  }
}

// Gives the new file the old one's owner and group unless it has them already; false when the
// program may not.
bool KeepOwner(int fd, const struct stat& old) {
  struct stat now;
  if (fstat(fd, &now) != 0) return false;
  if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) return true;
  return fchown(fd, old.st_uid, old.st_gid) == 0;
}

// Writes the contents to a temporary file beside target, then renames it over target. Returns
// 0, an error number, or kWriteInPlace when target exists and the new file could not be made
// beside it or could not be given its owner.
int WriteByRename(const std::string& target, const struct stat* old, const ByteProducer& produce) {
  std::string temporary;
  Fd fd(CreateTemporary(target, old != nullptr ? 0600 : 0666, temporary));
  if (fd.get() < 0) {
    const int err = errno;
    return old != nullptr && (err == EACCES || err == EPERM) ? kWriteInPlace : ErrorFor(err);
  }
  Scratch scratch(temporary);
  if (old != nullptr && !KeepOwner(fd.get(), *old)) return kWriteInPlace;
  std::uint64_t written = 0;
  int err = WriteContents(fd.get(), produce, written);
  if (err == 0 && old != nullptr && fchmod(fd.get(), old->st_mode & 07777) != 0) err = errno;
  if (err == 0 && fsync(fd.get()) != 0) err = errno;
  const int closeErr = fd.Close();
  if (err == 0) err = closeErr;
  if (err == 0 && rename(temporary.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) return ErrorFor(err);
  scratch.Keep();
  SyncDirectory(DirectoryOf(target));
  return 0;
}

// Writes target's new contents over its old ones, from the start, and cuts it to their length.
int OverwriteFrom0(int fd, const ByteProducer& produce) {
  if (lseek(fd, 0, SEEK_SET) < 0) return errno;
  std::uint64_t written = 0;
  int err = WriteContents(fd, produce, written);
  if (err == 0 && ftruncate(fd, static_cast<off_t>(written)) != 0) err = errno;
  if (err == 0 && fsync(fd) != 0) err = errno;
  return err;
}

// Puts the old contents back from the copy; true when they are on disk again.
bool Restore(int aside, int fd) {
  return ftruncate(fd, 0) == 0 && CopyAll(aside, fd) == 0 && fsync(fd) == 0;
}

// Writes target in place: its old contents are first copied aside and are put back when the
// write fails; the copy is removed once the file holds either the new or the old contents.
int WriteInPlace(const std::string& target, const ByteProducer& produce) {
  Fd fd(open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return ErrorFor(errno);
  struct stat st;
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return kErrorAccessDenied;
  fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  std::string partName;
  Fd aside(CreateAside(target, st, partName));
  if (aside.get() < 0) return ErrorFor(errno);
  Scratch part(partName);
  int err = CopyAll(fd.get(), aside.get());
  if (err == 0 && fsync(aside.get()) != 0) err = errno;
  if (err != 0) return ErrorFor(err);
  const std::string asideName = PublishAside(partName);
  if (asideName.empty()) return ErrorFor(errno);
  part.Keep();
  Scratch copy(asideName);
  try {
    err = OverwriteFrom0(fd.get(), produce);
  } catch (...) {
    if (!Restore(aside.get(), fd.get())) copy.Keep();
    throw;
  }
  if (err != 0 && !Restore(aside.get(), fd.get())) copy.Keep();
  return err == 0 ? 0 : ErrorFor(err);
}

// Whether an entry name is a complete copy of old contents left for the file of tag (under any
// of its names) by a process that no longer runs: name + ".ostrelan-" + pid + tag + ["-" n] +
// ".old".
bool IsLeftCopyOf(std::string_view entry, const std::string& tag) {
  if (!entry.ends_with(kOldEnd)) return false;
  const std::size_t at = entry.rfind(kTag);
  if (at == std::string_view::npos) return false;
  std::string_view rest = entry.substr(at + kTag.size());
  rest.remove_suffix(kOldEnd.size());
  pid_t pid = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  if (ec != std::errc() || pid <= 0) return false;
  rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
  if (!rest.starts_with(tag)) return false;
  rest.remove_prefix(tag.size());
  if (!rest.empty() && (rest[0] != '-' || !AllDigits(rest.substr(1)))) return false;
  return !IsRunning(pid);
}

// The copies in dir left for the file of tag, with their modification times.
void FindLeftCopies(const std::string& dir, const std::string& tag,
                    std::vector<std::pair<std::int64_t, std::string>>& found) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (const dirent* e = readdir(d)) {
    if (!IsLeftCopyOf(e->d_name, tag)) continue;
    struct stat st;
    if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      found.emplace_back(
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          dir + "/" + e->d_name);
  }
  closedir(d);
}

}  // namespace

std::vector<std::string> FindInterruptedSaves(std::string_view path) {
  if (NameBeyondLimits(path)) return {};
  const std::optional<std::string> target = FollowLinks(ResolveFileName(path));
  struct stat st;
  if (!target || stat(target->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  std::vector<std::pair<std::int64_t, std::string>> found;
  FindLeftCopies(DirectoryOf(*target), FileTag(st), found);
  const std::string tmp = TemporaryDirectory();
  if (tmp != DirectoryOf(*target)) FindLeftCopies(tmp, FileTag(st), found);
  std::sort(found.begin(), found.end());
  std::vector<std::string> copies;
  for (auto& [when, name] : found) copies.push_back(std::move(name));
  return copies;
}

int RestoreInterruptedSave(std::string_view path, const std::string& copy) {
  const std::optional<std::string> target = FollowLinks(ResolveFileName(path));
  if (!target) return ErrorFor(errno);
  Fd in(open(copy.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (in.get() < 0) return ErrorFor(errno);
  // In place, as the save was: the file keeps its other names, owner and directory.
  Fd out(open(target->c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (out.get() < 0) return ErrorFor(errno);
  struct stat st;
  if (fstat(out.get(), &st) != 0 || !S_ISREG(st.st_mode)) return kErrorAccessDenied;
  fcntl(out.get(), F_SETFL, fcntl(out.get(), F_GETFL) & ~O_NONBLOCK);
  if (!Restore(in.get(), out.get())) return ErrorFor(errno);
  unlink(copy.c_str());
  return 0;
}

void DiscardInterruptedSaves(const std::vector<std::string>& copies) {
  for (const std::string& copy : copies) unlink(copy.c_str());
}

int WriteFileSafely(std::string_view path, const ByteProducer& produce) {
  if (NameBeyondLimits(path)) return kErrorBadName;
  const std::optional<std::string> found = FollowLinks(AsTypedInItsDirectory(path));
  if (!found) return ErrorFor(errno);
  const std::string& target = *found;
  struct stat st;
  const bool exists = stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return ErrorFor(errno);
  if (exists && !S_ISREG(st.st_mode)) return kErrorAccessDenied;
  if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return ErrorFor(errno);
  RemoveStaleTemporaries(DirectoryOf(target));
  RemoveStaleTemporaries(TemporaryDirectory());
  if (exists && st.st_nlink > 1) return WriteInPlace(target, produce);
  const int result = WriteByRename(target, exists ? &st : nullptr, produce);
  return result == kWriteInPlace ? WriteInPlace(target, produce) : result;
}

int WriteFileSafely(std::string_view path, std::string_view bytes) {
  return WriteFileSafely(path, [bytes](const ByteSink& sink) { sink(bytes); });
}

std::string WriteErrorMessage(std::string_view path, int number) {
  std::string text = DosErrorText(number);
  if (path.empty()) return text;
  const std::optional<std::string> found = FollowLinks(AsTypedInItsDirectory(path));
  struct stat st;
  if ((!found && errno == ELOOP) || (found && stat(found->c_str(), &st) != 0 && errno == ELOOP))
    return kLinkLoopText;
  if (number != kErrorAccessDenied) return text;
  if (found && stat(found->c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    text += S_ISDIR(st.st_mode) ? " (a directory)" : " (not a regular file)";
  return text;
}

}  // namespace console
