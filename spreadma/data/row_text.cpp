/*
 * Turns raw text into printable UTF-8 of limited length and keeps a row's label and the texts of
 * its further columns. The setters clean a text with PrintableText and then trim and shorten it
 * with CutText. Further columns share one string, extras_, with each field ended by kSeparator;
 * cleaning replaces that control character, so a stored text cannot split a field. Writers finish
 * by dropping empty fields at the end, and readers give an empty text for a field that is not
 * there.
 */
#include "spreadma/data/row_text.h"

namespace spreadma {
namespace {

// Ends each further column's text in RowText; a printable text never holds it.
constexpr char kSeparator = '\x1F';

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Removes the empty fields at the end of packed texts (each field ended by kSeparator).
void DropEmptyTail(std::string& packed) {
  while (!packed.empty()) {
    // The search starts before the final separator, which ends the last field, to find where that
    // field begins. With | for the separator, "a||" gives begin 2 and shrinks to "a|", whose last
    // field holds a text.
    const std::size_t before =
        packed.size() >= 2 ? packed.find_last_of(kSeparator, packed.size() - 2) : std::string::npos;
    const std::size_t begin = before == std::string::npos ? 0 : before + 1;
    if (begin + 1 != packed.size()) return;  // the last field holds a text
    packed.resize(begin);
  }
}

}  // namespace

// Returns the byte length of the printable character at i, or 0 if there is none; i must be below
// s.size().
std::size_t PrintableSequence(std::string_view s, std::size_t i, bool allow_tab) {
  const auto b = static_cast<unsigned char>(s[i]);
  if ((b >= 0x20 && b < 0x7F) || (allow_tab && b == '\t')) return 1;
  // Leads C0 and C1 could only start overlong forms, and those above F4 only values past U+10FFFF.
  const std::size_t length = b >= 0xF0 && b <= 0xF4  ? 4
                             : b >= 0xE0 && b < 0xF0 ? 3
                             : b >= 0xC2 && b < 0xE0 ? 2
                                                     : 0;
  if (length == 0 || i + length > s.size()) return 0;
  // The mask keeps the lead's payload bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
  char32_t cp = b & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000) || (cp >= 0x80 && cp < 0xA0)) {
    return 0;
  }
  return length;
}

bool IsPrintableText(std::string_view s, bool allow_tab) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = PrintableSequence(s, i, allow_tab);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string PrintableText(std::string_view s, bool allow_tab) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = PrintableSequence(s, i, allow_tab);
    if (n == 0) {
      // Skipping just one byte lets the scan pick up at the next valid character, and the result
      // keeps the byte length of s.
      out += '?';
      ++i;
    } else {
      out.append(s, i, n);
      i += n;
    }
  }
  return out;
}

std::string CutText(std::string_view s, std::size_t limit, bool* cut) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  std::string_view kept = s;
  if (kept.size() > limit) {
    kept = s.substr(0, limit);
    // No UTF-8 sequence is cut in two: the lead byte of a cut one goes too.
    while (!kept.empty() && (static_cast<unsigned char>(s[kept.size()]) & 0xC0) == 0x80) {
      kept.remove_suffix(1);
    }
    while (!kept.empty() && IsBlank(kept.back())) kept.remove_suffix(1);
  }
  // Blanks trimmed from the ends do not count as a cut, since s has already lost them.
  if (cut != nullptr) *cut = kept.size() < s.size();
  return std::string(kept);
}

void RowText::SetLabel(std::string_view label) {
  label_ = CutText(PrintableText(label), kLabelLimit);
}

// The view points into extras_ and holds only until that string changes.
std::string_view RowText::Extra(std::size_t i) const {
  std::size_t start = 0;
  for (std::size_t k = 0; k < i; ++k) {
    const std::size_t end = extras_.find(kSeparator, start);
    if (end == std::string::npos) return {};
    start = end + 1;
  }
  const std::size_t end = extras_.find(kSeparator, start);
  if (end == std::string::npos) return {};
  return std::string_view(extras_).substr(start, end - start);
}

std::vector<std::string_view> RowText::Extras(std::size_t count) const {
  std::vector<std::string_view> out(count);
  std::size_t start = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t end = extras_.find(kSeparator, start);
    if (end == std::string::npos) break;
    out[k] = std::string_view(extras_).substr(start, end - start);
    start = end + 1;
  }
  return out;
}

void RowText::SetExtra(std::size_t i, std::string_view text) {
  const std::string value = CutText(PrintableText(text), kLabelLimit);
  // Find field i, adding empty fields up to it when the row has fewer.
  std::size_t start = 0;
  for (std::size_t k = 0; k < i; ++k) {
    std::size_t end = extras_.find(kSeparator, start);
    if (end == std::string::npos) {
      // Storing an empty text past the last field changes nothing, so no separators are added for
      // it.
      if (value.empty()) return;
      extras_ += kSeparator;
      end = extras_.size() - 1;
    }
    start = end + 1;
  }
  std::size_t end = extras_.find(kSeparator, start);
  if (end == std::string::npos) {
    if (value.empty()) return;
    extras_ += kSeparator;
    end = extras_.size() - 1;
  }
  // Setting field 2 of "a|" to "x" has padded it to "a|||" by now, and this gives "a||x|".
  extras_.replace(start, end - start, value);
  DropEmptyTail(extras_);
}

void RowText::AssignExtras(const std::vector<std::string_view>& texts) {
  extras_.clear();
  for (const std::string_view text : texts) {
    extras_ += CutText(PrintableText(text), kLabelLimit);
    extras_ += kSeparator;
  }
  DropEmptyTail(extras_);
}

void RowText::KeepExtras(std::size_t count) {
  std::size_t start = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t end = extras_.find(kSeparator, start);
    if (end == std::string::npos) return;
    start = end + 1;
  }
  // Keeping 2 fields of "a||c|" leaves "a||", which then shrinks to "a|".
  extras_.resize(start);
  DropEmptyTail(extras_);
}

}  // namespace spreadma
