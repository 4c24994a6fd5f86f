// Where the lines of a text file start: a table of 64-bit byte offsets that grows as a scan of
// the file learns them. A line ends at CR LF, at a lone LF or at a lone CR. The scan reads the
// file in large blocks at given positions, so it runs at the speed of the disk, and it can be
// run in slices (a bounded number of bytes at a time) between keys. It checks on the way whether
// the bytes scanned are valid UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "viewfima/line_text.h"

namespace viewfima {

class LineIndex {
 public:
  // Bytes read by one system read of the scan.
  static constexpr std::int64_t kBlockBytes = 1 << 20;

  // Scans the file behind the descriptor (owned by the caller, which keeps it open).
  explicit LineIndex(int fd);

  // Scans at most maxBytes further (at least one block read); true once the end of the file
  // (or a read error) has been met.
  bool ScanSome(std::int64_t maxBytes);
  // Scans until the end of the file.
  void ScanAll();
  bool Complete() const { return complete_; }

  // Makes sure it is known whether line k (counted from 1) exists and where it ends, scanning
  // as far as needed. True when the line exists.
  bool Has(std::int64_t k);
  // The byte offset at which line k starts and the offset just past its last byte including
  // its line end (the next line's start or the end of the file). Only after Has(k) was true.
  std::int64_t Start(std::int64_t k) const { return At(k - 1); }
  std::int64_t End(std::int64_t k) const;

  // The number of the line that holds the byte at offset (scanning as far as needed); the
  // line after the last one when the file ends before it.
  std::int64_t LineOf(std::int64_t offset);

  // The number of the first line whose start is not yet known as the start of a line.
  std::int64_t KnownLines() const;
  // The number of lines in the file; meaningful once Complete().
  std::int64_t LineCount() const { return KnownLines() - 1; }
  // Bytes scanned so far.
  std::int64_t Scanned() const { return scanned_; }
  // False once the bytes scanned were found not to be valid UTF-8 (at the end of the file too).
  bool Utf8Valid() const { return utf8_.Valid(); }

 private:
  static constexpr std::size_t kChunkShift = 16;  // 65,536 offsets (512 KiB) a chunk
  static constexpr std::size_t kChunk = std::size_t{1} << kChunkShift;

  std::int64_t At(std::int64_t i) const {
    const auto u = static_cast<std::size_t>(i);
    return chunks_[u >> kChunkShift][u & (kChunk - 1)];
  }
  void Append(std::int64_t offset);
  // Scans the bytes of buf, which start at the file offset base.
  void ScanBlock(const char* buf, std::size_t n, std::int64_t base);

  int fd_;
  std::vector<std::unique_ptr<std::int64_t[]>> chunks_;
  std::int64_t count_ = 0;    // offsets in the table
  std::int64_t scanned_ = 0;  // bytes looked at
  bool afterCr_ = false;      // the last byte looked at was a CR
  bool complete_ = false;
  Utf8Validator utf8_;
  std::unique_ptr<char[]> block_;
};

}  // namespace viewfima
