#include "viewfima/text_file.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "viewfima/read_at.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "viewfima/read_at.h"

namespace viewfima {

TextFile::TextFile(int fd)
    : fd_(fd),
      index_(fd),
      cache_(std::make_unique<char[]>(static_cast<std::size_t>(kCacheBytes))) {}

std::string_view TextFile::Bytes(std::int64_t from, std::int64_t count) {
  count = std::min(count, kCacheBytes);
  if (from < cacheStart_ || from + count > cacheStart_ + cacheLength_) {
    cacheStart_ = from;
    cacheLength_ = ReadAt(fd_, cache_.get(), kCacheBytes, from);
  }
  const std::int64_t offset = from - cacheStart_;
  const std::int64_t have = std::clamp<std::int64_t>(cacheLength_ - offset, 0, count);
  return {cache_.get() + offset, static_cast<std::size_t>(have)};
}

namespace {

constexpr std::int64_t kFindBlockBytes = 1 << 20;
constexpr std::int64_t kFindSlack = 64;  // readable bytes after a block, for word compares

// Calls check(i) for each position i in [from, to) of buf that holds a or b, in order, until
// check returns true; returns that position, or to.
template <class F>
std::size_t FindEither(const char* buf, std::size_t from, std::size_t to, char a, char b,
                       F&& check) {
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b);
  for (; i + 64 <= to; i += 64) {
    std::uint64_t m = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + i + 16 * k));
      const __m128i eq = _mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb));
      m |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(eq))) << (16 * k);
    }
    for (; m != 0; m &= m - 1) {
      const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(m));
      if (check(at)) return at;
    }
  }
#endif
  for (; i < to; ++i) {
    if ((buf[i] == a || buf[i] == b) && check(i)) return i;
  }
  return to;
}

}  // namespace

// Reads the file a block at a time from just before from; in each block the anchor is looked
// for in both cases at once, 64 bytes at a time, and the pattern checked around each place. A block
// overlaps the one before it by the bytes a match can take, so a match across two blocks is found.
std::int64_t TextFile::FindRaw(std::int64_t from, std::int64_t to, const RawPattern& pattern) {
  if (pattern.Empty()) return from < to ? from : -1;
  if (!findBlock_) findBlock_ = std::make_unique<char[]>(kFindBlockBytes + kFindSlack);
  const auto before = static_cast<std::int64_t>(pattern.Before());
  const auto after = static_cast<std::int64_t>(pattern.After());
  const char hi = pattern.AnchorUpper(), lo = pattern.AnchorLower();
  std::int64_t pos = std::max<std::int64_t>(from, 0);  // the next anchor place to look at
  while (pos < to) {
    const std::int64_t blockStart = std::max<std::int64_t>(pos - before, 0);
    const std::int64_t n = ReadAt(fd_, findBlock_.get(), kFindBlockBytes, blockStart);
    const bool last = n < kFindBlockBytes;
    const std::int64_t limit = std::min(to, blockStart + (last ? n : n - after));
    if (limit <= pos) return -1;
    const char* buf = findBlock_.get();
    std::size_t at = 0;
    const bool tabs = std::memchr(buf, '\t', static_cast<std::size_t>(n)) != nullptr;
    const auto matches = [&](std::size_t i) {
      return pattern.MatchesAt(buf, static_cast<std::size_t>(n), i, at, tabs) &&
             blockStart + static_cast<std::int64_t>(at) >= from;
    };
    const auto end = static_cast<std::size_t>(limit - blockStart);
    if (FindEither(buf, static_cast<std::size_t>(pos - blockStart), end, hi, lo, matches) < end)
      return blockStart + static_cast<std::int64_t>(at);
    if (last) return -1;
    pos = limit;
    if (pacer_ != nullptr && !pacer_->KeepGoing()) return -1;
  }
  return -1;
}

std::int64_t TextFile::FindCaseless(std::int64_t from, std::string_view text) {
  if (text.empty()) return from;
  const RawPattern pattern(text, 0);
  if (pattern.Text().size() != text.size()) return -1;  // not all of it can be looked for
  return FindRaw(from, INT64_MAX, pattern);
}

void TextFile::ShownLine(std::int64_t k, int stripFlag, std::size_t maxChars, std::string& out) {
  out.clear();
  if (!index_.Has(k)) return;
  const std::int64_t start = index_.Start(k);
  if (start >= 0) ShownLineAt(start, stripFlag, maxChars, out);
}

void TextFile::ShownLineAt(std::int64_t start, int stripFlag, std::size_t maxChars,
                           std::string& out) {
  // A character takes at most four bytes: this many bytes give maxChars characters.
  const auto wanted = static_cast<std::int64_t>(maxChars) * 4 + 4;
  std::string_view raw = Bytes(start, wanted);
  const auto lf = raw.find('\n'), cr = raw.find('\r');
  const auto lineEnd = std::min(lf, cr);
  bool cut = false;
  if (lineEnd != std::string_view::npos) {
    raw = raw.substr(0, lineEnd);
  } else if (static_cast<std::int64_t>(raw.size()) < wanted) {
    // The last line of the file, which may end in the end-of-file mark old editors put there.
    if (!raw.empty() && raw.back() == '\x1a') raw.remove_suffix(1);
  } else {
    cut = true;
  }
  Prepared p = PrepareLine(raw, CurrentEncoding(), stripFlag, maxChars, cut, out);
  if (p.invalid) {
    invalidSeen_ = true;
    PrepareLine(raw, Encoding::kBytes, stripFlag, maxChars, cut, out);
  }
}

}  // namespace viewfima
