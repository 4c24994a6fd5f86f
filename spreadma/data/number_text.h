// Number text: the one rule by which the program turns numbers into characters (files, screen,
// printer, searches) and reads characters back as numbers.
//
// Writing: a sign character ("-" for a negative number, a blank otherwise), then
//  - integers: the decimal digits without leading zeros ("0" for zero);
//  - singles: the exact decimal value rounded half up to 7 significant digits, trailing zeros
//    dropped, in fixed form ("2.5", ".00083", "1234567") while the exponent is small enough,
//    else in scientific form with the letter "E" ("1.5E-07", "1.234568E+07");
//  - doubles: the same with 16 significant digits and the letter "D".
// Printed as an item (into a file or to the printer) a number is followed by one blank; that
// blank is not part of the text returned here.
//
// Reading: blanks, tabs and line feeds in front are skipped; then an optional sign, digits with
// an optional decimal point and an optional exponent (E, e, D or d, an optional sign, digits)
// form the number; the first character that does not fit ends it. A text holding no number
// reads as 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace spreadma {

// The number text of a value (sign character first, no trailing blank). Infinities and NaN,
// which the program never stores on purpose, give " Inf", "-Inf" and " NaN".
std::string NumberText(float value);
std::string NumberText(double value);
std::string NumberText(std::int16_t value);
std::string NumberText(std::int32_t value);

// The number text without its leading blank (a minus sign stays): how the entry line, F2, the
// table's cells and the exported files write a number.
std::string BareNumberText(float value);

// Rounds v to decimals places as the table shows it: v x 10^decimals in single precision, to a
// 32-bit whole number (halves to even), divided back as a single. False (out untouched) when the
// product leaves the 32-bit range.
bool RoundToDecimals(float v, float decimals, float& out);

// Appends the number text of a value to out (the same text, without making a new string).
void AppendNumberText(std::string& out, float value);
void AppendNumberText(std::string& out, double value);
void AppendNumberText(std::string& out, std::int16_t value);
void AppendNumberText(std::string& out, std::int32_t value);

// What ScanNumber found at the start of a text.
struct ScannedNumber {
  bool found = false;           // a number stood there (at least one mantissa digit)
  std::size_t begin = 0;        // index of the number's first character (after skipped blanks)
  std::size_t end = 0;          // index just past its last character (== begin when not found)
  double value = 0.0;           // the nearest double (0 when not found, +-max when too large)
  float single = 0.0f;          // the nearest single (0 when not found, +-max when too large)
  bool double_in_range = true;  // false when the magnitude exceeds the largest double
  bool single_in_range = true;  // false when the magnitude exceeds the largest single
};

// Which conversions ScanNumber makes (the others leave their fields 0 and in range).
enum class Conversion { kBoth, kSingle, kDouble };

// Reads the number at the start of text by the reading rule above. Never fails; values too
// large for a type saturate to that type's largest finite value of the same sign, values too
// small become the nearest representable value (possibly zero).
ScannedNumber ScanNumber(std::string_view text, Conversion wanted = Conversion::kBoth);

// The number read from text as a double (0 when the text holds none).
double ReadNumber(std::string_view text);

// The number read from text as the nearest single (0 when the text holds none).
float ReadSingle(std::string_view text);

// The number read from text rounded to the nearest integer (halves to the even integer),
// saturated to the type's range (0 when the text holds none).
std::int16_t ReadInt16(std::string_view text);
std::int32_t ReadInt32(std::string_view text);

}  // namespace spreadma
