// Writing numbers as text: the exact decimal expansion of a single or double, rounded half up
// to 7 or 16 significant digits, laid out in fixed or scientific form.
#include "spreadma/data/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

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

constexpr int kMostDigits = 17;  // 16 significant digits and the one that decides the rounding

// The first `wanted` significant decimal digits of a positive value, truncated (padded with
// zeros when the expansion is shorter), and the decimal position of the first digit: the value
// is 0.d1d2d3... × 10^point.
class LeadingDigits {
 public:
  explicit LeadingDigits(int wanted) : wanted_(wanted) {}

  bool Full() const { return count_ >= wanted_; }
  // Adds the digits of an integer part (or of any digit run that follows the digits so far).
  void AddWhole(const char* first, const char* last) {
    for (const char* p = first; p != last; ++p) {
      if (count_ < wanted_) digits_[count_++] = *p;
    }
    point_ += static_cast<int>(last - first);
  }
  // Adds fraction digits; zeros in front of the first significant digit only move the point.
  void AddFraction(const char* first, const char* last) {
    for (const char* p = first; p != last; ++p) {
      if (count_ == 0 && *p == '0') {
        --point_;
      } else if (count_ < wanted_) {
        digits_[count_++] = *p;
      }
    }
  }
  // The digits padded with zeros to `wanted`.
  char* Padded() {
    std::fill(digits_.begin() + count_, digits_.begin() + wanted_, '0');
    return digits_.data();
  }
  int point() const { return point_; }

 private:
  std::array<char, kMostDigits> digits_{};
  int wanted_;
  int count_ = 0;
  int point_ = 0;
};

__extension__ using Wide = unsigned __int128;

// Writes the decimal digits of n at p (nothing for 0) and returns the end; at most 39 digits.
char* WriteWide(char* p, Wide n) {
  constexpr std::uint64_t kTen19 = 10000000000000000000ull;
  if (n >> 64 == 0) {
    return n == 0 ? p : std::to_chars(p, p + 20, static_cast<std::uint64_t>(n)).ptr;
  }
  p = WriteWide(p, n / kTen19);
  auto low = static_cast<std::uint64_t>(n % kTen19);
  for (int i = 18; i >= 0; --i, low /= 10) p[i] = static_cast<char>('0' + low % 10);
  return p + 19;
}

// Adds the decimal digits of an integer below 2^128 to lead.
void AddWideWhole(LeadingDigits& lead, Wide n) {
  char buf[40];
  lead.AddWhole(buf, WriteWide(buf, n));
}

constexpr std::array<Wide, 39> kPowersOfTen = [] {
  std::array<Wide, 39> powers{};
  Wide p = 1;
  for (Wide& x : powers) {
    x = p;
    p *= 10;
  }
  return powers;
}();

// The leading digits in one step: floor(value × 10^k) for the k that leaves exactly `wanted`
// digits, computed in 128-bit arithmetic, and the decimal position of the first digit. False
// when the numbers would not fit (very large or small values), so that a slower way is needed.
bool ScaledLeadingDigits(std::uint64_t mantissa, int exponent, int wanted, std::uint64_t& digits,
                         int& point) {
  const int bits = 64 - std::countl_zero(mantissa);
  // floor(log10(value)), or one less: the value lies in [2^(bits-1+e), 2^(bits+e)).
  int power = ((bits - 1 + exponent) * 78913) >> 18;
  const int k = wanted - 1 - power;
  Wide chunk = 0;
  if (k >= 0) {
    if (k > 38 || bits + ((k * 851 + 255) >> 8) > 127) return false;  // 851/256 > log2(10)
    const Wide scaled = Wide{mantissa} * kPowersOfTen[k];
    if (exponent >= 0) {
      if (exponent > 63) return false;
      chunk = scaled << exponent;  // below 10^(wanted+1): no overflow
    } else {
      if (-exponent > 127) return false;
      chunk = scaled >> -exponent;
    }
  } else {
    if (exponent < 0 || bits + exponent > 128 || -k > 38) return false;
    chunk = (Wide{mantissa} << exponent) / kPowersOfTen[-k];
  }
  if (chunk >= kPowersOfTen[wanted]) {  // the estimate was one too small
    chunk /= 10;
    ++power;
  }
  if (chunk < kPowersOfTen[wanted - 1]) return false;
  digits = static_cast<std::uint64_t>(chunk);
  point = power + 1;
  return true;
}

