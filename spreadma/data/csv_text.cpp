// The text fields of CSV files of studies: labels, further columns and their names, as read
// and as written.
#include "spreadma/data/csv.h"
#include "spreadma/data/csv_text_helpers.h"
#include "spreadma/data/number_text.h"

namespace spreadma {
namespace {

using csvtext::IsBlank;
using csvtext::Trim;

// The first characters by which a spreadsheet takes a cell for a formula.
bool StartsFormula(char c) {
  return c == '=' || c == '+' || c == '-' || c == '@';
}

// True when the text starts with quotes (') and then one of the first characters of a formula:
// "'=x", "''+x" (with at least `quotes` quotes).
bool GuardedFormula(std::string_view text, std::size_t quotes) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == '\'') ++i;
  return i >= quotes && i < text.size() && StartsFormula(text[i]);
}

// True when the whole text is one number (blanks around it allowed).
bool IsNumberText(std::string_view text) {
  const std::string_view t = Trim(text);
  const ScannedNumber n = ScanNumber(t, Conversion::kDouble);
  return n.found && n.begin == 0 && n.end == t.size();
}

}  // namespace

CsvText ReadCsvText(std::string_view field) {
  CsvText out;
  std::string_view text = Trim(field);
  if (GuardedFormula(text, 1)) text.remove_prefix(1);
  std::string folded;
  if (text.find_first_of("\t\r\n") != std::string_view::npos) {
    out.folded = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      folded += c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
    }
    text = folded;
  }
  out.unprintable = !IsPrintableText(text);
  out.text =
      CutText(out.unprintable ? PrintableText(text) : std::string(text), kLabelLimit, &out.cut);
  return out;
}

void AppendCsvText(std::string& out, std::string_view text) {
  // A text already starting with quotes before a formula character gets one more, so that
  // reading it (which drops one) gives it back.
  const bool guard = GuardedFormula(text, 0) && !IsNumberText(text);
  const bool quote = text.find_first_of(",;\"\r\n") != std::string_view::npos ||
                     (!text.empty() && (IsBlank(text.front()) || IsBlank(text.back())));
  if (quote) out += '"';
  if (guard) out += '\'';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  if (quote) out += '"';
}

}  // namespace spreadma
