#include "viewfima/text_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

namespace {

constexpr std::size_t kFindBlockBytes = 1 << 20;

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

// The first place in [p, end) of the find block where text (capitals) starts, letters matching
// either way. The next places of the first character in either case are looked up with memchr
// and remembered, so that searches from place after place in one block read it only once.
const char* TextFile::FindIn(const char* p, const char* end, std::string_view text) {
  const char hi = text[0], lo = (hi >= 'A' && hi <= 'Z') ? static_cast<char>(hi + 32) : hi;
  if (memoKey_ != hi || memoStart_ != findStart_) {
    memoKey_ = hi;
    memoStart_ = findStart_;
    memoHi_ = memoLo_ = nullptr;
  }
  const auto next = [end](const char* from, char c) {
    const void* q =
        from < end ? std::memchr(from, c, static_cast<std::size_t>(end - from)) : nullptr;
    return q != nullptr ? static_cast<const char*>(q) : end;
  };
  if (memoHi_ == nullptr || memoHi_ < p) memoHi_ = next(p, hi);
  if (memoLo_ == nullptr || memoLo_ < p) memoLo_ = lo != hi ? next(p, lo) : end;
  while (true) {
    const bool takeHi = memoHi_ <= memoLo_;
    const char* q = takeHi ? memoHi_ : memoLo_;
    if (end - q < static_cast<std::ptrdiff_t>(text.size())) return nullptr;
    std::size_t i = 1;
    while (i < text.size() && Upper(q[i]) == text[i]) ++i;
    if (i == text.size()) return q;
    if (takeHi) {
      memoHi_ = next(q + 1, hi);
    } else {
      memoLo_ = next(q + 1, lo);
    }
  }
}

std::int64_t TextFile::FindCaseless(std::int64_t from, std::string_view text) {
  if (text.empty()) return from;
  if (!findBlock_) findBlock_ = std::make_unique<char[]>(kFindBlockBytes);
  const auto size = static_cast<std::int64_t>(text.size());
  while (true) {
    // The block read last serves while the text would fit in what it holds from there on.
    if (from < findStart_ || from + size > findStart_ + findLength_) {
      const ssize_t n = pread(fd_, findBlock_.get(), kFindBlockBytes, from);
      if (n < 0 && errno == EINTR) continue;
      findStart_ = from;
      findLength_ = n > 0 ? n : 0;
      memoStart_ = -1;
      if (findLength_ < size) return -1;
    }
    const char* begin = findBlock_.get() + (from - findStart_);
    const char* end = findBlock_.get() + findLength_;
    if (const char* found = FindIn(begin, end, text))
      return findStart_ + (found - findBlock_.get());
    from = findStart_ + findLength_ - size + 1;
  }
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
