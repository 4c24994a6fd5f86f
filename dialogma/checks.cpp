// The number test and the DOS file-name rule.
#include <cstdint>
#include <string>
#include <string_view>

#include "dialogma/dialog.h"

namespace dialogma {

namespace {

bool IsPointOrExponent(char c) {
  constexpr std::string_view kMarks = "+-.EeDd";
  return kMarks.find(c) != std::string_view::npos;
}

// Characters a DOS file name may hold: . / 0-9 : A-Z [ \ a-z.
bool IsFaultyNameChar(int c) {
  return c < 46 || c > 122 || (c >= 93 && c <= 96) || (c >= 59 && c <= 64);
}

}  // namespace

std::int16_t NumberKind(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  bool negative = false;
  if (text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  bool marked = false;
  for (char c : text) {
    if (IsPointOrExponent(c)) {
      marked = true;
    } else if (c < '0' || c > '9') {
      return 0;
    }
  }
  const std::int16_t kind = marked ? 2 : 1;
  return negative ? static_cast<std::int16_t>(-kind) : kind;
}

void CheckFileName(std::string& name, std::int16_t& verdict) {
  verdict = 0;
  name.erase(name.find_last_not_of(' ') + 1);
  const int length = static_cast<int>(name.size());
  int lastBackslash = 0, lastDot = 0;
  bool blank = false;
  for (int i = 1; i <= length; ++i) {
    const int c = static_cast<unsigned char>(name[i - 1]);
    if (IsFaultyNameChar(c)) verdict = 1;
    if (c == '\\') lastBackslash = i;
    if (c == '.') lastDot = i;
    if (c == ' ') blank = true;
  }
  const bool dot = lastDot > 0;
  if ((dot && lastDot - lastBackslash > 9) || lastDot == 1 || blank ||
      (dot && length - lastDot > 3) || (!dot && length - lastBackslash > 8) || length == 0) {
    verdict = 1;
  }
  if (!dot) verdict = 2;
}

}  // namespace dialogma
