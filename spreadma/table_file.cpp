#include "spreadma/table_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "console/dos_files.h"
#include "spreadma/number_text.h"

namespace spreadma {
namespace {

// ---------------------------------------------------------------------------------------------
// Writing

// Appends one item as printed into a file: the number text, one blank, CR LF.
void AppendItem(std::string& out, const std::string& text) {
  out += text;
  out += " \r\n";
}

// The file text of a stored single; values that are not finite are written as empty cells.
const std::string& ValueText(float value, std::string& scratch) {
  static const std::string blank = NumberText(BlankValue);
  if (value == BlankValue || !std::isfinite(value)) return blank;
  scratch = NumberText(value);
  return scratch;
}

// Calls sink with successive pieces of the file text (each at most about chunk bytes); stops
// early when sink returns false. Returns whether every piece was accepted.
template <typename Sink>
bool WriteTableText(const TableData& data, std::size_t chunk, Sink&& sink) {
  std::string out, scratch;
  out.reserve(chunk + 64);
  AppendItem(out, NumberText(static_cast<std::int16_t>(data.MaxRows())));
  AppendItem(out, NumberText(static_cast<std::int16_t>(kStatisticColumns)));
  for (const ValueRow& row : data.results) {
    for (int c = 1; c <= kStatisticColumns; ++c) AppendItem(out, ValueText(row[c], scratch));
  }
  const std::string zero_flag = NumberText(std::int16_t{0});
  for (int r = 1; r <= data.MaxRows(); ++r) {
    for (int c = 1; c <= kStatisticColumns; ++c) {
      AppendItem(out, ValueText(data.values[r][c], scratch));
      const std::int16_t flag = data.origins[r][c];
      AppendItem(out, flag == 0 ? zero_flag : NumberText(flag));
    }
    if (out.size() >= chunk) {
      if (!sink(std::string_view(out))) return false;
      out.clear();
    }
  }
  return out.empty() || sink(std::string_view(out));
}

// ---------------------------------------------------------------------------------------------
// Reading

// Where the bytes of a file come from: Read fills up to size bytes and returns how many (0 at
// the end), or -1 on a read error with errno set.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual long Read(char* buffer, std::size_t size) = 0;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  long Read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, bytes_.size());
    std::memcpy(buffer, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return static_cast<long>(n);
  }

 private:
  std::string_view bytes_;
};

class DescriptorSource : public ByteSource {
 public:
  explicit DescriptorSource(int fd) : fd_(fd) {}
  long Read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0 || errno != EINTR) return static_cast<long>(n);
    }
  }

 private:
  int fd_;
};

constexpr std::size_t kMaximumItemLength = 128;  // far longer than any number text
constexpr int kEndOfData = -1;
constexpr char kCtrlZ = 26;  // the end-of-file mark of old text files

// Splits the bytes of a data file into items. Blanks, tabs and line ends in front of an item
// are skipped; the item runs up to the next blank, tab, comma or line end; the blanks after
// it and one comma (or one line end) are consumed.
class ItemReader {
 public:
  explicit ItemReader(ByteSource& source) : source_(source) {}

  enum class Status { kItem, kEnd, kReadError, kTooLong };

  // Reads the next item into item.
  Status Next(std::string& item) {
    item.clear();
    int c = Peek();
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = Advance();
    if (c == kEndOfData) return read_errno_ != 0 ? Status::kReadError : Status::kEnd;
    item_line_ = line_;
    while (c != kEndOfData && c != ' ' && c != '\t' && c != ',' && c != '\r' && c != '\n') {
      if (item.size() >= kMaximumItemLength) return Status::kTooLong;
      item.push_back(static_cast<char>(c));
      c = Advance();
    }
    if (read_errno_ != 0) return Status::kReadError;
    while (c == ' ' || c == '\t') c = Advance();
    if (c == ',') {
      Advance();
    } else if (c == '\r' || c == '\n') {
      if (Advance() == '\n' && c == '\r') Advance();
    }
    return Status::kItem;
  }

  int item_line() const { return item_line_; }
  int read_errno() const { return read_errno_; }

 private:
  // The next byte, or kEndOfData at the end of the data (or a Ctrl-Z, or a read error).
  int Peek() {
    if (pos_ == len_ && !Fill()) return kEndOfData;
    const char c = buffer_[pos_];
    return c == kCtrlZ ? kEndOfData : static_cast<unsigned char>(c);
  }

