// Writing the CSV file of a table's studies (an export).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "console/dos_files.h"
#include "spreadma/data/csv.h"
#include "spreadma/data/number_text.h"

namespace spreadma {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string OriginName(int column) {
  return std::string(CsvColumnName(column)) + "_origin";
}

void AppendOrigin(std::string& out, std::int16_t flag, float value) {
  switch (flag) {
    case kComputed:
      if (value != BlankValue) out += "computed";
      return;
    case kTyped:
      out += "typed";
      return;
    case kDerived:
      out += "dialog";
      return;
    default:
      out += std::to_string(flag);
  }
}

// Appends a cell's number text without its leading blank (nothing for an empty cell).
void AppendCell(std::string& out, float value) {
  if (value == BlankValue || !std::isfinite(value)) return;
  const std::size_t at = out.size();
  AppendNumberText(out, value);
  if (out[at] == ' ') out.erase(at, 1);
}

// Appends a text field, in quotes (with quotes doubled) when it holds a separator, a quote or a
// line end, or starts or ends with a blank.
void AppendField(std::string& out, std::string_view text) {
  const bool quote = text.find_first_of(",;\"\r\n") != std::string_view::npos ||
                     (!text.empty() && (IsBlank(text.front()) || IsBlank(text.back())));
  if (!quote) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

bool RowHoldsSomething(const ValueRow& values, const OriginRow& origins) {
  for (int c = kP; c <= kN; ++c) {
    if (values[c] != BlankValue || origins[c] != 0) return true;
  }
  return false;
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int f) : fd(f) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  int Close() {
    const int rc = ::close(fd);
    fd = -1;
    return rc == 0 ? 0 : errno;
  }
};

FileResult ErrnoFailure(int err, const std::string& path) {
  int number = console::DosErrorFromErrno(err);
  if (err == ENOENT) {
    const std::filesystem::path dir = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!dir.empty() && !std::filesystem::is_directory(dir, ec)) number = kErrorPathNotFound;
  }
  return {number, console::DosErrorText(number)};
}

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

// Creates, exclusively, a temporary file beside target; its name goes to name.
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

// Writes bytes to path through a temporary file that is flushed and renamed over path.
FileResult WriteFileSafely(const std::string& path, std::string_view bytes) {
  if (path.empty()) return {kErrorBadFileName, console::DosErrorText(kErrorBadFileName)};
  const std::string target = console::ResolveFileName(path);
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) {
    return {kErrorAccessDenied, console::DosErrorText(kErrorAccessDenied)};
  }
  if (exists && ::access(target.c_str(), W_OK) != 0) return ErrnoFailure(errno, target);
  std::string temporary;
  Descriptor file(CreateTemporary(target, exists ? 0600 : 0666, temporary));
  if (file.fd < 0) return ErrnoFailure(errno, target);
  int err = WriteAll(file.fd, bytes);
  if (err == 0 && exists && ::fchmod(file.fd, existing.st_mode & 07777) != 0) err = errno;
  if (err == 0 && ::fsync(file.fd) != 0) err = errno;
  const int close_err = file.Close();
  if (err == 0) err = close_err;
  if (err == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temporary.c_str());
    return ErrnoFailure(err, target);
  }
  std::filesystem::path dir = std::filesystem::path(target).parent_path();
  if (dir.empty()) dir = ".";
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return {};
}

}  // namespace

std::string StudiesCsvText(const TableData& data, const std::vector<std::string>* labels) {
  if (labels != nullptr && labels->empty()) labels = nullptr;
  std::string out = labels != nullptr ? "row,study" : "row";
  for (int c = kP; c <= kN; ++c) (out += ',') += CsvColumnName(c);
  for (int c = kP; c <= kN; ++c) (out += ',') += OriginName(c);
  out += "\r\n";
  const int rows = std::min(data.MaxRows(), static_cast<int>(data.origins.size()) - 1);
  out.reserve(out.size() + static_cast<std::size_t>(rows) * 48);
  for (int r = 1; r <= rows; ++r) {
    const ValueRow& values = data.values[r];
    const OriginRow& origins = data.origins[r];
    const bool labelled =
        labels != nullptr && static_cast<std::size_t>(r) < labels->size() && !(*labels)[r].empty();
    if (!labelled && !RowHoldsSomething(values, origins)) continue;
    out += std::to_string(r);
    if (labels != nullptr) {
      out += ',';
      if (static_cast<std::size_t>(r) < labels->size()) AppendField(out, (*labels)[r]);
    }
    for (int c = kP; c <= kN; ++c) {
      out += ',';
      AppendCell(out, values[c]);
    }
    for (int c = kP; c <= kN; ++c) {
      out += ',';
      AppendOrigin(out, origins[c], values[c]);
    }
    out += "\r\n";
  }
  return out;
}

FileResult SaveStudiesCsv(const TableData& data, const std::string& path,
                          const std::vector<std::string>* labels) {
  return WriteFileSafely(path, StudiesCsvText(data, labels));
}

}  // namespace spreadma
