#include "viewfima/text_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace viewfima {

TextFile::TextFile(int fd)
    : fd_(fd),
      index_(fd),
      cache_(std::make_unique<char[]>(static_cast<std::size_t>(kCacheBytes))) {}

std::string_view TextFile::Bytes(std::int64_t from, std::int64_t count) {
  count = std::min(count, kCacheBytes);
  if (from < cacheStart_ || from + count > cacheStart_ + cacheLength_) {
    cacheStart_ = from;
    cacheLength_ = 0;
    while (true) {
      const ssize_t n = pread(fd_, cache_.get(), static_cast<std::size_t>(kCacheBytes), from);
      if (n < 0 && errno == EINTR) continue;
      cacheLength_ = n > 0 ? n : 0;
      break;
    }
  }
  const std::int64_t offset = from - cacheStart_;
  const std::int64_t have = std::clamp<std::int64_t>(cacheLength_ - offset, 0, count);
  return {cache_.get() + offset, static_cast<std::size_t>(have)};
}

void TextFile::ShownLine(std::int64_t k, int stripFlag, std::size_t maxChars, std::string& out) {
  out.clear();
  if (!index_.Has(k)) return;
  const std::int64_t start = index_.Start(k);
  const std::int64_t length = index_.End(k) - start;
  // A character takes at most four bytes: this many bytes give maxChars characters.
  const auto wanted = static_cast<std::int64_t>(maxChars) * 4 + 4;
  const bool cut = length > wanted;
  std::string_view raw = Bytes(start, cut ? wanted : length);
  if (!cut) {
    if (!raw.empty() && raw.back() == '\n') raw.remove_suffix(1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    // The end-of-file mark that old editors put after the last line.
    const bool lastInFile = index_.Complete() && index_.End(k) == index_.Scanned();
    if (lastInFile && !raw.empty() && raw.back() == '\x1a') raw.remove_suffix(1);
  }
  Prepared p = PrepareLine(raw, CurrentEncoding(), stripFlag, maxChars, cut, out);
  if (p.invalid) {
    invalidSeen_ = true;
    PrepareLine(raw, Encoding::kBytes, stripFlag, maxChars, cut, out);
  }
}

}  // namespace viewfima
