#include "viewfima/raw_pattern.h"

#include <array>
#include <cstring>

namespace viewfima {
namespace {

bool Letter(char c) {
  return c >= 'A' && c <= 'Z';
}
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
bool Checkable(char c) {
  return c >= ' ' && c <= '~' && c != '?';
}
bool Blank(char c) {
  return c == ' ' || c == '\t';
}

// How common a letter is in text (lower is rarer); other signs count as fairly rare.
int Commonness(char c) {
  static constexpr std::string_view kByFrequency = "ZQJXKVBPYGFWMUCLDRHSNIOATE";
  const auto at = kByFrequency.find(c);
  return at == std::string_view::npos ? 8 : static_cast<int>(at);
}

// The bytes of eight pattern positions as one word, little-endian (unused positions 0).
std::uint64_t Word(const unsigned char* bytes) {
  std::uint64_t w = 0;
  for (int k = 7; k >= 0; --k) w = (w << 8) | bytes[k];
  return w;
}

}  // namespace

RawPattern::RawPattern(std::string_view upperText, int stripFlag) {
  if (stripFlag != 0) return;
  // The longest run of checkable characters, without the blanks around it.
  std::string_view best;
  std::size_t i = 0;
  while (i < upperText.size()) {
    std::size_t j = i;
    while (j < upperText.size() && Checkable(upperText[j])) ++j;
    std::string_view part = upperText.substr(i, j - i);
    const auto first = part.find_first_not_of(' ');
    if (first != std::string_view::npos) {
      part = part.substr(first, part.find_last_not_of(' ') - first + 1);
      if (part.size() > best.size()) best = part;
    }
    i = j + 1;
  }
  text_ = std::string(best);
  if (text_.empty()) return;
  ChooseAnchor({});
  // The pattern as typed: letters in either case, other bytes exactly.
  const std::size_t words = (text_.size() + 7) / 8;
  std::vector<unsigned char> want(words * 8, 0), fold(words * 8, 0xFF), care(words * 8, 0);
  for (std::size_t k = 0; k < text_.size(); ++k) {
    fold[k] = Letter(text_[k]) ? 0x20 : 0;
    want[k] = static_cast<unsigned char>(text_[k] | fold[k]);
    care[k] = 0x80;
  }
  for (std::size_t k = text_.size(); k < words * 8; ++k) want[k] = 0xFF;
  for (std::size_t w = 0; w < words; ++w) {
    want_.push_back(Word(&want[w * 8]));
    fold_.push_back(Word(&fold[w * 8]));
    care_.push_back(Word(&care[w * 8]));
  }
}

void RawPattern::ChooseAnchor(std::string_view sample) {
  std::array<std::uint32_t, 256> count{};
  for (char c : sample) ++count[static_cast<unsigned char>(Upper(c))];
  std::uint64_t bestScore = ~std::uint64_t{0};
  for (std::size_t k = 0; k < text_.size(); ++k) {
    if (text_[k] == ' ') continue;
    const std::uint64_t score = (std::uint64_t{count[static_cast<unsigned char>(text_[k])]} << 8) +
                                static_cast<std::uint64_t>(Commonness(text_[k]));
    if (score < bestScore) {
      bestScore = score;
      anchor_ = k;
    }
  }
  upper_ = text_[anchor_];
  lower_ = Letter(upper_) ? static_cast<char>(upper_ + 32) : upper_;
}

// Spaced as typed, compared eight bytes at a time; when that fails, a tab among the bytes may
// still give the blanks.
bool RawPattern::MatchesSpaced(const char* p, const char* buf, std::size_t n, std::size_t i,
                               std::size_t& start) const {
  std::uint64_t diff = 0, tabs = 0;
  for (std::size_t w = 0; w < want_.size(); ++w) {
    std::uint64_t b;
    std::memcpy(&b, p + 8 * w, 8);
    diff |= (b | fold_[w]) ^ want_[w];
    const std::uint64_t t = b ^ 0x0909090909090909ULL;
    tabs |= ~(((t & 0x7F7F7F7F7F7F7F7FULL) + 0x7F7F7F7F7F7F7F7FULL) | t) & care_[w];
  }
  if (diff == 0) {
    start = i - anchor_;
    return true;
  }
  return tabs != 0 && MatchesWithTabs(buf, n, i, start);
}

// The match with runs of blanks standing as blanks and tabs: from the anchor on to the end of
// the pattern, then from the anchor back to its start.
bool RawPattern::MatchesWithTabs(const char* buf, std::size_t n, std::size_t i,
                                 std::size_t& start) const {
  std::size_t p = i + 1, t = anchor_ + 1;
  while (t < text_.size()) {
    if (text_[t] != ' ') {
      if (p >= n || Upper(buf[p]) != text_[t]) return false;
      ++p;
      ++t;
      continue;
    }
    std::size_t run = 0, m = 0;
    while (text_[t + run] == ' ') ++run;
    bool tab = false;
    for (; p < n && Blank(buf[p]); ++p, ++m) tab |= buf[p] == '\t';
    if (m == 0 || m > run || (!tab && m != run)) return false;
    t += run;
  }
  std::size_t q = i;  // the pattern's position t - 1 is looked for at q - 1
  t = anchor_;
  while (t > 0) {
    if (text_[t - 1] != ' ') {
      if (q == 0 || Upper(buf[q - 1]) != text_[t - 1]) return false;
      --q;
      --t;
      continue;
    }
    std::size_t run = 0, m = 0;
    while (text_[t - 1 - run] == ' ') ++run;
    bool tab = false;
    for (; q > 0 && Blank(buf[q - 1]); --q, ++m) tab |= buf[q - 1] == '\t';
    if (m == 0 || m > run || (!tab && m != run)) return false;
    t -= run;
  }
  start = q;
  return true;
}

}  // namespace viewfima
