// Fuzz target for number reading. Any text: the scan stays inside the text, finds a number
// exactly when it consumed a mantissa digit, and its double and single are the correctly
// rounded values of the characters it consumed (as the C library reads them), or the largest
// finite value of the sign when the magnitude is too large. The plain readers agree with it,
// and the integers are rounded (halves to even) and saturated.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "spreadma/data/number_text.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool SameValue(double a, double b) {
  return a == b && std::signbit(a) == std::signbit(b);
}

// The consumed characters as the C library reads them: the exponent letter D becomes E.
std::string AsCText(std::string_view number) {
  std::string s(number);
  for (char& c : s) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  return s;
}

void CheckAgainstTheCLibrary(const spreadma::ScannedNumber& n, std::string_view text) {
  const std::string c = AsCText(text.substr(n.begin, n.end - n.begin));
  const double d = std::strtod(c.c_str(), nullptr);
  const float f = std::strtof(c.c_str(), nullptr);
  if (n.double_in_range) {
    Check(std::isfinite(d) && n.value == d);
  } else {
    Check(std::isinf(d) && std::fabs(n.value) == DBL_MAX &&
          std::signbit(n.value) == std::signbit(d));
  }
  if (n.single_in_range) {
    Check(std::isfinite(f) && n.single == f);
  } else {
    Check(std::isinf(f) && std::fabs(n.single) == FLT_MAX &&
          std::signbit(n.single) == std::signbit(f));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const spreadma::ScannedNumber n = spreadma::ScanNumber(text);
  Check(n.begin <= n.end && n.end <= text.size());
  Check(std::isfinite(n.value) && std::isfinite(n.single));
  if (!n.found) {
    Check(n.end == n.begin && n.value == 0 && n.single == 0);
  } else {
    Check(n.end > n.begin);
    CheckAgainstTheCLibrary(n, text);
  }
  Check(SameValue(spreadma::ReadNumber(text), n.value));
  Check(SameValue(spreadma::ReadSingle(text), n.single));
  // Halves to the even integer (the default rounding mode), then saturated.
  const double rounded = std::nearbyint(n.value);
  Check(spreadma::ReadInt16(text) == std::clamp<double>(rounded, INT16_MIN, INT16_MAX));
  Check(spreadma::ReadInt32(text) == std::clamp<double>(rounded, INT32_MIN, INT32_MAX));
  return 0;
}
