// Reading numbers from text: the syntax scan and the conversion to single, double and integer.
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "spreadma/number_text.h"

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

}  // namespace

ScannedNumber ScanNumber(std::string_view text, Conversion wanted) {
  ScannedNumber out;
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  out.begin = out.end = i;
  bool negative = false, plus = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    plus = !negative;
    ++i;
  }
  // Decimal position of the first non-zero digit, for telling overflow from underflow.
  std::int64_t magnitude = 0;
  // The digits from the first non-zero one on as an integer, while they fit, and how many
  // digits follow the point: the value is significand × 10^(power - fraction_digits).
  std::uint64_t significand = 0;
  int significant_digits = 0;
  std::int64_t fraction_digits = 0;
  bool seen_digit = false;
  const auto take_digits = [&](bool after_point) {
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      const char c = text[i];
      seen_digit = true;
      if (c != '0' || significant_digits > 0) {
        if (significant_digits < 19) significand = significand * 10 + (c - '0');
        ++significant_digits;
      }
      if (after_point) {
        ++fraction_digits;
        if (significant_digits == 0) --magnitude;
      } else if (significant_digits > 0) {
        ++magnitude;
      }
    }
  };
  take_digits(false);
  if (i < text.size() && text[i] == '.') {
    ++i;
    take_digits(true);
  }
  if (!seen_digit) return out;
  out.found = true;
  out.end = i;
  std::size_t letter = std::string_view::npos;
  std::int64_t power = 0;
  bool huge_power = false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    bool minus = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) minus = text[j++] == '-';
    const std::size_t digits_start = j;
    for (; j < text.size() && IsDigit(text[j]); ++j) {
      if (power < 1000000) {
        power = power * 10 + (text[j] - '0');
      } else {
        huge_power = true;
      }
    }
    if (j > digits_start) {
      letter = i - out.begin;  // within the number's characters
      if (minus) power = -power;
      magnitude += power;
      out.end = j;
    } else {
      power = 0;
    }
  }
  const std::string_view number = text.substr(out.begin, out.end - out.begin);
  const bool large = significant_digits > 0 && magnitude > 0;
  const std::int64_t scale =
      huge_power || fraction_digits > 1000 ? 1000000 : power - fraction_digits;
  if (wanted != Conversion::kSingle &&
      !ExactlyComputed(significand, significant_digits, scale, negative, out.value)) {
    ConvertText(number, plus, letter, large, negative, out.value, out.double_in_range);
  }
  if (wanted != Conversion::kDouble &&
      !ExactlyComputed(significand, significant_digits, scale, negative, out.single)) {
    ConvertText(number, plus, letter, large, negative, out.single, out.single_in_range);
  }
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
