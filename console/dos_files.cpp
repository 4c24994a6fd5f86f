// File services on POSIX calls, with their errors mapped onto the program's error numbers.
#include "console/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "console/dos_errors.h"
#include "console/file_names.h"

namespace console {

using namespace dos_error;
namespace {

// Offers DOS-style file services on top of POSIX calls: case-blind name lookup, wildcard listings,
// line reads through small integer handles, and file copies. A name is first checked against the
// limits, then ResolveFileName turns it into the spelling found on disk, and that path goes to the
// system. System failures are translated from errno to a program error number and reported through
// Fail. Most DosFiles services reset error_ on entry, so a caller must look at the error before
// making the next call. Open files live in descriptors_, where a handle is the slot index plus
// kFirstHandle and -1 marks a free slot.
constexpr int kFirstHandle = 5;  // 0-4 are the standard devices' handles
constexpr std::size_t kMinCopyBuffer = 65;
// ListFiles demands at least this length of each slot it fills and pads shorter names to it with
// blanks.
constexpr std::size_t kListItemWidth = 12;

// Pairs an error number with its text; DosErrorText scans the table linearly, so a new entry works
// wherever it is placed.
struct ErrorText {
  int number;
  const char* text;
};

// The error table, in ascending order of number.
constexpr ErrorText kErrorTexts[] = {
    {kOutOfMemory, "Out of memory"},
    {kOutOfStringSpace, "Out of string space"},
    {kDeviceFault, "Device fault"},
    {kOutOfPaper, "Out of paper"},
    {kBadFileNumber, "Bad file number"},
    {kFileNotFound, "File not found"},
    {kDeviceIoError, "Device I/O error"},
    {kFileAlreadyExists, "File already exists"},
    {kDiskFull, "Disk is full"},
    {kInputPastEnd, "Input past end"},
    {kBadFileName, "Bad filename"},
    {kDirectoryFull, "Directory is full"},
    {kDeviceUnavailable, "Device unavailable"},
    {kWriteProtect, "Write protect violation"},
    {kDriveNotReady, "Drive not ready"},
    {kDiskMediaError, "Disk media error"},
    {kNetworkNotInstalled, "Network not installed"},
    {kRenameAcrossDisks, "Rename across disks"},
    {kAccessDenied, "Access denied"},
    {kPathNotFound, "Path not found"},
    {kInvalidDrive, "Invalid drive spec"},
    {kTooManyHandles, "Too many handles"},
    {kBadFatImage, "Bad FAT image"},
    {kInvalidTime, "Invalid time data"},
    {kInvalidDate, "Invalid date data"},
    {kInvalidParameter, "Invalid parameter"},
    {kBufferTooSmall, "Buffer too small"},
    {kDirectoryRenamed, "Current directory renamed"},
    {kLockingConflict, "Locking conflict"},
    {kSharingConflict, "Sharing conflict"},
    {kReadOnlyConflict, "Read-only conflict"},
    {kTooFewElements, "Insufficient number of elements"},
};
// The answer for any number without an entry in the table, 0 and kUndefined included.
constexpr const char* kUndefinedError = "Undefined error";

struct ErrnoNumber {
  int err;
  int number;
};

// ENOENT maps to "file not found" here because errno alone cannot tell a missing file from a
// missing directory; FailPath makes that distinction. An errno value without an entry becomes
// kUndefined.
constexpr ErrnoNumber kErrnoNumbers[] = {
    {ENOENT, kFileNotFound},      {ENOTDIR, kPathNotFound},  {EACCES, kAccessDenied},
    {EPERM, kAccessDenied},       {EISDIR, kAccessDenied},   {EROFS, kWriteProtect},
    {ENOSPC, kDiskFull},          {EDQUOT, kDiskFull},       {EFBIG, kDiskFull},
    {EMFILE, kTooManyHandles},    {ENFILE, kTooManyHandles}, {EBADF, kBadFileNumber},
    {EXDEV, kRenameAcrossDisks},  {EIO, kDeviceIoError},     {ENXIO, kDeviceUnavailable},
    {ENODEV, kDeviceUnavailable}, {ENOMEM, kOutOfMemory},    {EINVAL, kInvalidParameter},
    {ENAMETOOLONG, kBadFileName},
};

// Folds ASCII letters independently of the locale; other bytes, such as those of UTF-8 sequences,
// pass unchanged, so accented letters compare case-sensitively.
char FoldCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // The size test must come first: std::equal is given no end for b and would read past a shorter
  // one.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldCase(x) == FoldCase(y);
         });
}

