#include "spreadma/number_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace spreadma {
namespace {

// An unsigned integer of up to 1152 bits, enough for every finite double shifted left by its
// binary exponent (2^1024) and for the fraction of the smallest one (1074 bits plus a digit).
class BigNumber {
 public:
  explicit BigNumber(std::uint64_t v) {
    limbs_[0] = static_cast<std::uint32_t>(v);
    limbs_[1] = static_cast<std::uint32_t>(v >> 32);
    size_ = limbs_[1] != 0 ? 2 : (limbs_[0] != 0 ? 1 : 0);
  }

  bool IsZero() const { return size_ == 0; }

  // Multiplies by 2^bits (the result must stay within the capacity).
  void ShiftLeft(int bits) {
    const int words = bits / 32, rest = bits % 32;
    std::array<std::uint32_t, kLimbs> shifted{};
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t wide = std::uint64_t{limbs_[i]} << rest;
      shifted[i + words] |= static_cast<std::uint32_t>(wide);
      shifted[i + words + 1] |= static_cast<std::uint32_t>(wide >> 32);
    }
    limbs_ = shifted;
    size_ = size_ == 0 ? 0 : size_ + words + 1;
    Trim();
  }

  // Multiplies by a small factor.
  void Multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t wide = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(wide);
      carry = wide >> 32;
    }
    if (carry != 0) limbs_[size_++] = static_cast<std::uint32_t>(carry);
  }

  // Divides by a small divisor and returns the remainder.
  std::uint32_t Divide(std::uint32_t divisor) {
    std::uint64_t rest = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      const std::uint64_t wide = (rest << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(wide / divisor);
      rest = wide % divisor;
    }
    Trim();
    return static_cast<std::uint32_t>(rest);
  }

  // Removes and returns the bits at and above position bit (the value must be below 2^(bit+32)).
  std::uint32_t TakeHighBits(int bit) {
    const int word = bit / 32, rest = bit % 32;
    std::uint64_t high = 0;
    if (word < size_) high = limbs_[word];
    if (word + 1 < size_) high |= std::uint64_t{limbs_[word + 1]} << 32;
    const auto taken = static_cast<std::uint32_t>(high >> rest);
    if (word < size_) {
      limbs_[word] &= rest == 0 ? 0u : (0xFFFFFFFFu >> (32 - rest));
      for (int i = word + 1; i < size_; ++i) limbs_[i] = 0;
      size_ = word + 1;
      Trim();
    }
    return taken;
  }

 private:
  void Trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  static constexpr int kLimbs = 37;
  std::array<std::uint32_t, kLimbs> limbs_{};
  int size_ = 0;
};

// The first `wanted` significant decimal digits of mantissa × 2^exponent (mantissa > 0),
// truncated, padded with zeros, and the decimal position of the first digit: the value is
// 0.d1d2d3... × 10^point.
struct LeadingDigits {
  std::string digits;
  int point = 0;
};

// Decimal digits of a big integer, most significant first.
std::string IntegerDigits(BigNumber n) {
  std::string reversed;
  while (!n.IsZero()) {
    std::uint32_t chunk = n.Divide(1000000000u);
    const bool last = n.IsZero();
    for (int i = 0; i < 9 && (!last || chunk != 0); ++i) {
      reversed.push_back(static_cast<char>('0' + chunk % 10));
      chunk /= 10;
    }
  }
  return std::string(reversed.rbegin(), reversed.rend());
}

LeadingDigits ExactLeadingDigits(std::uint64_t mantissa, int exponent, int wanted) {
  LeadingDigits out;
  if (exponent >= 0) {
    BigNumber n(mantissa);
    n.ShiftLeft(exponent);
    out.digits = IntegerDigits(n);
    out.point = static_cast<int>(out.digits.size());
  } else {
    const int shift = -exponent;
    const std::uint64_t whole = shift < 64 ? mantissa >> shift : 0;
    const std::uint64_t fraction =
        shift < 64 ? mantissa & ((std::uint64_t{1} << shift) - 1) : mantissa;
    if (whole != 0) out.digits = std::to_string(whole);
    out.point = static_cast<int>(out.digits.size());
    BigNumber f(fraction);
    while (static_cast<int>(out.digits.size()) < wanted && !f.IsZero()) {
      f.Multiply(10);
      const auto digit = static_cast<char>('0' + f.TakeHighBits(shift));
      if (out.digits.empty() && digit == '0') {
        --out.point;  // a leading zero of the fraction
      } else {
        out.digits.push_back(digit);
      }
    }
  }
  if (static_cast<int>(out.digits.size()) > wanted) out.digits.resize(wanted);
  out.digits.resize(wanted, '0');
  return out;
}

// Rounds leading digits to `precision` digits, half up decided by the next digit, and drops
// trailing zeros; returns the digit string D and sets exponent so that the value is D × 10^e.
std::string RoundDigits(LeadingDigits lead, int precision, int& exponent) {
  std::string d = lead.digits.substr(0, precision);
  if (lead.digits[precision] >= '5') {
    int i = precision - 1;
    while (i >= 0 && d[i] == '9') d[i--] = '0';
    if (i >= 0) {
      ++d[i];
    } else {
      d.insert(d.begin(), '1');  // carry through all digits
      d.pop_back();
      ++lead.point;
    }
  }
  while (d.size() > 1 && d.back() == '0') d.pop_back();
  exponent = lead.point - static_cast<int>(d.size());
  return d;
}

