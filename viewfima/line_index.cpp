#include "viewfima/line_index.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace viewfima {

LineIndex::LineIndex(int fd) : fd_(fd) {
  Append(0);
}

void LineIndex::Append(std::int64_t offset) {
  const auto u = static_cast<std::size_t>(count_);
  if ((u & (kChunk - 1)) == 0) chunks_.push_back(std::make_unique<std::int64_t[]>(kChunk));
  chunks_[u >> kChunkShift][u & (kChunk - 1)] = offset;
  ++count_;
}

// A start after a CR is recorded only when the byte after the CR is seen: a following LF belongs
// to the same line end (CR LF), anything else starts the next line.
void LineIndex::ScanBlock(const char* buf, std::size_t n, std::int64_t base) {
  std::size_t i = 0;
  if (afterCr_ && n > 0) {
    afterCr_ = false;
    if (buf[0] == '\n') {
      Append(base + 1);
      i = 1;
    } else {
      Append(base);
    }
  }
  const bool anyCr = std::memchr(buf + i, '\r', n - i) != nullptr;
  if (!anyCr) {
    // Only LF line ends here: the fast path.
    while (i < n) {
      const void* p = std::memchr(buf + i, '\n', n - i);
      if (p == nullptr) break;
      const auto at = static_cast<std::size_t>(static_cast<const char*>(p) - buf);
      Append(base + static_cast<std::int64_t>(at) + 1);
      i = at + 1;
    }
    return;
  }
  for (; i < n; ++i) {
    const char c = buf[i];
    if (c == '\n') {
      Append(base + static_cast<std::int64_t>(i) + 1);
    } else if (c == '\r') {
      if (i + 1 == n) {
        afterCr_ = true;
      } else if (buf[i + 1] == '\n') {
        Append(base + static_cast<std::int64_t>(i) + 2);
        ++i;
      } else {
        Append(base + static_cast<std::int64_t>(i) + 1);
      }
    }
  }
}

bool LineIndex::ScanSome(std::int64_t maxBytes) {
  if (!block_) block_ = std::make_unique<char[]>(static_cast<std::size_t>(kBlockBytes));
  std::int64_t done = 0;
  while (!complete_ && (done == 0 || done < maxBytes)) {
    const ssize_t n = pread(fd_, block_.get(), static_cast<std::size_t>(kBlockBytes), scanned_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The end of the file (or a read error, after which nothing more can be learnt).
      if (afterCr_) Append(scanned_);
      utf8_.Finish();
      afterCr_ = false;
      complete_ = true;
      block_.reset();
      break;
    }
    ScanBlock(block_.get(), static_cast<std::size_t>(n), scanned_);
    utf8_.Feed(block_.get(), static_cast<std::size_t>(n));
    scanned_ += n;
    done += n;
  }
  return complete_;
}

void LineIndex::ScanAll() {
  while (!ScanSome(64 * kBlockBytes)) {
  }
}

bool LineIndex::Has(std::int64_t k) {
  if (k < 1) return false;
  while (count_ <= k && !complete_) ScanSome(kBlockBytes);
  if (k > count_) return false;
  // Line k starts at offset Start(k); it exists when bytes follow that start.
  if (k < count_) return true;
  return At(k - 1) < scanned_;
}

std::int64_t LineIndex::LineOf(std::int64_t offset) {
  while (scanned_ <= offset && !complete_) ScanSome(kBlockBytes);
  if (offset >= scanned_) return KnownLines();
  // The last start at or before the offset.
  std::int64_t lo = 0, hi = count_;  // At(lo) <= offset < At(hi), with At(count_) = infinity
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (At(mid) <= offset) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo + 1;
}

std::int64_t LineIndex::End(std::int64_t k) const {
  return k < count_ ? At(k) : scanned_;
}

std::int64_t LineIndex::KnownLines() const {
  // The last start recorded is a line only once a byte after it is known to exist.
  const std::int64_t last = At(count_ - 1);
  return (last < scanned_) ? count_ + 1 : count_;
}

}  // namespace viewfima
