// The number and origin fields of CSV files of studies.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "spreadma/data/csv.h"
#include "spreadma/data/csv_text_helpers.h"
#include "spreadma/data/number_text.h"

namespace spreadma {
namespace {

using csvtext::IsBlank;
using csvtext::Lower;
using csvtext::SameLetters;
using csvtext::Trim;

constexpr const char* kNotANumber = "not a number";
constexpr const char* kCommaRefusal = "not a number (the decimal point is written \".\")";
constexpr const char* kInfinityRefusal = "infinity and NaN are not numbers the table can hold";
constexpr const char* kTooLarge = "too large for a cell of the table (at most 3.402823E+38)";
constexpr const char* kTooSmall = "too close to 0 for a cell of the table (at least 1.4E-45)";
constexpr const char* kNegativeZero = "-0 is not a number the table can hold (write 0)";

// The cell keeps this pointer rather than a copy, so the reason must outlive it, as the string
// constants above do.
CsvCell Refused(const char* why) {
  return {CsvCellKind::kRefused, 0.0f, why};
}

// True when the mantissa of a number text (the part before its exponent letter) has a digit
// other than 0.
bool HasNonZeroDigit(std::string_view number) {
  // Stopping at the exponent letter keeps its digits out of the test: "0E5" is a true zero, while
  // "1E-60" has a non-zero mantissa.
  for (const char c : number) {
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') return false;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

// The reason a text that is not a number is refused.
const char* WhyNotANumber(std::string_view text) {
  // A text whose single comma ReadCsvCell already turned into a point has none left here, so "1,x"
  // read with decimal_comma gets the general reason.
  if (text.find(',') != std::string_view::npos) return kCommaRefusal;
  std::string_view word = text;
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) word.remove_prefix(1);
  for (const char* name : {"inf", "infinity", "nan"}) {
    if (SameLetters(word, name)) return kInfinityRefusal;
  }
  return kNotANumber;
}

}  // namespace

CsvCell ReadCsvCell(std::string_view field, bool decimal_comma) {
  std::string_view text = Trim(field);
  if (text.empty() || text == "." || SameLetters(text, "NA")) return {};
  // Declared outside the block because text views it until the end of the function. "1,5" becomes
  // "1.5"; "1,234,5" has two commas, stays as it is and is refused.
  std::string pointed;
  if (decimal_comma && std::count(text.begin(), text.end(), ',') == 1 &&
      text.find('.') == std::string_view::npos) {
    pointed.assign(text);
    pointed[pointed.find(',')] = '.';
    text = pointed;
  }
  const ScannedNumber n = ScanNumber(text, Conversion::kSingle);
  if (!n.found || n.begin != 0 || n.end != text.size()) return Refused(WhyNotANumber(text));
  if (!n.single_in_range) return Refused(kTooLarge);
  // A zero single has three sources: "1E-60" underflowed and is refused, "-0" is refused for its
  // sign, and "0" or "0E5" passes.
  if (n.single == 0.0f) {
    if (HasNonZeroDigit(text)) return Refused(kTooSmall);
    if (std::signbit(n.single)) return Refused(kNegativeZero);
  }
  // This must come before the read-back test below, which would otherwise refuse the empty cell's
  // own value as too large.
  if (n.single == BlankValue) return {};
  // The few singles beside the empty cell's whose text would read back as the empty cell.
  if (std::fabs(n.single) > 3.4e38f && ReadSingle(NumberText(n.single)) == BlankValue) {
    return Refused(kTooLarge);
  }
  return {CsvCellKind::kNumber, n.single, ""};
}

bool ReadCsvOrigin(std::string_view field, std::int16_t& flag) {
  const std::string_view text = Trim(field);
  // An empty field matches the first word, so it never reaches the number scan.
  static constexpr std::array<std::pair<std::string_view, std::int16_t>, 4> kWords = {
      {{"", kComputed}, {"computed", kComputed}, {"typed", kTyped}, {"dialog", kDerived}}};
  for (const auto& [word, value] : kWords) {
    if (SameLetters(text, word)) {
      flag = value;
      return true;
    }
  }
  const ScannedNumber n = ScanNumber(text, Conversion::kDouble);
  // Whole value and range are tested on the double, before the cast narrows it: "1.5" and "32768"
  // return false and leave flag unchanged.
  if (!n.found || n.begin != 0 || n.end != text.size() || n.value != std::floor(n.value) ||
      n.value < std::numeric_limits<std::int16_t>::min() ||
      n.value > std::numeric_limits<std::int16_t>::max()) {
    return false;
  }
  flag = static_cast<std::int16_t>(n.value);
  return true;
}

}  // namespace spreadma
