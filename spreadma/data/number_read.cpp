// Reading numbers from text: the syntax scan and the conversion to single, double and integer.
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "spreadma/data/number_text.h"

namespace spreadma {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Converts the characters of a number to T; a number beyond T's range saturates (large) or
// becomes zero (small), with in_range telling which happened. std::from_chars reads the same
// syntax except a leading '+' (plus) and the exponent letters D and d (at letter).
template <typename T>
void ConvertText(std::string_view number, bool plus, std::size_t letter, bool large, bool negative,
                 T& value, bool& in_range) {
  std::string normal;
  const bool d_letter =
      letter != std::string_view::npos && (number[letter] == 'D' || number[letter] == 'd');
  if (plus || d_letter) {
    normal.assign(number);
    if (d_letter) normal[letter] = 'e';
    if (plus) normal.erase(0, 1);
    number = normal;
  }
  if (std::from_chars(number.data(), number.data() + number.size(), value).ec !=
      std::errc::result_out_of_range) {
    return;
  }
  in_range = !large;
  value = large ? std::numeric_limits<T>::max() : T{0};
  if (negative) value = -value;
}

// The exact integers and powers of ten of a floating type: with at most `digits` significant
// digits and a power of ten up to `powers`, one multiplication or division of two exact values
// gives the correctly rounded result.
template <typename T>
struct ExactRange;
template <>
struct ExactRange<float> {
  static constexpr int digits = 7;
  static constexpr int powers = 10;
};
template <>
struct ExactRange<double> {
  static constexpr int digits = 15;
  static constexpr int powers = 22;
};

template <typename T>
constexpr std::array<T, ExactRange<T>::powers + 1> kExactPowers = [] {
  std::array<T, ExactRange<T>::powers + 1> powers{};
  T p = 1;
  for (T& x : powers) {
    x = p;
    p *= 10;
  }
  return powers;
}();

// Sets value to significand × 10^scale when that is computed exactly rounded in one step.
template <typename T>
bool ExactlyComputed(std::uint64_t significand, int significant_digits, std::int64_t scale,
                     bool negative, T& value) {
  if (significant_digits > ExactRange<T>::digits || scale > ExactRange<T>::powers ||
      scale < -ExactRange<T>::powers) {
    return false;
  }
  value = static_cast<T>(significand);
  value = scale < 0 ? value / kExactPowers<T>[-scale] : value * kExactPowers<T>[scale];
  if (negative) value = -value;
  return true;
}

// The characters of a number at the start of a text and what the conversions need of them.
struct NumberSyntax {
  bool found = false;
  std::size_t begin = 0, end = 0;  // the number's characters
  bool negative = false, plus = false;
  std::size_t letter = std::string_view::npos;  // the exponent letter, counted from begin
  // The digits from the first non-zero one as an integer (while they fit) and how many there
  // are: the value is significand × 10^scale.
  std::uint64_t significand = 0;
  int significant_digits = 0;
  std::int64_t scale = 0;
  // The decimal position of the first non-zero digit, telling overflow from underflow.
  std::int64_t magnitude = 0;
};

// Reads digits from text at i into the syntax; after_point tells whether they follow the point.
void TakeDigits(std::string_view text, std::size_t& i, bool after_point, NumberSyntax& n) {
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    const char c = text[i];
    n.found = true;
    if (c != '0' || n.significant_digits > 0) {
      if (n.significant_digits < 19) n.significand = n.significand * 10 + (c - '0');
      ++n.significant_digits;
    }
    if (after_point) {
      --n.scale;
      if (n.significant_digits == 0) --n.magnitude;
    } else if (n.significant_digits > 0) {
      ++n.magnitude;
    }
  }
}

// Reads an exponent (letter, optional sign, digits) at i when one stands there.
void TakeExponent(std::string_view text, std::size_t i, NumberSyntax& n) {
  const char letter = i < text.size() ? text[i] : '\0';
  if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') return;
  std::size_t j = i + 1;
  bool minus = false;
  if (j < text.size() && (text[j] == '+' || text[j] == '-')) minus = text[j++] == '-';
  const std::size_t digits_start = j;
  std::int64_t power = 0;
  bool huge = false;
  for (; j < text.size() && IsDigit(text[j]); ++j) {
    if (power < 1000000) {
      power = power * 10 + (text[j] - '0');
    } else {
      huge = true;  // far beyond every range; the value only needs to stay out of them
    }
  }
  if (j == digits_start) return;  // a letter without digits is not part of the number
  if (minus) power = -power;
  n.letter = i - n.begin;
  n.magnitude += power;
  n.scale = huge || n.scale < -1000 ? 1000000 : n.scale + power;
  n.end = j;
}

NumberSyntax ScanSyntax(std::string_view text) {
  NumberSyntax n;
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  n.begin = n.end = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    n.negative = text[i] == '-';
    n.plus = !n.negative;
    ++i;
  }
  TakeDigits(text, i, false, n);
  if (i < text.size() && text[i] == '.') {
    ++i;
    TakeDigits(text, i, true, n);
  }
  if (!n.found) {
    n.end = n.begin;
    return n;
  }
  n.end = i;
  TakeExponent(text, i, n);
  return n;
}

// Converts the scanned number to T (the quick exact way when it applies).
template <typename T>
void ConvertNumber(std::string_view text, const NumberSyntax& n, T& value, bool& in_range) {
  if (ExactlyComputed(n.significand, n.significant_digits, n.scale, n.negative, value)) return;
  const bool large = n.significant_digits > 0 && n.magnitude > 0;
  ConvertText(text.substr(n.begin, n.end - n.begin), n.plus, n.letter, large, n.negative, value,
              in_range);
}

}  // namespace

ScannedNumber ScanNumber(std::string_view text, Conversion wanted) {
  const NumberSyntax n = ScanSyntax(text);
  ScannedNumber out;
  out.begin = n.begin;
  out.end = n.end;
  out.found = n.found;
  if (!n.found) return out;
  if (wanted != Conversion::kSingle) ConvertNumber(text, n, out.value, out.double_in_range);
  if (wanted != Conversion::kDouble) ConvertNumber(text, n, out.single, out.single_in_range);
  return out;
}

double ReadNumber(std::string_view text) {
  return ScanNumber(text, Conversion::kDouble).value;
}

float ReadSingle(std::string_view text) {
  return ScanNumber(text, Conversion::kSingle).single;
}

namespace {
template <typename Int>
Int RoundToInteger(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded > std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (!(rounded < std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  return static_cast<Int>(rounded);
}
}  // namespace

std::int16_t ReadInt16(std::string_view text) {
  return RoundToInteger<std::int16_t>(ReadNumber(text));
}

std::int32_t ReadInt32(std::string_view text) {
  return RoundToInteger<std::int32_t>(ReadNumber(text));
}

}  // namespace spreadma
