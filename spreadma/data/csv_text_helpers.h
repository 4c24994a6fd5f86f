// Small text helpers the CSV reader and writer share: blanks, trimming, letters without regard
// to case.
#pragma once

#include <cstddef>
#include <string_view>

namespace spreadma::csvtext {

inline bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The text without the blanks and tabs around it.
inline std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

inline char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when a and b have the same letters, ASCII letters compared without regard to case.
inline bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

}  // namespace spreadma::csvtext
