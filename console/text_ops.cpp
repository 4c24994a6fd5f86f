/*
 * Counts pattern matches in a text, rewrites characters in place, and shifts a run of strings by
 * one position. The two shifting operations share one helper that clamps their range and tells
 * them when to leave the array alone. Nothing is kept between calls.
 */
#include "console/text_ops.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace console {
namespace {

// Does no bounds check of its own: the caller must ensure that at + pattern.size() does not pass
// the end of text.
bool MatchesAt(std::string_view text, std::size_t at, std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != text[at + i]) return false;
  }
  return true;
}

// n limited to the last element; -1 when the operation has nothing to do.
int LastIndex(std::span<std::string> texts, int n) {
  if (n < 1 || texts.size() < 2) return -1;
  return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n), texts.size() - 1));
}

}  // namespace

int CountMatches(std::string_view text, std::string_view pattern) {
  if (text.empty() || pattern.empty()) return 0;
  int count = 0;
  std::size_t at = 0;
  while (at + pattern.size() <= text.size()) {
    if (MatchesAt(text, at, pattern)) {
      ++count;
      // Jumping over the whole match keeps matches from overlapping: "aa" in "aaa" counts once.
      at += pattern.size();
    } else {
      ++at;
    }
  }
  return count;
}

void StripHighBit(std::string& text) {
  for (char& c : text) c = static_cast<char>(static_cast<unsigned char>(c) & 0x7f);
}

void ReplaceControlChars(std::string& text, std::string_view replacement) {
  char with = replacement.empty() ? ' ' : replacement.front();
  for (char& c : text) {
    // Where char is signed, codes 128-255 would compare as negative and be replaced too without
    // the cast.
    if (static_cast<unsigned char>(c) < 32) c = with;
  }
}

void RotateTextsUp(std::span<std::string> texts, int n) {
  int last = LastIndex(texts, n);
  if (last < 0) return;
  // std::rotate moves the strings by swapping them, so no characters are copied.
  std::rotate(texts.begin(), texts.begin() + 1, texts.begin() + last + 1);
}

void PushTextFront(std::span<std::string> texts, std::string& text, int n) {
  int last = LastIndex(texts, n);
  if (last < 0) return;
  // With a, b, c, text x and n = 2, the swap gives a, b, x and hands back c; the rotation then
  // gives x, a, b.
  std::swap(text, texts[static_cast<std::size_t>(last)]);
  std::rotate(texts.begin(), texts.begin() + last, texts.begin() + last + 1);
}

}  // namespace console
