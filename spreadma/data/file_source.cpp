/*
 * Opens and reads files through descriptors, reporting failures to open as a FileResult with
 * number and text. OpenForReading stores the descriptor in a Descriptor, whose destructor closes
 * it.
 */
#include "spreadma/data/file_source.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "console/dos_files.h"

namespace spreadma {

long DescriptorSource::Read(char* buffer, std::size_t size) {
  return console::ReadAll(fd_, buffer, size);
}

Descriptor::~Descriptor() {
  if (fd >= 0) ::close(fd);
}

FileResult Failure(int number) {
  return {number, console::DosErrorText(number)};
}

FileResult ErrnoFailure(int err, const std::string& path) {
  // ENOENT covers a missing file and a missing directory, so the parent is checked: "x/a.csv"
  // without directory x gives kErrorPathNotFound. A bare name has no parent to check.
  if (err == ENOENT) {
    const std::filesystem::path dir = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!dir.empty() && !std::filesystem::is_directory(dir, ec)) {
      return Failure(kErrorPathNotFound);
    }
  }
  return Failure(console::DosErrorFromErrno(err));
}

FileResult OpenForReading(const std::string& path, Descriptor& file) {
  if (path.empty()) return Failure(kErrorBadFileName);
  const std::string name = console::ResolveFileName(path);
  file.fd = console::OpenRegularFileForReading(name);
  if (file.fd < 0) return ErrnoFailure(errno, name);
  return {};
}

}  // namespace spreadma
