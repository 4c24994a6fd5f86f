// Where the lines of a text file start. A scan of the file counts its line ends (CR LF, a lone
// LF or a lone CR) and keeps a sparse table of line starts: one every few hundred lines, and one
// at the first line start some kilobytes after the last kept one, so that every other line start
// is found quickly by counting line ends from the nearest kept one. When the table reaches its
// limit the spacing grows fourfold and the table is thinned, so that the table of any file stays
// within a fixed size. The scan reads the file in large blocks, can run in slices between keys,
// and notes whether the bytes are valid UTF-8 and which line is the longest.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "viewfima/line_text.h"

namespace viewfima {

// Asked now and then during long work (a scan to the end, a search): false stops the work.
class Pacer {
 public:
  virtual bool KeepGoing() = 0;

 protected:
  ~Pacer() = default;
};

// The spacing of the kept line starts, and the most kept.
struct IndexOptions {
  std::int64_t strideLines = 256;      // a start kept at least every this many lines
  std::int64_t strideBytes = 1 << 16;  // or at the first start this many bytes after the last
  std::int64_t maxKept = 1 << 20;      // 16 bytes each
};

class LineIndex {
 public:
  // Bytes read by one system read of the scan.
  static constexpr std::int64_t kBlockBytes = 1 << 20;

  // Scans the file behind the descriptor (owned by the caller, which keeps it open).
  explicit LineIndex(int fd, const IndexOptions& options = {});

  // Asked between blocks of the long work Has, LineOf and ScanAll do (none: nothing stops it).
  void SetPacer(Pacer* pacer) { pacer_ = pacer; }

  // Scans at most maxBytes further (at least one block read); true once the end of the file
  // (or a read error) has been met.
  bool ScanSome(std::int64_t maxBytes);
  // Scans until the end of the file; false when the pacer stopped it first.
  bool ScanAll();
  bool Complete() const { return complete_; }

  // Whether line k (counted from 1) exists, scanning as far as needed to know (false also when
  // the pacer stopped the scan first).
  bool Has(std::int64_t k);
  // What is known of line k after scanning at most maxBytes further.
  enum class Known { kYes, kNo, kNotYet };
  Known Probe(std::int64_t k, std::int64_t maxBytes);
  // The byte offset at which line k starts, once Has(k) or Probe(k) said it exists; -1 when it
  // cannot be found again (the file changed under the index).
  std::int64_t Start(std::int64_t k);

  // The line that holds the byte at offset and the offset of its start (scanning as far as
  // needed); the line after the last one when the file ends before the offset.
  struct Place {
    std::int64_t line = 1, start = 0;
  };
  Place LineOf(std::int64_t offset);

  // The number of the first line whose start is not yet known as the start of a line.
  std::int64_t KnownLines() const { return lastStart_ < scanned_ ? ends_ + 2 : ends_ + 1; }
  // The number of lines in the file; meaningful once Complete().
  std::int64_t LineCount() const { return KnownLines() - 1; }
  // Bytes scanned so far.
  std::int64_t Scanned() const { return scanned_; }
  // False once the bytes scanned were found not to be valid UTF-8 (at the end of the file too).
  bool Utf8Valid() const { return utf8_.Valid(); }

  // The longest line scanned so far by its bytes (with its line end).
  struct Longest {
    std::int64_t line = 0, start = 0, bytes = 0;
  };
  const Longest& LongestLine() const { return longest_; }

  // Bytes the table of line starts takes now.
  std::int64_t TableBytes() const;
  // Line starts kept now.
  std::int64_t KeptStarts() const { return kept_; }

 private:
  struct Kept {
    std::int64_t line, offset;
  };
  static constexpr std::size_t kChunkShift = 15;  // 32,768 kept starts (512 KiB) a chunk
  static constexpr std::size_t kChunk = std::size_t{1} << kChunkShift;
  static constexpr std::int64_t kLocalBytes = 1 << 16;

  Kept& At(std::int64_t i) const {
    const auto u = static_cast<std::size_t>(i);
    return chunks_[u >> kChunkShift][u & (kChunk - 1)];
  }
  void Keep(std::int64_t line, std::int64_t offset);
  void Thin(Kept next);
  // One block of the scan, then the pacer; false when the scan cannot or may not go on.
  bool Step();
  Known Knows(std::int64_t k) const;
  void ScanBlock(const char* buf, std::size_t n, std::int64_t base);
  void TakeEnds(std::uint64_t ends, std::int64_t at);
  void NoteLengths(std::uint64_t ends, std::int64_t at);
  void Finish();
  // The kept start (or the last place found) nearest before line k, or before the offset.
  Kept NearestLine(std::int64_t k) const;
  Kept NearestOffset(std::int64_t offset) const;

  int fd_;
  IndexOptions options_;
  Pacer* pacer_ = nullptr;
  std::vector<std::unique_ptr<Kept[]>> chunks_;
  std::int64_t kept_ = 0;
  std::int64_t ends_ = 0;            // line ends found in the bytes scanned
  std::int64_t lastStart_ = 0;       // where line ends_ + 1 starts
  std::int64_t sinceKept_ = 0;       // line ends since the last kept start
  std::int64_t nextKeptOffset_ = 0;  // a line start from here on is kept
  std::int64_t scanned_ = 0;         // bytes looked at
  bool pendingCr_ = false;           // the last byte looked at was a CR
  bool complete_ = false;
  Utf8Validator utf8_;
  Longest longest_;
  Kept found_{1, 0};  // the last line found by Start or LineOf
  std::unique_ptr<char[]> block_;
  std::unique_ptr<char[]> local_;
};

}  // namespace viewfima