// Case-insensitive order, ties broken by the bytes, so listings are stable.
bool ListOrder(const std::string& a, const std::string& b) {
  auto folded = [](char x, char y) {
    // Compared as unsigned so that bytes above 127 sort after ASCII even where char is signed.
    return static_cast<unsigned char>(FoldCase(x)) < static_cast<unsigned char>(FoldCase(y));
  };
  // The two opposite comparisons both fail when the names differ at most in case; the byte
  // comparison then decides. "a" precedes "B", while "A" precedes "a".
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded)) return false;
  return a < b;
}

// One field (name or extension) of an 8.3-style match.
bool FieldMatches(std::string_view pattern, std::string_view field) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A star ends the comparison, so whatever follows it in the pattern is ignored: "A*B" accepts
    // any field beginning with A.
    if (pattern[i] == '*') return true;
    if (pattern[i] == '?') continue;  // any character, or the blank padding past the end
    if (i >= field.size() || FoldCase(pattern[i]) != FoldCase(field[i])) return false;
  }
  // With the pattern used up, a longer field fails. "AB?" accepts "AB" and "ABC" but not "ABCD".
  return field.size() <= pattern.size();
}

// Splits "a.tar.gz" into "a.tar" and "gz". A name without a dot and one ending in a dot both give
// an empty extension, so "README" and "README." match alike.
std::pair<std::string_view, std::string_view> SplitAtLastDot(std::string_view s) {
  std::size_t dot = s.rfind('.');
  if (dot == std::string_view::npos) return {s, {}};
  return {s.substr(0, dot), s.substr(dot + 1)};
}

// Directory part ("" for none) and last component of a name.
std::pair<std::string, std::string> SplitPath(std::string_view name) {
  std::size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return {std::string(), std::string(name)};
  // Keeps the slash for a name directly under the root: "/x" gives "/" and "x", where cutting it
  // would give "" and so mean the current directory.
  std::string dir(name.substr(0, slash == 0 ? 1 : slash));
  return {dir, std::string(name.substr(slash + 1))};
}

// Adds a slash only where one is needed, so "" stays relative and "/" does not become "//".
std::string Join(const std::string& dir, std::string_view component) {
  if (dir.empty()) return std::string(component);
  if (dir.back() == '/') return dir + std::string(component);
  return dir + "/" + std::string(component);
}

// Uses lstat, so a symbolic link whose target is missing still counts as an existing entry.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Follows symbolic links and takes "" as the current directory, matching the empty directory part
// SplitPath returns; IsDirectoryPath refuses "" instead.
bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entries of dir named like component without regard to case, in byte order.
std::vector<std::string> EntriesIgnoringCase(const std::string& dir, std::string_view component) {
  std::vector<std::string> found;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  // A directory that cannot be opened looks the same as one without matching entries.
  if (d == nullptr) return found;
  while (dirent* e = readdir(d)) {
    std::string_view entry(e->d_name);
    if (SameIgnoringCase(entry, component)) found.emplace_back(entry);
  }
  closedir(d);
  std::sort(found.begin(), found.end());
  return found;
}

// The one entry of dir named like component without regard to case; none when there is no such
// entry or there are several (the program never guesses between them).
std::optional<std::string> FindIgnoringCase(const std::string& dir, std::string_view component) {
  std::vector<std::string> found = EntriesIgnoringCase(dir, component);
  if (found.size() != 1) return std::nullopt;
  return found.front();
}

}  // namespace

