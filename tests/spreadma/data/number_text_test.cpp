/*
 * Checks how numbers become text and how text becomes numbers again. Tables of fixed cases pin
 * down the format and the reading rules, and random inputs are then compared with results taken
 * from the C library. For written numbers, both sides are reduced to a digit string without
 * trailing zeros and the decimal exponent of its first digit, so fixed and scientific forms can be
 * compared alike. The random generators start from fixed seeds, so a failure comes back with the
 * same inputs. A round trip joins the two directions and holds to seven digits.
 */
#include "spreadma/data/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "spreadma/data/table_data.h"

namespace spreadma {
namespace {

struct SingleCase {
  float value;
  const char* item;  // as printed into a file: the text and one blank
};

TEST(NumberText, SinglesAsPrintedIntoAFile) {
  // The first place belongs to the sign and is blank for numbers that are not negative. A number
  // stays in fixed form while seven places are enough: 1e-7 fits as .0000001, but 1.5e-7 would
  // need eight decimals and turns into 1.5E-07. Likewise 1234567 stays and 10000000 becomes 1E+07.
  const SingleCase cases[] = {
      {0.0f, " 0 "},
      {1.0f, " 1 "},
      {2.5f, " 2.5 "},
      {-1.43f, "-1.43 "},
      {0.5f, " .5 "},
      {0.0001f, " .0001 "},
      {0.00083f, " .00083 "},
      {1e-7f, " .0000001 "},
      {1.5e-7f, " 1.5E-07 "},
      {1.243e-7f, " 1.243E-07 "},
      {1e-8f, " 1E-08 "},
      {1234567.0f, " 1234567 "},
      {12345678.0f, " 1.234568E+07 "},
      {10000000.0f, " 1E+07 "},
      {-5.275999e11f, "-5.275999E+11 "},
      {BlankValue, "-3.402823E+38 "},
      // Rounding is half up on the exact value, decided by the eighth digit.
      {12345685.0f, " 1.234569E+07 "},
      {0.123456789f, " .1234568 "},
      {9999999.5f, " 1E+07 "},  // a carry through all seven digits
      {1000000.0f, " 1000000 "},
      {-0.0f, " 0 "},
      {6.25f, " 6.25 "},
      {1.0e20f, " 1E+20 "},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
  };
  for (const SingleCase& c : cases) {
    EXPECT_EQ(NumberText(c.value) + " ", c.item) << c.value;
  }
}

TEST(NumberText, IntegersAndDoubles) {
  EXPECT_EQ(NumberText(std::int16_t{100}), " 100");
  EXPECT_EQ(NumberText(std::int16_t{8}), " 8");
  EXPECT_EQ(NumberText(std::int16_t{0}), " 0");
  EXPECT_EQ(NumberText(std::int16_t{-32768}), "-32768");
  // The lowest value is written as a difference because 2147483648 does not fit a 32-bit int, and
  // the minus sign is applied only after the literal is read.
  EXPECT_EQ(NumberText(std::int32_t{-2147483647 - 1}), "-2147483648");
  EXPECT_EQ(NumberText(std::int32_t{2147483647}), " 2147483647");

  // Doubles follow the same pattern with 16 digits and the exponent letter D: 1e-16 still fits in
  // 16 decimals, 1e-17 does not.
  const struct {
    double value;
    const char* text;
  } doubles[] = {
      {0.1, " .1"},
      {1.0 / 3.0, " .3333333333333333"},
      {0.05, " .05"},
      {1234567890123456.5, " 1234567890123457"},  // half up at the 17th digit
      {12345678901234567.0, " 1.234567890123457D+16"},
      {1e-17, " 1D-17"},
      {1e-16, " .0000000000000001"},
      {-2.5e300, "-2.5D+300"},
      {std::numeric_limits<double>::denorm_min(), " 4.940656458412465D-324"},
  };
  for (const auto& c : doubles) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

TEST(NumberText, NonFiniteValuesHaveAText) {
  EXPECT_EQ(NumberText(std::numeric_limits<float>::infinity()), " Inf");
  EXPECT_EQ(NumberText(-std::numeric_limits<double>::infinity()), "-Inf");
  EXPECT_EQ(NumberText(std::numeric_limits<float>::quiet_NaN()), " NaN");
}

// The rule computed another way: the exact expansion printed by the C library (which prints
// every digit exactly when asked for enough), cut after `precision + 1` digits, rounded half up.
std::string ReferenceDigits(double magnitude, int precision, int& exponent10) {
  // The longest text has one digit, the point, 1,100 decimals, an exponent such as "e-324" and the
  // closing zero byte, 1,108 bytes in all.
  char buf[1200];
  // The finest single is a multiple of 2^-149 and the finest double of 2^-1074, so 160 and 1,100
  // decimals hold every digit. With fewer, printf would round first and the cut below would round
  // a second time.
  std::snprintf(buf, sizeof buf, "%.*e", precision == 7 ? 160 : 1100, magnitude);
  const std::string text(buf);
  exponent10 = std::atoi(text.c_str() + text.find('e') + 1);
  // text is "d.ddd...e+xx": the first digit, the point, then the other digits.
  std::string digits = text.substr(0, 1) + text.substr(2, precision - 1);
  // The point sits at index 1, so the digit number k is at index k from the second digit on. With
  // precision 7 this looks at index 8, the eighth digit.
  if (text[2 + precision - 1] >= '5') {
    int i = precision - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i < 0) {
      // All digits were nines and are now zeros: 9999999 followed by a 5 becomes 10000000.
      // Dropping one zero keeps the length, and the exponent goes up by one.
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent10;
    } else {
      ++digits[i];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits;
}

// The digits and decimal exponent of the first digit that a number text shows.
std::string TextDigits(const std::string& text, int& exponent10) {
  std::string digits;
  int point = -1, first = -1;
  // Index 0 is the place of the sign and is skipped.
  std::size_t i = 1;
  for (; i < text.size() && text[i] != 'E' && text[i] != 'D'; ++i) {
    if (text[i] == '.') {
      point = static_cast<int>(digits.size());
    } else {
      if (first < 0 && text[i] != '0') first = static_cast<int>(digits.size());
      digits.push_back(text[i]);
    }
  }
  if (point < 0) point = static_cast<int>(digits.size());
  if (first < 0) first = 0;
  int power = i < text.size() ? std::atoi(text.c_str() + i + 1) : 0;
  if (i < text.size()) point = 1;  // scientific: one digit before the point
  // The point's position and the first digit that is not 0 are both counted in digits. For "
  // .00083" the digits are 00083, with point 0 and first 3, which gives -4, as in 8.3E-4. For "
  // 1.5E-07" point is 1, first is 0 and power is -7, which gives -7.
  exponent10 = point - first - 1 + power;
  digits = digits.substr(first);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits;
}

// Random bit patterns, and the neighbours of every power of ten, where the decimal exponent
// changes.
template <typename Real, typename Bits, typename Rng>
std::vector<Real> Samples(Rng& rng, int count, int lowest_power, int highest_power) {
  std::vector<Real> samples;
  // One draw must fill the whole pattern, so singles need a 32-bit generator and doubles a 64-bit
  // one. The patterns include infinities and NaNs, and the steps below can reach 0, so the callers
  // skip all of these.
  for (int i = 0; i < count; ++i) samples.push_back(std::bit_cast<Real>(static_cast<Bits>(rng())));
  for (int k = lowest_power; k <= highest_power; ++k) {
    const Real p = static_cast<Real>(std::pow(10.0L, k));
    samples.push_back(p);
    samples.push_back(std::nextafter(p, Real{0}));
    samples.push_back(std::nextafter(p, Real{2} * p));
    samples.push_back(-p);
  }
  return samples;
}

TEST(NumberText, RandomSinglesMatchTheExactExpansionRoundedHalfUp) {
  std::mt19937 rng(20240517);
  for (const float f : Samples<float, std::uint32_t>(rng, 20000, -45, 38)) {
    if (!std::isfinite(f) || f == 0.0f) continue;
    const std::string text = NumberText(f);
    ASSERT_EQ(text[0], f < 0 ? '-' : ' ') << text;
    int want_exp = 0, got_exp = 0;
    const std::string want = ReferenceDigits(std::fabs(static_cast<double>(f)), 7, want_exp);
    const std::string got = TextDigits(text, got_exp);
    ASSERT_EQ(got, want) << text;
    ASSERT_EQ(got_exp, want_exp) << text;
    // Fixed form exactly while the exponent allows it.
    const int n = static_cast<int>(want.size()), e = want_exp - n + 1;
    // Here e is the decimal exponent of the last digit shown. For 1.5e-7 n is 2 and e is -8, which
    // is too small for the fixed form; for 1e-7 n is 1 and e is -7, which still fits. For 1e7 n +
    // e is 8, one place too many.
    const bool fixed = std::abs(e) <= 7 && n + e <= 7;
    ASSERT_EQ(text.find('E') == std::string::npos, fixed) << text;
  }
}

TEST(NumberText, RandomDoublesMatchTheExactExpansionRoundedHalfUp) {
  std::mt19937_64 rng(77);
  for (const double d : Samples<double, std::uint64_t>(rng, 1500, -323, 308)) {
    if (!std::isfinite(d) || d == 0.0) continue;
    const std::string text = NumberText(d);
    int want_exp = 0, got_exp = 0;
    // A double shows at most 16 digits, so the seventeenth decides the rounding.
    const std::string want = ReferenceDigits(std::fabs(d), 16, want_exp);
    ASSERT_EQ(TextDigits(text, got_exp), want) << text;
    ASSERT_EQ(got_exp, want_exp) << text;
  }
}

struct ReadCase {
  const char* text;
  bool found;
  double value;
  // The offset just after the number, counted from the start of the text with the skipped blanks
  // included: four blanks and "2.5" give 7. It is 0 when no number is found.
  std::size_t end;
};

TEST(ReadNumber, ReadingRule) {
  const ReadCase cases[] = {
      {"2.5", true, 2.5, 3},
      {" \t\n 2.5  ", true, 2.5, 7},
      {"-1.43", true, -1.43, 5},
      {"+7", true, 7, 2},
      {".00083", true, 0.00083, 6},
      {"-.5", true, -0.5, 3},
      {"5.", true, 5, 2},
      {"1.5E-07", true, 1.5e-7, 7},
      {"1.5e-07", true, 1.5e-7, 7},
      {"1.5D-07", true, 1.5e-7, 7},
      {"1.5d-07", true, 1.5e-7, 7},
      {"2E3", true, 2000, 3},
      {"2e+3x", true, 2000, 4},
      {"7E", true, 7, 1},  // an exponent letter without digits does not belong to the number
      {"7E+", true, 7, 1},
      {"12abc", true, 12, 2},
      {"1.2.3", true, 1.2, 3},
      {"1 2", true, 1, 1},
      {"", false, 0, 0},
      {"abc", false, 0, 0},
      {".", false, 0, 0},
      {"-", false, 0, 0},
      {"--1", false, 0, 0},
      {"E5", false, 0, 0},
      {"inf", false, 0, 0},
      {"0x10", true, 0, 1},
      {"\r5", false, 0, 0},  // a carriage return is not skipped
  };
  for (const ReadCase& c : cases) {
    const ScannedNumber n = ScanNumber(c.text);
    EXPECT_EQ(n.found, c.found) << '"' << c.text << '"';
    EXPECT_EQ(n.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(n.end, c.end) << '"' << c.text << '"';
    // ReadNumber gives 0 both for "0" and for a text without a number. Code that must tell these
    // apart has to ask ScanNumber for found.
    EXPECT_EQ(ReadNumber(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(ReadNumber, ConversionToEachType) {
  // Straight to the nearest single, not through a double (which would round twice).
  EXPECT_EQ(ReadSingle("1.00000005960464477539062500001"), std::nextafter(1.0f, 2.0f));
  // The text has seven digits, yet it must give back exactly the value that marks an empty cell.
  // One step beside it, an empty cell would turn into a number after saving and loading.
  EXPECT_EQ(ReadSingle("-3.402823E+38"), BlankValue);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(ReadSingle(" -3.402823E+38 ")), 0xFF7FFFFDu);
  EXPECT_EQ(ReadSingle(".1234568"), 0.1234568f);
  // The smallest single is about 1.4E-45. 8E-46 is more than half of it, so it rounds up to it and
  // not down to 0.
  EXPECT_EQ(ReadSingle("8E-46"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(ReadSingle("1E-45"), std::numeric_limits<float>::denorm_min());

  // Each type has its own range flag, and a value out of range is held at the largest finite
  // number with its sign. A value too small is not out of range: 1E-60 becomes 0 as a single and
  // keeps its value as a double.
  const ScannedNumber big = ScanNumber("1E39");
  EXPECT_FALSE(big.single_in_range);
  EXPECT_TRUE(big.double_in_range);
  EXPECT_EQ(big.single, std::numeric_limits<float>::max());
  const ScannedNumber huge = ScanNumber("-1D999999999999");
  EXPECT_FALSE(huge.double_in_range);
  EXPECT_EQ(huge.value, -std::numeric_limits<double>::max());
  const ScannedNumber tiny = ScanNumber("1E-60");
  EXPECT_TRUE(tiny.single_in_range);
  EXPECT_EQ(tiny.single, 0.0f);
  EXPECT_EQ(tiny.value, 1e-60);

  // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Values beyond a type stop at
  // its limit, so 40000 is 32767 in 16 bits and unchanged in 32.
  const struct {
    const char* text;
    std::int16_t i16;
    std::int32_t i32;
  } ints[] = {
      {"2.5", 2, 2}, {"3.5", 4, 4},           {"-2.5", -2, -2},
      {"2.6", 3, 3}, {"40000", 32767, 40000}, {"-1E10", -32768, -2147483647 - 1},
      {"abc", 0, 0}, {" 100 ", 100, 100},
  };
  for (const auto& c : ints) {
    EXPECT_EQ(ReadInt16(c.text), c.i16) << c.text;
    EXPECT_EQ(ReadInt32(c.text), c.i32) << c.text;
  }
}

TEST(ReadNumber, WrittenSinglesReadBackToSevenDigits) {
  std::mt19937 rng(4242);
  for (int i = 0; i < 20000; ++i) {
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    if (!std::isfinite(f)) continue;
    const float back = ReadSingle(NumberText(f));
    // Below the smallest normal single the steps have a fixed size, so a relative bound would be
    // too strict. The absolute bound of 1e-44 is about seven of these steps.
    if (f == 0.0f || std::fabs(f) < std::numeric_limits<float>::min()) {
      ASSERT_LE(std::fabs(back - f), 1e-44f) << f;
      continue;
    }
    // Seven digits are off by at most half a unit in the last, which is 5e-7 of a number near
    // 1.000000. Rounding to a single adds up to 6e-8, and 5.7e-7 covers both.
    ASSERT_LE(std::fabs(static_cast<double>(back) - f), 5.7e-7 * std::fabs(f)) << NumberText(f);
    // The text read back is the same text: nothing drifts on a second save.
    ASSERT_EQ(NumberText(back), NumberText(f));
  }
}

// Random texts near the number syntax: the scan never reads past the text, always gives a
// finite value, and agrees with the C library's reading of the part it took.
TEST(ReadNumber, RandomTextsAgreeWithTheCLibrary) {
  std::mt19937 rng(9);
  const std::string alphabet = "0123456789.+-eEdD \t\nx";
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const int length = static_cast<int>(rng() % 14);
    for (int k = 0; k < length; ++k) text.push_back(alphabet[rng() % alphabet.size()]);
    const ScannedNumber n = ScanNumber(text);
    ASSERT_LE(n.begin, n.end);
    ASSERT_LE(n.end, text.size());
    ASSERT_TRUE(std::isfinite(n.value) && std::isfinite(n.single));
    if (!n.found) {
      ASSERT_EQ(n.value, 0.0);
      continue;
    }
    // strtod does not take D as an exponent letter, so it is changed to e. The part begins after
    // the skipped blanks and must be used up to its end, otherwise the scan took characters that
    // are not part of a number.
    std::string part = text.substr(n.begin, n.end - n.begin);
    for (char& c : part) {
      if (c == 'd' || c == 'D') c = 'e';
    }
    char* stop = nullptr;
    const double expected = std::strtod(part.c_str(), &stop);
    ASSERT_EQ(stop, part.c_str() + part.size()) << '"' << text << '"';
    // On overflow strtod gives infinity while the scan stops at the largest finite number, so
    // those cases are left out.
    if (std::isfinite(expected)) {
      ASSERT_EQ(n.value, expected) << '"' << text << '"';
    }
    const float expected_single = std::strtof(part.c_str(), nullptr);
    if (std::isfinite(expected_single)) {
      ASSERT_EQ(n.single, expected_single) << '"' << text << '"';
    }
  }
}

}  // namespace
}  // namespace spreadma
