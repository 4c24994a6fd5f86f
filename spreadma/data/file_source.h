// Where the readers of the data file and of CSV files take their bytes from (memory or an open
// file), the descriptor they read through, and the error a failed open of a file is reported
// with. Header only: every program that reads either file compiles it in.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "console/dos_files.h"
#include "spreadma/data/table_file.h"

namespace spreadma {

// The bytes of a file: Read fills up to size bytes and returns how many (0 at the end), or -1
// on a read error with errno set.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual long Read(char* buffer, std::size_t size) = 0;
};

// The bytes of a text in memory.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  long Read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, bytes_.size());
    if (n > 0) std::memcpy(buffer, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return static_cast<long>(n);
  }

 private:
  std::string_view bytes_;
};

// The bytes of an open file, read on after signals and short reads (console::ReadAll).
class DescriptorSource final : public ByteSource {
 public:
  explicit DescriptorSource(int fd) : fd_(fd) {}
  long Read(char* buffer, std::size_t size) override { return console::ReadAll(fd_, buffer, size); }

 private:
  int fd_;
};

// Closes a descriptor when it goes out of scope (a negative one is not open).
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int f) : fd(f) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// The outcome for error number `number`, with the text of the program's error table.
inline FileResult Failure(int number) {
  return {number, console::DosErrorText(number)};
}

// The outcome of a system error err met on path: its error number (console::DosErrorFromErrno),
// except that a missing file whose directory is missing too is "Path not found".
inline FileResult ErrnoFailure(int err, const std::string& path) {
  if (err == ENOENT) {
    const std::filesystem::path dir = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!dir.empty() && !std::filesystem::is_directory(dir, ec)) {
      return Failure(kErrorPathNotFound);
    }
  }
  return Failure(console::DosErrorFromErrno(err));
}

// Opens the regular file at path for reading (console::ResolveFileName, so a name that differs
// from the file's only in letter case finds it); an empty name is "Bad filename". On failure
// file.fd is negative and the outcome says why.
inline FileResult OpenForReading(const std::string& path, Descriptor& file) {
  if (path.empty()) return Failure(kErrorBadFileName);
  const std::string name = console::ResolveFileName(path);
  file.fd = console::OpenRegularFileForReading(name);
  if (file.fd < 0) return ErrnoFailure(errno, name);
  return {};
}

// Reads the regular file at path: read(ByteSource&) gets its bytes and its result is returned;
// when the file cannot be opened (OpenForReading), failed(const FileResult&) gives the result.
template <typename Read, typename Failed>
auto ReadFileBytes(const std::string& path, Read&& read, Failed&& failed) {
  Descriptor file(-1);
  const FileResult opened = OpenForReading(path, file);
  if (!opened.ok()) return failed(opened);
  DescriptorSource source(file.fd);
  return read(static_cast<ByteSource&>(source));
}

}  // namespace spreadma
