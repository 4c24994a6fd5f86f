#include "viewfima/line_index.h"

#include <algorithm>
#include <bit>

#include "viewfima/line_ends.h"
#include "viewfima/read_at.h"

namespace viewfima {
namespace {

// Whether the mask holds a run of at least r (1..63) set bits.
bool HasRun(std::uint64_t mask, int r) {
  int have = 1;
  while (have * 2 <= r) {
    mask &= mask >> have;
    have *= 2;
  }
  if (have < r) mask &= mask >> (r - have);
  return mask != 0;
}

}  // namespace

LineIndex::LineIndex(int fd, const IndexOptions& options) : fd_(fd), options_(options) {
  options_.strideLines = std::max<std::int64_t>(options_.strideLines, 1);
  options_.strideBytes = std::max<std::int64_t>(options_.strideBytes, 1);
  options_.maxKept = std::max<std::int64_t>(options_.maxKept, 4);
  Keep(1, 0);
}

void LineIndex::Keep(std::int64_t line, std::int64_t offset) {
  while (kept_ >= options_.maxKept) Thin({line, offset});
  if ((static_cast<std::size_t>(kept_) >> kChunkShift) >= chunks_.size())
    chunks_.push_back(std::make_unique_for_overwrite<Kept[]>(kChunk));
  At(kept_) = {line, offset};
  ++kept_;
  sinceKept_ = 0;
  nextKeptOffset_ = offset + options_.strideBytes;
}

// The spacing grows fourfold; a kept start goes when the one after it (or next, the start about
// to be kept) is still within the new spacing of the start kept before it, so that every line
// start stays within the spacing of a kept one.
void LineIndex::Thin(Kept next) {
  options_.strideLines *= 4;
  options_.strideBytes *= 4;
  std::int64_t out = 1;
  Kept last = At(0);
  for (std::int64_t i = 1; i < kept_; ++i) {
    const Kept after = i + 1 < kept_ ? At(i + 1) : next;
    if (after.line - last.line <= options_.strideLines &&
        after.offset - last.offset <= options_.strideBytes) {
      continue;
    }
    last = At(i);
    At(out++) = last;
  }
  kept_ = out;
  chunks_.resize((static_cast<std::size_t>(kept_) + kChunk - 1) >> kChunkShift);
}

std::int64_t LineIndex::TableBytes() const {
  return static_cast<std::int64_t>(chunks_.size() * kChunk * sizeof(Kept));
}

// Longest-line bookkeeping for a group of line ends: the line that ends first in the group
// began before it; lines inside the group are looked at only while the longest is shorter than
// a group, and then only when a gap between two ends could be longer.
void LineIndex::NoteLengths(std::uint64_t ends, std::int64_t at) {
  const int first = std::countr_zero(ends);
  const std::int64_t bytes = at + first + 1 - lastStart_;
  if (bytes > longest_.bytes) longest_ = {ends_ + 1, lastStart_, bytes};
  if (longest_.bytes >= 63 || std::popcount(ends) < 2) return;
  const int last = 63 - std::countl_zero(ends);
  const std::uint64_t between =
      (last == 63 ? ~std::uint64_t{0} >> 1 : (std::uint64_t{1} << last) - 1) &
      ~((std::uint64_t{2} << first) - 1);
  if (!HasRun(~ends & between, static_cast<int>(longest_.bytes))) return;
  std::int64_t line = ends_ + 2;
  int prev = first;
  for (std::uint64_t m = ends & (ends - 1); m != 0; m &= m - 1, ++line) {
    const int b = std::countr_zero(m);
    if (b - prev > longest_.bytes) longest_ = {line, at + prev + 1, b - prev};
    prev = b;
  }
}

// Counts the line ends of one group (at: the file offset of its bit 0), keeping a line start
// where the spacing asks for one.
void LineIndex::TakeEnds(std::uint64_t ends, std::int64_t at) {
  if (ends == 0) return;
  NoteLengths(ends, at);
  const std::int64_t lastStart = at + (63 - std::countl_zero(ends)) + 1;
  int count = std::popcount(ends);
  if (sinceKept_ + count < options_.strideLines && at + 64 < nextKeptOffset_) {
    // No start to keep in this group (the common case).
    ends_ += count;
    sinceKept_ += count;
    lastStart_ = lastStart;
    return;
  }
  while (ends != 0) {
    int bit = 64;
    const std::int64_t need = options_.strideLines - sinceKept_;
    if (need <= count) bit = SelectBit(ends, static_cast<int>(need - 1));
    // An end at this position or after it starts a line strideBytes past the last kept start.
    const std::int64_t from = nextKeptOffset_ - 1 - at;
    if (from < 64) {
      const std::uint64_t late = from <= 0 ? ends : ends & (~std::uint64_t{0} << from);
      if (late != 0) bit = std::min(bit, std::countr_zero(late));
    }
    if (bit == 64) {
      ends_ += count;
      sinceKept_ += count;
      break;
    }
    const std::uint64_t upTo = bit == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << bit) - 1;
    const int taken = std::popcount(ends & upTo);
    ends_ += taken;
    Keep(ends_ + 1, at + bit + 1);
    count -= taken;
    ends &= ~upTo;
  }
  lastStart_ = lastStart;
}

void LineIndex::ScanBlock(const char* buf, std::size_t n, std::int64_t base) {
  ForEachGroup(buf, n, pendingCr_, [&](std::uint64_t ends, std::uint64_t high, std::ptrdiff_t at) {
    TakeEnds(ends, base + at);
    if ((high != 0 || utf8_.Pending()) && at >= 0 && utf8_.Valid()) {
      const auto i = static_cast<std::size_t>(at);
      utf8_.Feed(buf + i, std::min<std::size_t>(64, n - i));
    }
    return false;
  });
}

