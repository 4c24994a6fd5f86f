// One text file opened for viewing: its line index, the shown characters of any line and the
// search of its bytes. Only the part of a line that can be shown is read, so lines of any
// length take bounded memory; lines are read through a cache of one large block, so reading
// lines in order costs few system reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "viewfima/line_index.h"
#include "viewfima/line_text.h"
#include "viewfima/raw_pattern.h"

namespace viewfima {

class TextFile {
 public:
  static constexpr std::int64_t kCacheBytes = 64 * 1024;

  // Reads the file behind the descriptor (owned by the caller, which keeps it open).
  explicit TextFile(int fd);
  // The open file, for readers of their own (the reported results).
  int Descriptor() const { return fd_; }

  LineIndex& Index() { return index_; }
  const LineIndex& Index() const { return index_; }
  // Whether line k (from 1) exists, scanning as far as needed to know.
  bool Has(std::int64_t k) { return index_.Has(k); }

  // How the file's bytes are read now: as UTF-8 until anything read or scanned was not valid
  // UTF-8, then byte by byte for good.
  Encoding CurrentEncoding() const {
    return index_.Utf8Valid() && !invalidSeen_ ? Encoding::kUtf8 : Encoding::kBytes;
  }

  // Replaces out by the shown characters of line k (at most maxChars of them; empty when the
  // line does not exist or cannot be read). Only the bytes that can be shown are read, so a
  // line of any length costs one read. Bytes that are no longer in the file (it shrank) are
  // not shown.
  void ShownLine(std::int64_t k, int stripFlag, std::size_t maxChars, std::string& out);
  // The same for the line that starts at the byte offset start.
  void ShownLineAt(std::int64_t start, int stripFlag, std::size_t maxChars, std::string& out);

  // The offset at which the first match of the pattern starts whose anchor byte lies in
  // [from, to), or -1 when there is none there (or the pacer stopped the search).
  std::int64_t FindRaw(std::int64_t from, std::int64_t to, const RawPattern& pattern);
  // The offset of the first occurrence at or after from of the text (bytes 33-126 other than
  // "?", letters in capitals; the file's letters match either way), or -1 when the file holds
  // none (or the text has other bytes).
  std::int64_t FindCaseless(std::int64_t from, std::string_view text);
  // Up to count bytes from the offset on (fewer at the end of the file), valid until the next
  // read of this file.
  std::string_view Sample(std::int64_t from, std::int64_t count) { return Bytes(from, count); }

  // Asked between the blocks of long work (a scan, a search).
  void SetPacer(Pacer* pacer) {
    pacer_ = pacer;
    index_.SetPacer(pacer);
  }

  // Forgets the bytes read so far, so that what is read next is what the file holds now (it
  // may have changed while it was viewed).
  void Forget() { cacheLength_ = 0; }

 private:
  // The bytes from..from+count of the file as far as they can be read now.
  std::string_view Bytes(std::int64_t from, std::int64_t count);

  int fd_;
  LineIndex index_;
  Pacer* pacer_ = nullptr;
  bool invalidSeen_ = false;
  std::unique_ptr<char[]> cache_;
  std::int64_t cacheStart_ = 0;
  std::int64_t cacheLength_ = 0;
  std::unique_ptr<char[]> findBlock_;  // for FindRaw
};

}  // namespace viewfima