// Lays out digit string d (value d × 10^e) in fixed or scientific form.
std::string LayOut(const std::string& d, int e, int precision, char letter) {
  const int n = static_cast<int>(d.size());
  const int whole = n + e;
  std::string out;
  if (std::abs(e) <= precision && whole <= precision) {
    if (whole >= 1) {
      if (e >= 0) {
        out = d + std::string(e, '0');
      } else {
        out = d.substr(0, whole) + "." + d.substr(whole);
      }
    } else {
      out = "." + std::string(-whole, '0') + d;
    }
    return out;
  }
  out.push_back(d[0]);
  if (n > 1) out += "." + d.substr(1);
  const int power = e + n - 1;
  out.push_back(letter);
  out.push_back(power < 0 ? '-' : '+');
  const std::string digits = std::to_string(std::abs(power));
  if (digits.size() < 2) out.push_back('0');
  return out + digits;
}

// The number text of a finite or non-finite value given as sign, mantissa and binary exponent.
std::string RealText(bool negative, std::uint64_t mantissa, int exponent, int precision,
                     char letter) {
  if (mantissa == 0) return " 0";
  while ((mantissa & 1) == 0) {
    mantissa >>= 1;
    ++exponent;
  }
  int e = 0;
  const std::string d =
      RoundDigits(ExactLeadingDigits(mantissa, exponent, precision + 1), precision, e);
  return (negative ? "-" : " ") + LayOut(d, e, precision, letter);
}

template <typename T>
std::string NonFiniteText(T value) {
  if (std::isnan(value)) return " NaN";
  return value < 0 ? "-Inf" : " Inf";
}

template <typename Int>
std::string IntegerText(Int value) {
  const auto wide = static_cast<std::int64_t>(value);
  const std::string digits = std::to_string(wide < 0 ? -wide : wide);
  return (wide < 0 ? "-" : " ") + digits;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string NumberText(float value) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const int field = static_cast<int>((bits >> 23) & 0xFF);
  std::uint64_t mantissa = bits & 0x7FFFFF;
  if (field != 0) mantissa |= 0x800000;
  const int exponent = (field == 0 ? 1 : field) - 150;
  return RealText((bits >> 31) != 0, mantissa, exponent, 7, 'E');
}

std::string NumberText(double value) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int field = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t mantissa = bits & 0xFFFFFFFFFFFFFull;
  if (field != 0) mantissa |= std::uint64_t{1} << 52;
  const int exponent = (field == 0 ? 1 : field) - 1075;
  return RealText((bits >> 63) != 0, mantissa, exponent, 16, 'D');
}

std::string NumberText(std::int16_t value) {
  return IntegerText(value);
}
std::string NumberText(std::int32_t value) {
  return IntegerText(value);
}

ScannedNumber ScanNumber(std::string_view text) {
  ScannedNumber out;
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  out.begin = out.end = i;
  std::string normal;  // the number in the form std::from_chars reads
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (negative) normal.push_back('-');
  // Decimal position of the first non-zero digit, for telling overflow from underflow.
  std::int64_t magnitude = 0;
  bool seen_point = false, seen_nonzero = false;
  int mantissa_digits = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !seen_point) {
      seen_point = true;
    } else if (IsDigit(c)) {
      ++mantissa_digits;
      if (c != '0') seen_nonzero = true;
      if (seen_nonzero && !seen_point) ++magnitude;
      if (!seen_nonzero && seen_point) --magnitude;
    } else {
      break;
    }
    normal.push_back(c);
  }
  if (mantissa_digits == 0) return out;
  out.found = true;
  out.end = i;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    bool minus = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) minus = text[j++] == '-';
    const std::size_t digits_start = j;
    std::int64_t power = 0;
    while (j < text.size() && IsDigit(text[j])) {
      if (power < 1000000) power = power * 10 + (text[j] - '0');
      ++j;
    }
    if (j > digits_start) {
      normal.push_back('e');
      if (minus) normal.push_back('-');
      normal.append(text.substr(digits_start, j - digits_start));
      magnitude += minus ? -power : power;
      out.end = j;
    }
  }
  const bool large = magnitude > 0;  // only consulted when a conversion is out of range
  const char* first = normal.data();
  const char* last = first + normal.size();
  if (std::from_chars(first, last, out.value).ec == std::errc::result_out_of_range) {
    out.double_in_range = !large;
    out.value = large ? std::numeric_limits<double>::max() : 0.0;
    if (negative) out.value = -out.value;
  }
  if (std::from_chars(first, last, out.single).ec == std::errc::result_out_of_range) {
    out.single_in_range = !large;
    out.single = large ? std::numeric_limits<float>::max() : 0.0f;
    if (negative) out.single = -out.single;
  }
  if (!seen_nonzero) out.double_in_range = out.single_in_range = true;
  return out;
}

double ReadNumber(std::string_view text) {
  return ScanNumber(text).value;
}

float ReadSingle(std::string_view text) {
  return ScanNumber(text).single;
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
  return RoundToInteger<std::int16_t>(ScanNumber(text).value);
}

std::int32_t ReadInt32(std::string_view text) {
  return RoundToInteger<std::int32_t>(ScanNumber(text).value);
}

}  // namespace spreadma