std::string DosErrorText(int number) {
  // kUndefined has no entry in the table, so it and anything above it end at the fallback text.
  if (number > kUndefined) number = kUndefined;
  for (const ErrorText& e : kErrorTexts) {
    if (e.number == number) return e.text;
  }
  return kUndefinedError;
}

int DosErrorFromErrno(int err) {
  for (const ErrnoNumber& e : kErrnoNumbers) {
    if (e.err == err) return e.number;
  }
  return kUndefined;
}

// Returns 0 or an errno value. A write may accept just part of the bytes, so the loop drops what
// was taken and offers the rest, and a call interrupted by a signal is repeated.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // Zero bytes accepted counts as a full disk; without this the loop would try the same bytes
    // forever.
    if (n == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Reads until count bytes are in, the file ends or a read fails. A result below count therefore
// need not mean the end of the file.
long ReadAll(int fd, char* data, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = read(fd, data + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    // Bytes already read are handed over before the failure is reported; if the fault persists,
    // the next call returns -1 with errno set.
    if (n < 0) return got > 0 ? static_cast<long>(got) : -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<long>(got);
}

bool NameBeyondLimits(std::string_view name) {
  // A NUL inside the name would cut it short at c_str(), and the system would act on a different
  // file.
  if (name.find('\0') != std::string_view::npos) return true;
  // Only the faults listed here refuse a name; any other result of FindNameFault lets it through.
  const NameFault fault = FindNameFault(name);
  return fault == NameFault::kEmpty || fault == NameFault::kComponentTooLong ||
         fault == NameFault::kPathTooLong;
}

bool HasWildcards(std::string_view name) {
  return name.find_first_of("?*") != std::string_view::npos;
}

// Name and extension are matched separately. "*.*" accepts "README", because a star matches an
// empty extension, while "*" alone accepts only names with an empty extension.
bool DosNameMatches(std::string_view pattern, std::string_view name) {
  auto [patternName, patternExt] = SplitAtLastDot(pattern);
  auto [nameName, nameExt] = SplitAtLastDot(name);
  return FieldMatches(patternName, nameName) && FieldMatches(patternExt, nameExt);
}

std::string ResolveFileName(std::string_view name) {
  std::string typed(name);
  // An exact match wins at once, so files differing only in case can still be reached by their
  // precise spelling.
  if (typed.empty() || Exists(typed)) return typed;
  std::string result;
  std::size_t pos = 0;
  if (typed[0] == '/') {
    result = "/";
    pos = 1;
  }
  // Walks the name part by part, keeping a part that exists as typed and otherwise taking its
  // single case-blind match. With a directory "/data" on disk, "/Data/new.txt" becomes
  // "/data/new.txt" even when the file does not exist yet.
  while (true) {
    std::size_t next = typed.find('/', pos);
    std::string_view component =
        std::string_view(typed).substr(pos, next == std::string::npos ? next : next - pos);
    std::string candidate = Join(result, component);
    // Empty parts come from doubled or trailing slashes; they are joined like the rest, so a
    // trailing slash survives.
    if (component.empty() || component == "." || component == ".." || Exists(candidate)) {
      result = std::move(candidate);
    } else if (auto found = FindIgnoringCase(result, component)) {
      result = Join(result, *found);
    } else {
      // With no match, or several, the rest is appended as typed. The later system call then fails
      // on that name, or creates it in the directory reached so far.
      return Join(result, std::string_view(typed).substr(pos));
    }
    if (next == std::string::npos) return result;
    pos = next + 1;
  }
}

std::vector<std::string> CaseVariants(std::string_view name) {
  auto [dir, last] = SplitPath(name);
  // The search runs in the resolved directory, but the results below carry the directory as the
  // caller typed it.
  const std::string dirPath = dir.empty() ? std::string() : ResolveFileName(dir);
  std::vector<std::string> variants;
  for (const std::string& entry : EntriesIgnoringCase(dirPath, last))
    variants.push_back(Join(dir, entry));
  return variants;
}

std::vector<std::string> Subdirectories(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return names;
  while (dirent* e = readdir(d)) {
    // Skips "." and ".." together with all hidden directories.
    if (e->d_name[0] == '.') continue;
    struct stat st;
    // Following links here lets a symbolic link to a directory be listed too.
    if (fstatat(dirfd(d), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode))
      names.emplace_back(e->d_name);
  }
  closedir(d);
  std::sort(names.begin(), names.end(), ListOrder);
  return names;
}

bool IsDirectoryPath(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFilePath(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Gives a reason to show when a name does not lead to a regular file. An empty string means there
// is nothing special to add: the name is beyond the limits, simply missing, or a regular file
// after all.
std::string WhyNotAFile(std::string_view name) {
  if (NameBeyondLimits(name)) return {};
  const std::string path = ResolveFileName(name);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    // Tested before CaseVariants runs, since its directory calls may change errno.
    if (errno == ELOOP) return "symbolic links go round in a loop";
    const std::vector<std::string> variants = CaseVariants(name);
    // One variant or none explains nothing, because ResolveFileName would have picked a single
    // match itself.
    if (variants.size() < 2) return {};
    std::string text = "several files differ only in case:";
    // Names at most three variants; a fourth or later one shows as ", ...".
    for (std::size_t i = 0; i < variants.size() && i < 3; ++i)
      text += (i == 0 ? " " : ", ") + std::string(LastComponent(variants[i]));
    return variants.size() > 3 ? text + ", ..." : text;
  }
  if (S_ISDIR(st.st_mode)) return "it is a directory";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  return {};
}

DosFiles::DosFiles(std::function<void()> discardTypedKeys)
    : discardTypedKeys_(std::move(discardTypedKeys)) {}

DosFiles::~DosFiles() {
  for (int fd : descriptors_) {
    if (fd >= 0) close(fd);
  }
}

// Turns a handle into its descriptor, or reports kBadFileNumber and returns -1. A handle below
// kFirstHandle wraps to a huge slot number, but the test on the handle comes first, so that slot
// is not used as an index.
int DosFiles::Descriptor(int handle) {
  std::size_t slot = static_cast<std::size_t>(handle - kFirstHandle);
  if (handle < kFirstHandle || slot >= descriptors_.size() || descriptors_[slot] < 0) {
    Fail(kBadFileNumber);
    return -1;
  }
  return descriptors_[slot];
}

void DosFiles::FailPath(int err, const std::string& path) {
  // ENOENT is also what the system says when a directory on the way is missing, so the parent is
  // checked to choose between "Path not found" and "File not found".
  if (err == ENOENT && !IsDirectory(SplitPath(path).first)) {
    Fail(kPathNotFound);
  } else {
    Fail(DosErrorFromErrno(err));
  }
}

// Names the system cannot take (empty, a NUL, a part over 255 bytes, over 4,096 bytes) are
// refused before the system sees them.
bool DosFiles::NameIsBad(std::string_view name) {
  if (NameBeyondLimits(name)) {
    Fail(kBadFileName);
    return true;
  }
  return false;
}

// Lists the regular files matching the last part of the pattern; wildcards in the directory part
// are taken literally. A failure to open the directory is reported here, so an empty result can
// mean either no match or an error.
std::vector<std::string> DosFiles::Matches(std::string_view pattern) {
  auto [dir, filePattern] = SplitPath(pattern);
  std::string dirPath = dir.empty() ? std::string(".") : ResolveFileName(dir);
  DIR* d = opendir(dirPath.c_str());
  if (d == nullptr) {
    // Saved at once, before another call can overwrite errno.
    int err = errno;
    Fail(err == ENOENT ? kPathNotFound : DosErrorFromErrno(err));
    return {};
  }
  std::vector<std::string> names;
  while (true) {
    // readdir returns null both at the end and on failure; clearing errno first is what tells them
    // apart. After a failure the names gathered so far are still returned.
    errno = 0;
    dirent* e = readdir(d);
    if (e == nullptr) {
      if (errno != 0) Fail(DosErrorFromErrno(errno));
      break;
    }
    std::string_view entry(e->d_name);
    if (entry == "." || entry == ".." || !DosNameMatches(filePattern, entry)) continue;
    struct stat st;
    if (fstatat(dirfd(d), e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) {
      names.emplace_back(entry);
    }
  }
  closedir(d);
  std::sort(names.begin(), names.end(), ListOrder);
  return names;
}

std::vector<std::string> DosFiles::MatchingNames(std::string_view pattern) {
  error_ = 0;
  if (NameIsBad(pattern)) return {};
  return Matches(pattern);
}

// Answers -1 for yes and 0 for no. A pattern with wildcards asks whether any regular file matches;
// a directory or a device counts as no.
int DosFiles::FileExists(std::string_view name) {
  error_ = 0;
  if (NameIsBad(name)) return 0;
  if (HasWildcards(SplitPath(name).second)) return Matches(name).empty() ? 0 : -1;
  std::string path = ResolveFileName(name);
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode) ? -1 : 0;
  int err = errno;
  // A file missing from an existing directory is an ordinary "no" and leaves error_ at 0; a
  // missing directory or another failure is reported.
  if (err != ENOENT || !IsDirectory(SplitPath(path).first)) FailPath(err, path);
  return 0;
}

int DosFiles::CountFiles(std::string_view pattern) {
  error_ = 0;
  if (NameIsBad(pattern)) return 0;
  return static_cast<int>(Matches(pattern).size());
}

// The first item holds the pattern and the following ones receive the names. Three matches
// therefore need at least four items.
void DosFiles::ListFiles(std::span<std::string> items) {
  error_ = 0;
  if (items.empty()) {
    Fail(kBufferTooSmall);
    return;
  }
  if (NameIsBad(items[0])) return;
  std::vector<std::string> names = Matches(items[0]);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Checked one item at a time, so the names before the unsuitable item have already been stored
    // when the error is reported.
    if (i + 1 >= items.size() || items[i + 1].size() < kListItemWidth) {
      Fail(kBufferTooSmall);
      return;
    }
    std::string& item = items[i + 1];
    item = names[i];
    // A name longer than the width is stored whole, not cut.
    if (item.size() < kListItemWidth) item.resize(kListItemWidth, ' ');
  }
}

int DosFiles::CurrentDrive() {
  error_ = 0;
  return 'C';
}

std::string DosFiles::CurrentDirectory(std::string_view drive) {
  error_ = 0;
  if (!drive.empty() && FoldCase(drive[0]) != 'C') {
    Fail(kInvalidDrive);
    return {};
  }
  std::vector<char> buffer(256);
  // ERANGE means the path did not fit, so the buffer doubles, 256 to 512 and so on, until it does;
  // any other error ends the attempt.
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) {
      Fail(errno == ENOENT ? kPathNotFound
                           : DosErrorFromErrno(errno));  // the directory itself is gone
      return {};
    }
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

int DosFiles::DosVersion() {
  error_ = 0;
  return 500;
}

// Opens (creating or truncating) a copy's destination; -1 with the error set on failure. A file
// without any write permission counts as read-only for everyone, as the read-only attribute did.
int DosFiles::CreateDestination(const std::string& path) {
  struct stat st;
  bool exists = stat(path.c_str(), &st) == 0;
  if (exists && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {
    Fail(kReadOnlyConflict);
    return -1;
  }
  // O_NONBLOCK makes opening a FIFO without a reader fail with ENXIO instead of hanging.
  int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) {
    int err = errno;
    // Refused permission on an existing regular file is reported as a read-only conflict;
    // elsewhere it goes through the usual mapping.
    if ((err == EACCES || err == EPERM) && exists && S_ISREG(st.st_mode)) {
      Fail(kReadOnlyConflict);
    } else {
      FailPath(err, path);
    }
    return -1;
  }
  // Blocking mode returns once the file is open, so that a slow device makes WriteAll wait rather
  // than fail with EAGAIN.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Copies in to out through the buffer; false with the error set when a read or write failed.
bool DosFiles::CopyBytes(int in, int out, std::string& buffer) {
  while (true) {
    // Each round takes up to a whole buffer. A short round is still written, and the following
    // read shows whether it was the end or a failure.
    long n = ReadAll(in, buffer.data(), buffer.size());
    if (n < 0) {
      Fail(DosErrorFromErrno(errno));
      return false;
    }
    if (n == 0) return true;
    if (const int err =
            WriteAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
      Fail(DosErrorFromErrno(err));
      return false;
    }
  }
}

// Creates the destination and fills it from in; a copy that failed half-way is deleted (devices
// such as printers are only written, never deleted). The destination gets the source's times.
void DosFiles::WriteCopy(int in, const struct stat& inStat, const std::string& to,
                         std::string& buffer) {
  int out = CreateDestination(to);
  if (out < 0) return;
  struct stat outStat;
  // Decided from the open descriptor, and before copying, because it controls whether a failed
  // copy is deleted.
  bool regular = fstat(out, &outStat) == 0 && S_ISREG(outStat.st_mode);
  bool copied = CopyBytes(in, out, buffer);
  if (copied && regular) {
    // Set after the last write, since writing would move the modification time again.
    const struct timespec times[2] = {inStat.st_atim, inStat.st_mtim};
    futimens(out, times);
  }
  // Some write errors surface only at close, so its result counts as part of the copy. An earlier
  // error is kept rather than replaced.
  if (close(out) != 0 && copied) {
    Fail(DosErrorFromErrno(errno));
    copied = false;
  }
  if (!copied && regular) unlink(to.c_str());
}

// Returns how far it got: 0 when the buffer is too small, 1 when the source was refused, 2 once
// the destination is reached. Success also gives 2, so the error number must be consulted. The
// typed keys are discarded even if the copy is then refused.
int DosFiles::CopyFile(std::string_view source, std::string_view destination, std::string& buffer) {
  error_ = 0;
  if (discardTypedKeys_) discardTypedKeys_();
  if (buffer.size() < kMinCopyBuffer) {
    Fail(kBufferTooSmall);
    return 0;
  }
  if (NameIsBad(source)) return 1;
  std::string from = ResolveFileName(source);
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (in < 0) {
    FailPath(errno, from);
    return 1;
  }
  struct stat inStat;
  if (fstat(in, &inStat) != 0 || !S_ISREG(inStat.st_mode)) {
    Fail(kAccessDenied);
    close(in);
    return 1;
  }
  if (NameIsBad(destination)) {
    close(in);
    return 2;
  }
  std::string to = ResolveFileName(destination);
  struct stat toStat;
  // Comparing device and inode also recognises the source behind a hard link, a symbolic link or
  // another spelling of the path.
  if (stat(to.c_str(), &toStat) == 0 && toStat.st_dev == inStat.st_dev &&
      toStat.st_ino == inStat.st_ino) {
    Fail(kInvalidParameter);  // a file copied onto itself would be emptied first
    close(in);
    return 2;
  }
  WriteCopy(in, inStat, to, buffer);
  close(in);
  return 2;
}

// Returns a descriptor the caller must close, or -1 with errno set. Opening without blocking keeps
// a FIFO from hanging the call; blocking mode is restored once the file proves to be regular.
int OpenRegularFileForReading(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    // Set after close, which may itself change errno; DosErrorFromErrno turns EACCES into
    // kAccessDenied.
    errno = EACCES;
    return -1;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

int DosFiles::FileOpen(std::string_view name) {
  error_ = 0;
  if (NameIsBad(name)) return -1;
  std::string path = ResolveFileName(name);
  // Not blocking, so that a FIFO cannot hang the program; only regular files are kept.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    FailPath(errno, path);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    Fail(kAccessDenied);
    return -1;
  }
  // The lowest free slot is reused first. With descriptors_ holding 3, -1, 7 the new file gets
  // slot 1 and handle 6; with none free the list grows by one.
  auto free = std::find(descriptors_.begin(), descriptors_.end(), -1);
  // The iterator must be taken from insert, as growing the vector can invalidate the old one.
  if (free == descriptors_.end()) free = descriptors_.insert(descriptors_.end(), -1);
  *free = fd;
  return kFirstHandle + static_cast<int>(free - descriptors_.begin());
}

void DosFiles::FileClose(int handle) {
  error_ = 0;
  int fd = Descriptor(handle);
  if (fd < 0) return;
  // Freed before close, so the handle is gone even if close reports an error and a later use
  // cannot reach a recycled descriptor.
  descriptors_[static_cast<std::size_t>(handle - kFirstHandle)] = -1;
  if (close(fd) != 0) Fail(DosErrorFromErrno(errno));
}

// Reads a whole buffer, looks for a carriage return, then moves the file position back to just
// after the line. The buffer's size thus bounds the line length, and its old contents are
// overwritten.
std::string DosFiles::FileReadLine(int handle, std::string& buffer) {
  error_ = 0;
  int fd = Descriptor(handle);
  if (fd < 0) return {};
  if (buffer.empty()) {
    Fail(kBufferTooSmall);
    return {};
  }
  long n = ReadAll(fd, buffer.data(), buffer.size());
  if (n < 0) {
    Fail(DosErrorFromErrno(errno));
    return {};
  }
  if (n == 0) {
    Fail(kInputPastEnd);
    return {};
  }
  std::size_t read = static_cast<std::size_t>(n);
  std::size_t length = read;
  // For "AB\r\nCDEFGH" read into ten bytes, length is 2 and the seek is 2 + 2 - 10 = -6, leaving
  // the position at "C". If the carriage return is the last byte read, the seek is +1, over the
  // line feed still in the file.
  if (const void* cr = std::memchr(buffer.data(), '\r', read)) {
    length = static_cast<std::size_t>(static_cast<const char*>(cr) - buffer.data());
    // Past the carriage return and the line feed that follows it.
    lseek(fd, static_cast<off_t>(length + 2) - static_cast<off_t>(read), SEEK_CUR);
  } else if (read == buffer.size()) {
    // The part read is still returned and the position stays after it, so the next call goes on
    // from there.
    Fail(kBufferTooSmall);  // the line may go on beyond the buffer
  }
  // Drops a Ctrl+Z at the end of the text, the DOS end-of-file mark.
  if (length > 0 && buffer[length - 1] == '\x1a') --length;
  return buffer.substr(0, length);
}

// Tries to read one byte and steps back over it if there was one. Returns -1 at the end, and also
// for a bad handle or a read error, so a loop reading until the end stops on failure as well.
int DosFiles::FileAtEnd(int handle) {
  error_ = 0;
  int fd = Descriptor(handle);
  if (fd < 0) return -1;
  char byte;
  long n = ReadAll(fd, &byte, 1);
  if (n < 0) {
    Fail(DosErrorFromErrno(errno));
    return -1;
  }
  if (n == 0) return -1;
  lseek(fd, -1, SEEK_CUR);
  return 0;
}

void DosFiles::FileSeek(int handle, std::int64_t position) {
  error_ = 0;
  if (handle == 0) {
    Fail(kBadFileNumber);
    return;
  }
  int fd = Descriptor(handle);
  if (fd < 0) return;
  // Counts from the start of the file. A negative position fails with EINVAL, reported as
  // kInvalidParameter; one beyond the end is accepted, and the next read there reports
  // kInputPastEnd.
  if (lseek(fd, static_cast<off_t>(position), SEEK_SET) < 0) Fail(DosErrorFromErrno(errno));
}

// Leaves error_ alone, unlike Descriptor, and gives -1 for a closed or unknown handle. The
// descriptor still belongs to this object, which closes it in FileClose or the destructor.
int DosFiles::SystemDescriptor(int handle) const {
  const std::size_t slot = static_cast<std::size_t>(handle - kFirstHandle);
  if (handle < kFirstHandle || slot >= descriptors_.size()) return -1;
  return descriptors_[slot];
}

// Asks the system for the size, so the reading position stays where it was; -1 signals failure.
std::int64_t DosFiles::FileSize(int handle) {
  error_ = 0;
  int fd = Descriptor(handle);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    Fail(DosErrorFromErrno(errno));
    return -1;
  }
  return static_cast<std::int64_t>(st.st_size);
}

}  // namespace console