// The leading digits computed in 128-bit arithmetic, for integers below 2^128 and fractions of
// at most 101 bits (so that 10^8 times one still fits); false when the value is out of reach.
bool WideLeadingDigits(std::uint64_t mantissa, int exponent, LeadingDigits& lead) {
  const int bits = 64 - std::countl_zero(mantissa);
  if (exponent >= 0) {
    if (bits + exponent > 128) return false;
    AddWideWhole(lead, Wide{mantissa} << exponent);
    return true;
  }
  const int shift = -exponent;
  if (shift > 101) return false;
  const Wide mask = (Wide{1} << shift) - 1;
  AddWideWhole(lead, Wide{mantissa} >> shift);
  Wide fraction = Wide{mantissa} & mask;
  while (!lead.Full() && fraction != 0) {
    fraction *= 100000000u;  // eight more digits at a time
    auto chunk = static_cast<std::uint32_t>(fraction >> shift);
    fraction &= mask;
    char eight[8];
    for (int i = 7; i >= 0; --i, chunk /= 10) eight[i] = static_cast<char>('0' + chunk % 10);
    lead.AddFraction(eight, eight + 8);
  }
  return true;
}

// The leading digits of any finite positive value in big-number arithmetic.
void BigLeadingDigits(std::uint64_t mantissa, int exponent, LeadingDigits& lead) {
  if (exponent >= 0) {
    BigNumber n(mantissa);
    n.ShiftLeft(exponent);
    const std::string digits = IntegerDigits(n);
    lead.AddWhole(digits.data(), digits.data() + digits.size());
    return;
  }
  const int shift = -exponent;  // more than 64: the value is below 1
  BigNumber f(mantissa);
  while (!lead.Full() && !f.IsZero()) {
    f.Multiply(10);
    const auto digit = static_cast<char>('0' + f.TakeHighBits(shift));
    lead.AddFraction(&digit, &digit + 1);
  }
}

// Appends the number text of mantissa × 2^exponent with a sign: the exact value rounded half
// up (decided by the next digit) to `precision` digits, trailing zeros dropped, in fixed form
// while the exponent allows it and in scientific form with `letter` otherwise.
void AppendReal(std::string& out, bool negative, std::uint64_t mantissa, int exponent,
                int precision, char letter) {
  if (mantissa == 0) {
    out.append(" 0");
    return;
  }
  const int shift = std::countr_zero(mantissa);
  mantissa >>= shift;
  exponent += shift;
  // The first precision + 1 digits as an integer, and the decimal position of the first.
  std::uint64_t leading = 0;
  int point = 0;
  if (!ScaledLeadingDigits(mantissa, exponent, precision + 1, leading, point)) {
    LeadingDigits lead(precision + 1);
    if (!WideLeadingDigits(mantissa, exponent, lead)) BigLeadingDigits(mantissa, exponent, lead);
    const char* padded = lead.Padded();
    for (int i = 0; i <= precision; ++i) leading = leading * 10 + (padded[i] - '0');
    point = lead.point();
  }
  // Half up, decided by the last digit; a carry through all digits gives 1 and one place more.
  std::uint64_t rounded = leading / 10 + (leading % 10 >= 5 ? 1 : 0);
  if (rounded == kPowersOfTen[precision]) {
    rounded /= 10;
    ++point;
  }
  int n = precision;
  while (n > 1 && rounded % 10 == 0) {
    rounded /= 10;
    --n;
  }
  char d[kMostDigits + 4];
  std::to_chars(d, d + sizeof d, rounded);  // exactly n digits: rounded is at least 10^(n-1)
  const int e = point - n;                  // the value is D × 10^e for the n digits D
  char buf[48];                             // at most a sign, 2 × 16 digits or zeros and a point
  char* p = buf;
  *p++ = negative ? '-' : ' ';
  const int whole = n + e;
  if (std::abs(e) <= precision && whole <= precision) {
    if (whole >= 1) {
      p = std::copy(d, d + std::min(whole, n), p);
      if (e > 0) p = std::fill_n(p, e, '0');
      if (whole < n) {
        *p++ = '.';
        p = std::copy(d + whole, d + n, p);
      }
    } else {
      *p++ = '.';
      p = std::fill_n(p, -whole, '0');
      p = std::copy(d, d + n, p);
    }
  } else {
    *p++ = d[0];
    if (n > 1) {
      *p++ = '.';
      p = std::copy(d + 1, d + n, p);
    }
    const int power = whole - 1;
    *p++ = letter;
    *p++ = power < 0 ? '-' : '+';
    const int magnitude = std::abs(power);
    if (magnitude < 10) *p++ = '0';
    p = std::to_chars(p, buf + sizeof buf, magnitude).ptr;
  }
  out.append(buf, p);
}

