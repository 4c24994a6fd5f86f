// The number test and the file-name rule.
#include <cstdint>
#include <string>
#include <string_view>

#include "console/file_names.h"
#include "dialogma/dialog.h"

namespace dialogma {

namespace {

bool IsPointOrExponent(char c) {
  constexpr std::string_view kMarks = "+-.EeDd";
  return kMarks.find(c) != std::string_view::npos;
}

}  // namespace

// Blanks around the number are ignored, blanks inside it make it 0. "12" gives 1, "1.5" gives 2
// and "-1.5" gives -2.
std::int16_t NumberKind(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  bool negative = false;
  // The leading sign is removed before the scan so that it does not count as a mark: "-5" gives
  // -1, not -2.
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
  // For a name of blanks only, the search returns npos; adding 1 wraps to 0, so the whole name is
  // erased.
  name.erase(name.find_last_not_of(' ') + 1);
  const std::string_view last = console::LastComponent(name);
  const console::NameFault fault = console::FindNameFault(name);
  // An empty name is let through here and ends up with verdict 2, having no dot.
  if ((fault != console::NameFault::kNone && fault != console::NameFault::kEmpty) ||
      last.starts_with('.')) {
    verdict = 1;
  } else {
    verdict = last.find('.') == std::string_view::npos ? 2 : 0;
  }
}

}  // namespace dialogma