  // Consumes the current byte, counting line ends, and returns the next one.
  int Advance() {
    const char c = buffer_[pos_++];
    if (c == '\r' || (c == '\n' && !after_cr_)) ++line_;
    after_cr_ = c == '\r';
    return Peek();
  }

  bool Fill() {
    if (at_end_) return false;
    const long n = source_.Read(buffer_.data(), buffer_.size());
    if (n <= 0) {
      at_end_ = true;
      if (n < 0) read_errno_ = errno != 0 ? errno : EIO;
      return false;
    }
    pos_ = 0;
    len_ = static_cast<std::size_t>(n);
    return true;
  }

  ByteSource& source_;
  std::vector<char> buffer_ = std::vector<char>(65536);
  std::size_t pos_ = 0, len_ = 0;
  bool at_end_ = false, after_cr_ = false;
  int line_ = 1, item_line_ = 1, read_errno_ = 0;
};

// Reads the numbers of a data file in order, remembering the first problem.
class TableReader {
 public:
  explicit TableReader(ByteSource& source) : items_(source) {}

  // Reads a number rounded to the nearest integer (halves to the even one), any size.
  bool ReadWhole(double& out) {
    if (!NextNumber()) return false;
    out = std::nearbyint(scan_.value);
    return true;
  }

  // Reads a 16-bit integer (rounded to the nearest integer).
  bool ReadInteger(std::int16_t& out) {
    double whole = 0;
    if (!ReadWhole(whole)) return false;
    if (!(whole >= -32768.0 && whole <= 32767.0)) return Overflow();
    out = static_cast<std::int16_t>(whole);
    return true;
  }

  // Reads a single (the nearest single to the number written).
  bool ReadSingle(float& out) {
    if (!NextNumber()) return false;
    if (!scan_.single_in_range) return Overflow();
    out = scan_.single;
    return true;
  }

  bool Fail(int number, std::string message) {
    result_ = {number, std::move(message)};
    return false;
  }
  int item_line() const { return items_.item_line(); }
  const FileResult& result() const { return result_; }

 private:
  bool NextNumber() {
    switch (items_.Next(item_)) {
      case ItemReader::Status::kEnd:
        return Fail(kErrorInputPastEnd, console::DosErrorText(kErrorInputPastEnd));
      case ItemReader::Status::kReadError: {
        const int number = console::DosErrorFromErrno(items_.read_errno());
        return Fail(number, console::DosErrorText(number));
      }
      case ItemReader::Status::kTooLong:
        return NotANumber();
      case ItemReader::Status::kItem:
        break;
    }
    scan_ = ScanNumber(item_);
    if (!scan_.found || scan_.end != item_.size()) return NotANumber();
    return true;
  }
  bool NotANumber() {
    return Fail(kErrorNotANumber, "Not a number in line " + std::to_string(item_line()));
  }
  bool Overflow() {
    return Fail(kErrorOverflow, "Number out of range in line " + std::to_string(item_line()));
  }

  ItemReader items_;
  std::string item_;
  ScannedNumber scan_;
  FileResult result_;
};

// Reads the head (row and column counts) and checks them; rows is raised to the minimum.
bool ReadHead(TableReader& in, int& rows_in_file, int& columns) {
  double rows = 0;
  if (!in.ReadWhole(rows)) return false;
  if (rows > kMaximumRows) {
    return in.Fail(kErrorOverflow,
                   "Too many rows in the file (at most " + std::to_string(kMaximumRows) + ")");
  }
  std::int16_t cols = 0;
  if (!in.ReadInteger(cols)) return false;
  if (cols < 1 || cols > kMaximumFileColumns) {
    return in.Fail(kErrorBadColumnCount,
                   "Bad column count in the file (" + std::to_string(cols) + ")");
  }
  // A count below the minimum (even a negative one) still makes a table of the minimum size.
  rows_in_file = rows < 0 ? 0 : static_cast<int>(rows);
  columns = cols;
  return true;
}

// Reads one row's values (and flags when origins is given) for the file's column count;
// columns beyond the table's eight are read and dropped.
bool ReadRow(TableReader& in, int columns, ValueRow& values, OriginRow* origins) {
  float value = 0.0f;
  std::int16_t flag = 0;
  for (int c = 1; c <= columns; ++c) {
    if (!in.ReadSingle(value)) return false;
    if (origins != nullptr && !in.ReadInteger(flag)) return false;
    if (c <= kStatisticColumns) {
      values[c] = value;
      if (origins != nullptr) (*origins)[c] = flag;
    }
  }
  return true;
}