template <typename T>
bool AppendNonFinite(std::string& out, T value) {
  if (std::isfinite(value)) return false;
  out += std::isnan(value) ? " NaN" : (value < 0 ? "-Inf" : " Inf");
  return true;
}

void AppendInteger(std::string& out, std::int64_t value) {
  out.push_back(value < 0 ? '-' : ' ');
  const std::uint64_t magnitude = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                            : static_cast<std::uint64_t>(value);
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, magnitude).ptr);
}

}  // namespace

void AppendNumberText(std::string& out, float value) {
  if (AppendNonFinite(out, value)) return;
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const int field = static_cast<int>((bits >> 23) & 0xFF);
  std::uint64_t mantissa = bits & 0x7FFFFF;
  if (field != 0) mantissa |= 0x800000;
  AppendReal(out, (bits >> 31) != 0, mantissa, (field == 0 ? 1 : field) - 150, 7, 'E');
}

void AppendNumberText(std::string& out, double value) {
  if (AppendNonFinite(out, value)) return;
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int field = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t mantissa = bits & 0xFFFFFFFFFFFFFull;
  if (field != 0) mantissa |= std::uint64_t{1} << 52;
  AppendReal(out, (bits >> 63) != 0, mantissa, (field == 0 ? 1 : field) - 1075, 16, 'D');
}

void AppendNumberText(std::string& out, std::int16_t value) {
  AppendInteger(out, value);
}
void AppendNumberText(std::string& out, std::int32_t value) {
  AppendInteger(out, value);
}

std::string NumberText(float value) {
  std::string out;
  AppendNumberText(out, value);
  return out;
}

std::string NumberText(double value) {
  std::string out;
  AppendNumberText(out, value);
  return out;
}

std::string NumberText(std::int16_t value) {
  std::string out;
  AppendNumberText(out, value);
  return out;
}

std::string NumberText(std::int32_t value) {
  std::string out;
  AppendNumberText(out, value);
  return out;
}

std::string BareNumberText(float value) {
  std::string text = NumberText(value);
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  return text;
}

bool RoundToDecimals(float v, float decimals, float& out) {
  const float scale = std::pow(10.0f, decimals);
  const float product = v * scale;
  if (!std::isfinite(product) || std::fabs(product) >= 2147483648.0f) return false;
  const auto whole = static_cast<std::int32_t>(std::nearbyint(product));
  out = static_cast<float>(whole) / scale;
  return true;
}

}  // namespace spreadma
