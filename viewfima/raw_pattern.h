// What a search text needs of a file's bytes: a line whose shown characters hold the text holds
// its longest part of printable ASCII characters (from 33 to 126, "?" aside) and blanks as
// bytes, letters in either case, each run of n blanks standing as 1 to n blanks and tabs (n
// blanks when there is no tab). The search looks in the file's bytes for both cases of the
// pattern's rarest byte (its anchor) and checks the pattern around each place found; only the
// lines found so are read and searched as shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace viewfima {

class RawPattern {
 public:
  RawPattern() = default;
  // The pattern of a search text in capitals; none (Empty) when the strip flag is set (the
  // shown characters then differ from the bytes) or no part of the text can be checked.
  RawPattern(std::string_view upperText, int stripFlag);

  bool Empty() const { return text_.empty(); }
  const std::string& Text() const { return text_; }

  // Takes as anchor the pattern's letter or sign least common in the sample of the file.
  void ChooseAnchor(std::string_view sample);
  char AnchorUpper() const { return upper_; }
  char AnchorLower() const { return lower_; }
  // Bytes a match can take at most before its anchor and from its anchor on.
  std::size_t Before() const { return anchor_; }
  std::size_t After() const { return text_.size() - anchor_; }

  // Whether the pattern stands in buf[0, n) around the anchor byte at position i; then start is
  // where it begins. buf must be readable up to n + 8 bytes; tabs false tells that buf holds
  // no tab.
  bool MatchesAt(const char* buf, std::size_t n, std::size_t i, std::size_t& start,
                 bool tabs = true) const {
    if (i < anchor_ || i - anchor_ + text_.size() > n) return MatchesWithTabs(buf, n, i, start);
    const char* p = buf + (i - anchor_);
    if (!tabs) {
      // Spaced as typed, compared eight bytes at a time.
      for (std::size_t w = 0; w < want_.size(); ++w) {
        std::uint64_t b;
        std::memcpy(&b, p + 8 * w, 8);
        if (((b | fold_[w]) ^ want_[w]) != 0) return false;
      }
      start = i - anchor_;
      return true;
    }
    return MatchesSpaced(p, buf, n, i, start);
  }

 private:
  bool MatchesSpaced(const char* p, const char* buf, std::size_t n, std::size_t i,
                     std::size_t& start) const;
  bool MatchesWithTabs(const char* buf, std::size_t n, std::size_t i, std::size_t& start) const;

  std::string text_;        // the part of the search text, without blanks around it
  std::size_t anchor_ = 0;  // the anchor's position in it
  char upper_ = 0, lower_ = 0;
  // The pattern spaced as typed, eight bytes at a time: (byte | fold) == want.
  std::vector<std::uint64_t> want_, fold_, care_;
};

}  // namespace viewfima