// The end of the file (or a read error, after which nothing more can be learnt).
void LineIndex::Finish() {
  if (pendingCr_) TakeEnds(1, scanned_ - 1);
  pendingCr_ = false;
  const std::int64_t bytes = scanned_ - lastStart_;
  if (bytes > longest_.bytes) longest_ = {ends_ + 1, lastStart_, bytes};
  utf8_.Finish();
  complete_ = true;
  block_.reset();
}

bool LineIndex::ScanSome(std::int64_t maxBytes) {
  if (!block_ && !complete_)
    block_ = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(kBlockBytes));
  std::int64_t done = 0;
  while (!complete_ && (done == 0 || done < maxBytes)) {
    const std::int64_t n = ReadAt(fd_, block_.get(), kBlockBytes, scanned_);
    if (n == 0) {
      Finish();
      break;
    }
    ScanBlock(block_.get(), static_cast<std::size_t>(n), scanned_);
    scanned_ += n;
    done += n;
  }
  return complete_;
}

bool LineIndex::Step() {
  if (complete_) return false;
  ScanSome(kBlockBytes);
  return pacer_ == nullptr || complete_ || pacer_->KeepGoing();
}

bool LineIndex::ScanAll() {
  while (!complete_) {
    if (!Step()) return complete_;
  }
  return true;
}

LineIndex::Known LineIndex::Knows(std::int64_t k) const {
  if (k < 1) return Known::kNo;
  if (k <= ends_) return Known::kYes;
  if (k == ends_ + 1 && lastStart_ < scanned_) return Known::kYes;
  return complete_ ? Known::kNo : Known::kNotYet;
}

bool LineIndex::Has(std::int64_t k) {
  Known known = Knows(k);
  while (known == Known::kNotYet) {
    const bool more = Step();
    known = Knows(k);
    if (!more) break;
  }
  return known == Known::kYes;
}

LineIndex::Known LineIndex::Probe(std::int64_t k, std::int64_t maxBytes) {
  Known known = Knows(k);
  for (std::int64_t done = 0; known == Known::kNotYet && done < maxBytes; done += kBlockBytes) {
    ScanSome(kBlockBytes);
    known = Knows(k);
  }
  return known;
}

LineIndex::Kept LineIndex::NearestLine(std::int64_t k) const {
  std::int64_t lo = 0, hi = kept_;  // At(lo).line <= k < At(hi).line
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    (At(mid).line <= k ? lo : hi) = mid;
  }
  const Kept kept = At(lo);
  return found_.line <= k && found_.line >= kept.line ? found_ : kept;
}

LineIndex::Kept LineIndex::NearestOffset(std::int64_t offset) const {
  std::int64_t lo = 0, hi = kept_;
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    (At(mid).offset <= offset ? lo : hi) = mid;
  }
  const Kept kept = At(lo);
  return found_.offset <= offset && found_.offset >= kept.offset ? found_ : kept;
}

std::int64_t LineIndex::Start(std::int64_t k) {
  if (Knows(k) != Known::kYes) return -1;
  if (k == ends_ + 1) return lastStart_;
  const Kept from = NearestLine(k);
  if (from.line == k) return from.offset;
  if (!local_)
    local_ = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(kLocalBytes));
  // Counts line ends from the nearest known start until the one before line k.
  std::int64_t need = k - from.line, found = -1;
  bool pendingCr = false;
  // Reads grow from a small one, as the line sought is mostly near.
  std::int64_t piece = 4096;
  for (std::int64_t pos = from.offset; found < 0 && pos < scanned_;
       piece = std::min(piece * 2, kLocalBytes)) {
    const std::int64_t n = ReadAt(fd_, local_.get(), std::min(piece, scanned_ - pos), pos);
    if (n == 0) break;
    ForEachGroup(local_.get(), static_cast<std::size_t>(n), pendingCr,
                 [&](std::uint64_t ends, std::uint64_t, std::ptrdiff_t at) {
                   const int count = std::popcount(ends);
                   if (count < need) {
                     need -= count;
                     return false;
                   }
                   found = pos + at + SelectBit(ends, static_cast<int>(need - 1)) + 1;
                   return true;
                 });
    pos += n;
  }
  if (found < 0) return -1;
  found_ = {k, found};
  return found;
}

LineIndex::Place LineIndex::LineOf(std::int64_t offset) {
  while (scanned_ <= offset && Step()) {
  }
  if (offset >= scanned_) return {KnownLines(), scanned_};
  const Kept from = NearestOffset(offset);
  if (!local_)
    local_ = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(kLocalBytes));
  // Counts the line ends before the offset; the byte at the offset tells whether a CR just
  // before it ends a line.
  Place place{from.line, from.offset};
  bool pendingCr = false;
  const std::int64_t stop = std::min(offset + 1, scanned_);
  std::int64_t piece = 4096;
  for (std::int64_t pos = from.offset; pos < stop; piece = std::min(piece * 2, kLocalBytes)) {
    const std::int64_t n = ReadAt(fd_, local_.get(), std::min(piece, stop - pos), pos);
    if (n == 0) break;
    ForEachGroup(local_.get(), static_cast<std::size_t>(n), pendingCr,
                 [&](std::uint64_t ends, std::uint64_t, std::ptrdiff_t at) {
                   const std::int64_t limit = offset - (pos + at);  // ends at bits below count
                   if (limit <= 0) return true;
                   if (limit < 64) ends &= (std::uint64_t{1} << limit) - 1;
                   if (ends != 0) {
                     place.line += std::popcount(ends);
                     place.start = pos + at + (63 - std::countl_zero(ends)) + 1;
                   }
                   return false;
                 });
    pos += n;
  }
  found_ = {place.line, place.start};
  return place;
}

}  // namespace viewfima
