// Writing a whole file safely: a temporary file renamed over the old one or, where a rename
// would lose something (other names of the file, its owner, a directory the program may not
// write), a write in place after a copy of the old contents was put aside.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/dos_errors.h"
#include "console/dos_files.h"

namespace console {
namespace {

constexpr int kErrorBadName = dos_error::kBadFileName;
constexpr int kErrorAccessDenied = dos_error::kAccessDenied;
constexpr int kErrorPathNotFound = dos_error::kPathNotFound;
constexpr int kMaxLinksFollowed = 40;
constexpr std::size_t kMaxBaseInName = 120;  // keeps the names made from a name short enough
constexpr int kNameAttempts = 100;
constexpr std::size_t kCopyChunk = std::size_t{1} << 16;
constexpr std::string_view kTag = ".ostrelan-";
constexpr std::string_view kTemporaryEnd = ".tmp";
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

// Removes from dir the temporary files of saves by processes that no longer run.
void RemoveStaleTemporaries(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (const dirent* e = readdir(d)) {
    const pid_t owner = TemporaryOwner(e->d_name);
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

// A file for the old contents of target, in its directory when that may be written, else in the
// temporary directory: name + ".ostrelan-" + pid + ".old" (a number added when that exists).
int CreateAside(const std::string& target, std::string& name) {
  const std::string base =
      BaseOf(target).substr(0, kMaxBaseInName) + std::string(kTag) + std::to_string(getpid());
  auto in = [&](const std::string& dir) {
    return CreateExclusive(
        [&](int n) { return dir + "/" + base + (n == 0 ? "" : "-" + std::to_string(n)) + ".old"; },
        0600, name);
  };
  const int fd = in(DirectoryOf(target));
  if (fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS)) return fd;
  const char* tmp = std::getenv("TMPDIR");
  return in(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp");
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
  std::string asideName;
  Fd aside(CreateAside(target, asideName));
  if (aside.get() < 0) return ErrorFor(errno);
  Scratch copy(asideName);
  int err = CopyAll(fd.get(), aside.get());
  if (err == 0 && fsync(aside.get()) != 0) err = errno;
  if (err != 0) return ErrorFor(err);
  try {
    err = OverwriteFrom0(fd.get(), produce);
  } catch (...) {
    if (!Restore(aside.get(), fd.get())) copy.Keep();
    throw;
  }
  if (err != 0 && !Restore(aside.get(), fd.get())) copy.Keep();
  return err == 0 ? 0 : ErrorFor(err);
}

}  // namespace

int WriteFileSafely(std::string_view path, const ByteProducer& produce) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return kErrorBadName;
  const std::optional<std::string> found = FollowLinks(ResolveFileName(path));
  if (!found) return ErrorFor(errno);
  const std::string& target = *found;
  struct stat st;
  const bool exists = stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return ErrorFor(errno);
  if (exists && !S_ISREG(st.st_mode)) return kErrorAccessDenied;
  if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return ErrorFor(errno);
  RemoveStaleTemporaries(DirectoryOf(target));
  if (exists && st.st_nlink > 1) return WriteInPlace(target, produce);
  const int result = WriteByRename(target, exists ? &st : nullptr, produce);
  return result == kWriteInPlace ? WriteInPlace(target, produce) : result;
}

int WriteFileSafely(std::string_view path, std::string_view bytes) {
  return WriteFileSafely(path, [bytes](const ByteSink& sink) { sink(bytes); });
}

std::string WriteErrorMessage(std::string_view path, int number) {
  std::string text = DosErrorText(number);
  if (number != kErrorAccessDenied || path.empty()) return text;
  const std::optional<std::string> found = FollowLinks(ResolveFileName(path));
  struct stat st;
  if (found && stat(found->c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    text += S_ISDIR(st.st_mode) ? " (a directory)" : " (not a regular file)";
  return text;
}

}  // namespace console