FileResult ReadTable(ByteSource& source, TableData& out) {
  TableReader in(source);
  int rows_in_file = 0, columns = 0;
  if (!ReadHead(in, rows_in_file, columns)) return in.result();
  TableData data = TableData::Fresh(std::max(rows_in_file, kMinimumRows));
  for (ValueRow& row : data.results) {
    if (!ReadRow(in, columns, row, nullptr)) return in.result();
  }
  for (int r = 1; r <= rows_in_file; ++r) {
    if (!ReadRow(in, columns, data.values[r], &data.origins[r])) return in.result();
  }
  out = std::move(data);
  return {};
}

// ---------------------------------------------------------------------------------------------
// Files

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int f) : fd(f) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  // Closes now and reports the close's own failure as an errno value (0 when it succeeded).
  int Close() {
    const int rc = ::close(fd);
    fd = -1;
    return rc == 0 ? 0 : errno;
  }
};

FileResult Failure(int number) {
  return {number, console::DosErrorText(number)};
}

// The error number of a system error met on path: a missing file is 53, or 76 when the
// directory it should be in is missing.
int ErrnoToFileError(int err, const std::string& path) {
  if (err == ENOENT) {
    std::filesystem::path dir = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!dir.empty() && !std::filesystem::is_directory(dir, ec)) return kErrorPathNotFound;
  }
  return console::DosErrorFromErrno(err);
}

FileResult ErrnoFailure(int err, const std::string& path) {
  return Failure(ErrnoToFileError(err, path));
}

// Writes all bytes, retrying short writes; returns 0 or the errno value of the failure.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Creates and opens, exclusively, a temporary file beside target whose name is set in name.
int CreateTemporary(const std::string& target, mode_t mode, std::string& name) {
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + ".~" + std::to_string(::getpid()) + "-" + std::to_string(stamp % 1000000) +
           "-" + std::to_string(attempt);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Flushes the directory that holds path, so that a rename in it is on disk too.
void SyncDirectory(const std::string& path) {
  std::filesystem::path dir = std::filesystem::path(path).parent_path();
  if (dir.empty()) dir = ".";
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string TableFileText(const TableData& data) {
  std::string text;
  WriteTableText(data, std::size_t{1} << 20, [&](std::string_view piece) {
    text += piece;
    return true;
  });
  return text;
}

FileResult ParseTableFile(std::string_view bytes, TableData& out) {
  MemorySource source(bytes);
  return ReadTable(source, out);
}

FileResult LoadTableFile(const std::string& path, TableData& out) {
  if (path.empty()) return Failure(kErrorBadFileName);
  const std::string name = console::ResolveFileName(path);
  Descriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) return ErrnoFailure(errno, name);
  DescriptorSource source(file.fd);
  return ReadTable(source, out);
}

FileResult LoadTable(TableModel& model, const std::string& path) {
  TableData data;
  FileResult result = LoadTableFile(path, data);
  if (result.ok()) model.Replace(std::move(data));
  return result;
}

FileResult SaveTableFile(const TableData& data, const std::string& path) {
  if (path.empty()) return Failure(kErrorBadFileName);
  const std::string target = console::ResolveFileName(path);
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return Failure(kErrorAccessDenied);
  // A plain overwrite of a write-protected file would fail; the rename must not get round it.
  if (exists && ::access(target.c_str(), W_OK) != 0) return ErrnoFailure(errno, target);
  std::string temporary;
  // A new file gets the usual permissions (the umask applies); a replaced one keeps its own.
  Descriptor file(CreateTemporary(target, exists ? 0600 : 0666, temporary));
  if (file.fd < 0) return ErrnoFailure(errno, target);
  int err = 0;
  WriteTableText(data, std::size_t{1} << 16, [&](std::string_view piece) {
    err = WriteAll(file.fd, piece);
    return err == 0;
  });
  if (err == 0 && exists && ::fchmod(file.fd, existing.st_mode & 07777) != 0) err = errno;
  if (err == 0 && ::fsync(file.fd) != 0) err = errno;
  const int close_err = file.Close();
  if (err == 0) err = close_err;
  if (err == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temporary.c_str());
    return ErrnoFailure(err, target);
  }
  SyncDirectory(target);
  return {};
}

}  // namespace spreadma
